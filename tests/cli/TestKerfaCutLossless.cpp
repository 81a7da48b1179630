// kerfa-cut --lossless: JPEG boxes copied out of the source's coded blocks.
// Sources are made by ImageMagick at test time; tiles are decoded by the
// program's own JPEG reader and compared with the same box of the source.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "codecs/Jpeg.h"
#include "common/ByteStream.h"
#include "cli/CutRun.h"
#include "support/TestData.h"

namespace kerfa::test {
namespace {

constexpr const char* kConvert = "/usr/bin/convert";

class KerfaCutLossless : public ::testing::Test {
 protected:
  TempDir Dir;

  void SetUp() override {
    if (!std::filesystem::exists(kConvert))
      GTEST_SKIP() << "ImageMagick is not installed at " << kConvert;
  }

  // A 100 x 70 photo-like JPEG with the given chroma sampling and a
  // comment, as a camera's file carries markers of its own.
  std::string Source(const std::string& Sampling) {
    const std::string Name = Dir.File("src" + Sampling + ".jpg");
    EXPECT_EQ(RunCommand(std::string(kConvert) +
                         " -comment kept-note -size 100x70 plasma:fractal "
                         "-sampling-factor " +
                         Sampling + " -quality 85 " +
                         ShellQuote(Name)),
              0);
    return Name;
  }

  static Bitmap Read(const std::string& File) {
    return DecodeJpeg(ReadFileBytes(File)).Picture;
  }
};

// The largest difference between Tile and the box of Whole at (Left, Top).
int WorstDifference(const Bitmap& Whole, const Bitmap& Tile, int Left,
                    int Top) {
  int Worst = 0;
  for (int Y = 0; Y < Tile.Height(); ++Y)
    for (int X = 0; X < Tile.Width() * 3; ++X)
      Worst = std::max(Worst, std::abs(int(Tile.ScanLine(Y)[X]) -
                                        int(Whole.ScanLine(Top + Y)[Left * 3 + X])));
  return Worst;
}

std::string Text(const std::string& File) {
  std::ifstream In(File, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

TEST_F(KerfaCutLossless, BoxesOnTheGridKeepTheSourcesPixelsAndMarkers) {
  const std::string Src = Source("1x1");
  const Bitmap Whole = Read(Src);
  // Tiles of 48 x 32 start on the 8 x 8 grid; the last column and row are
  // 4 and 6 pixels, which need not lie on it.
  const TRun Run = RunCut({"--tile", "48x32", "--lossless", "--jpeg-quality",
                           "5", Src, Dir.File("t.jpg")});
  ASSERT_EQ(Run.Status, 0) << Run.Err;
  EXPECT_EQ(Run.Err, "");
  const struct {
    const char* File;
    int Left, Top, Width, Height;
  } Tiles[] = {{"t0000.jpg", 0, 0, 48, 32},  {"t0002.jpg", 96, 0, 4, 32},
               {"t0004.jpg", 48, 32, 48, 32}, {"t0008.jpg", 96, 64, 4, 6}};
  for (const auto& T : Tiles) {
    SCOPED_TRACE(T.File);
    const Bitmap Tile = Read(Dir.File(T.File));
    ASSERT_EQ(Tile.Width(), T.Width);
    ASSERT_EQ(Tile.Height(), T.Height);
    // Quality 5 would have changed every pixel: these are the source's.
    EXPECT_EQ(WorstDifference(Whole, Tile, T.Left, T.Top), 0);
    EXPECT_NE(Text(Dir.File(T.File)).find("kept-note"), std::string::npos);
  }
  EXPECT_EQ(FilesIn(Dir.Path()).size(), 1u + 9u);
}

TEST_F(KerfaCutLossless, BoxesOffTheGridAreCodedAgainOrWidened) {
  // Chroma at half size both ways: a 16 x 16 grid. Box 0 starts on it; the
  // boxes right of column 20 and below row 12 do not.
  const std::string Src = Source("2x2");
  const Bitmap Whole = Read(Src);
  const TRun Exact = RunCut({"--lines", "v20,h12", "--lossless", Src,
                             Dir.File("e.jpg")});
  ASSERT_EQ(Exact.Status, 0) << Exact.Err;
  EXPECT_EQ(Exact.Err,
            "kerfa-cut: 3 boxes do not start on the JPEG's 16 x 16 grid and "
            "were coded again: 1, 2, 3\n");
  const TRun List = RunCut({"--list", "--lines", "v20,h12", Src});
  ASSERT_EQ(List.Out,
            "0 0 0 20 12 Box0000\n1 20 0 80 12 Box0001\n"
            "2 0 12 20 58 Box0002\n3 20 12 80 58 Box0003\n");
  for (int I = 0; I < 4; ++I) {
    const Bitmap Tile = Read(Dir.File("e000" + std::to_string(I) + ".jpg"));
    EXPECT_EQ(Tile.Width(), I % 2 ? 80 : 20) << I;
    EXPECT_EQ(Tile.Height(), I < 2 ? 12 : 58) << I;
  }

  const TRun Snap = RunCut({"--lines", "v20,h12", "--lossless=snap",
                            "--manifest", Dir.File("m.json"), Src,
                            Dir.File("s.jpg")});
  ASSERT_EQ(Snap.Status, 0) << Snap.Err;
  EXPECT_EQ(Snap.Err,
            "kerfa-cut: 3 boxes were widened to start on the JPEG's 16 x 16 "
            "grid: 1, 2, 3\n");
  // Box 3 from (20, 12) widens to (16, 0): 84 x 70, the source's blocks.
  const Bitmap Tile = Read(Dir.File("s0003.jpg"));
  ASSERT_EQ(Tile.Width(), 84);
  ASSERT_EQ(Tile.Height(), 70);
  // Away from the box's edges, where the halved chroma is spread over
  // neighbours the tile no longer has, the pixels are the source's.
  Bitmap Inner(64, 48);
  for (int Y = 0; Y < 48; ++Y)
    std::copy_n(Tile.ScanLine(8 + Y) + 8 * 3, 64 * 3, Inner.ScanLine(Y));
  EXPECT_EQ(WorstDifference(Whole, Inner, 24, 8), 0);
  const std::string Manifest = Text(Dir.File("m.json"));
  EXPECT_NE(Manifest.find("\"left\": 16"), std::string::npos) << Manifest;
}

// A JPEG cut short: every box is written, a warning names the rows the
// data did not reach, and the status tells a script so; the same in bands,
// from the whole picture and through the coded blocks.
TEST_F(KerfaCutLossless, AFileThatEndsEarlyIsCutWithAWarningAndItsOwnStatus) {
  const std::vector<uint8_t> Full = ReadFileBytes(Source("2x2"));
  const std::string Cut = Dir.File("cut.jpg");
  WriteFileBytes(Cut, std::span(Full).first(Full.size() * 2 / 3));
  const Bitmap Whole = Read(Cut);
  std::string RowsWarning;
  for (const char* Bands : {"on", "off"}) {
    SCOPED_TRACE(Bands);
    const TRun Run = RunCut({"--split", "1x2", Cut, Dir.File("b.png")},
                            std::string("KERFA_CUT_BANDS=") + Bands + " ");
    EXPECT_EQ(Run.Status, 3);
    EXPECT_EQ(Run.Err.rfind("kerfa-cut: warning: " + Cut + " ends early: rows ",
                            0),
              0u)
        << Run.Err;
    EXPECT_NE(Run.Err.find(" to 69 of 70 are missing\n"), std::string::npos);
    if (RowsWarning.empty()) RowsWarning = Run.Err;
    EXPECT_EQ(Run.Err, RowsWarning);
    EXPECT_TRUE(std::filesystem::exists(Dir.File("b0001.png")));
  }
  const TRun Copied = RunCut({"--lossless", Cut, Dir.File("l.jpg")});
  EXPECT_EQ(Copied.Status, 3);
  EXPECT_EQ(Copied.Err, "kerfa-cut: warning: " + Cut +
                            " ends early: the picture is incomplete\n");
  EXPECT_EQ(Read(Dir.File("l0000.jpg")).Height(), Whole.Height());
  // A whole file: no warning, status 0.
  const TRun Good = RunCut({"--split", "1x2", Source("1x1"), Dir.File("g.png")});
  EXPECT_EQ(Good.Status, 0);
  EXPECT_EQ(Good.Err, "");
}

TEST_F(KerfaCutLossless, OtherPicturesAndTargetsAreRefused) {
  const std::string Png = Dir.File("p.png");
  ASSERT_EQ(RunCommand(std::string(kConvert) + " -size 32x32 xc:red " +
                       ShellQuote(Png)),
            0);
  const TRun NotJpeg = RunCut({"--split", "2x2", "--lossless", Png,
                               Dir.File("out/t.jpg")});
  EXPECT_EQ(NotJpeg.Status, 1);
  EXPECT_NE(NotJpeg.Err.find("losslessly: it is not a JPEG file"),
            std::string::npos)
      << NotJpeg.Err;
  EXPECT_FALSE(std::filesystem::exists(Dir.File("out/t0000.jpg")));

  const TRun PngTarget = RunCut({"--lossless", Source("1x1"),
                                 Dir.File("t.png")});
  EXPECT_EQ(PngTarget.Status, 2);
  EXPECT_NE(PngTarget.Err.find("--lossless writes JPEG files"),
            std::string::npos);
}

}  // namespace
}  // namespace kerfa::test
