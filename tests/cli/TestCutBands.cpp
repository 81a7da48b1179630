// kerfa-cut reads a JPEG or BMP in bands and cuts as it goes. Whatever the
// grid, the chosen boxes and the file, the files it writes, what it prints
// and its exit status must be those of the whole-picture road
// (KERFA_CUT_BANDS=off), on one thread and on two.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "CutRun.h"
#include "cli/BandCut.h"
#include "codecs/Bmp.h"
#include "codecs/ImageHolder.h"
#include "codecs/Jpeg.h"
#include "codecs/Png.h"
#include "common/ByteStream.h"
#include "support/TestData.h"

namespace kerfa::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kConvert = "/usr/bin/convert";
constexpr int32_t kWidth = 203;
constexpr int32_t kHeight = 157;

// Smooth colours with grain, so that JPEG tiles have real work, and two
// colour test, GIF palette and run lengths see many colours.
Bitmap Photo() {
  Bitmap P(kWidth, kHeight);
  for (int32_t Y = 0; Y < kHeight; ++Y)
    for (int32_t X = 0; X < kWidth; ++X) {
      const uint32_t Grain =
          (uint32_t(X) * 2654435761u ^ uint32_t(Y) * 40503u) >> 27;
      P.SetPixel(X, Y, RGB(X + Grain, Y + 2 * Grain, (X + Y) / 2));
    }
  return P;
}

// The same file stored top-down: negative height, rows from the top.
std::vector<uint8_t> TopDown(std::vector<uint8_t> Bmp) {
  const size_t Stride = (size_t(kWidth) * 3 + 3) / 4 * 4;
  const size_t Off = 54;
  std::vector<uint8_t> Rows(Bmp.begin() + Off, Bmp.end());
  for (int32_t Y = 0; Y < kHeight; ++Y)
    std::copy_n(Rows.begin() + Stride * (kHeight - 1 - Y), Stride,
                Bmp.begin() + Off + Stride * Y);
  const uint32_t H = uint32_t(-kHeight);
  for (int I = 0; I < 4; ++I) Bmp[22 + I] = uint8_t(H >> (8 * I));
  return Bmp;
}

// An 8-bit paletted BMP, bottom-up, its index a pattern of x and y.
std::vector<uint8_t> Paletted() {
  const uint32_t Stride = (kWidth + 3) / 4 * 4;
  ByteWriter W;
  W.U8('B');
  W.U8('M');
  W.U32LE(14 + 40 + 1024 + Stride * kHeight);
  W.U32LE(0);
  W.U32LE(14 + 40 + 1024);
  W.U32LE(40);
  W.U32LE(kWidth);
  W.U32LE(kHeight);
  W.U16LE(1);
  W.U16LE(8);
  for (int I = 0; I < 6; ++I) W.U32LE(0);
  for (int I = 0; I < 256; ++I) {
    W.U8(uint8_t(I));
    W.U8(uint8_t(255 - I));
    W.U8(uint8_t(I * 7));
    W.U8(0);
  }
  for (int32_t Y = kHeight - 1; Y >= 0; --Y) {
    for (int32_t X = 0; X < kWidth; ++X) W.U8(uint8_t((X / 9) * 16 + Y / 11));
    W.Fill(0, Stride - kWidth);
  }
  return W.Data();
}

std::vector<uint8_t> Prefix(const std::vector<uint8_t>& Data, size_t Count) {
  return {Data.begin(), Data.begin() + Count};
}

struct TCase {
  std::string Image;  // in the inputs' folder
  std::vector<std::string> Args;
  int Status;
};

const TCase kCases[] = {
    {"pic.jpg", {"--split", "4x3", "--jpeg-quality", "75", "t.jpg"}, 0},
    {"pic.jpg", {"--tile", "50x40", "--gutter", "3", "t.bmp"}, 0},
    {"pic.jpg", {"--lines", "v120,h30,v60,h100,h31", "t.png"}, 0},
    {"pic.jpg", {"--split", "5x5", "--boxes", "24,3,12,0", "t.tga"}, 0},
    {"pic.jpg", {"--grid", "../in/big.grd", "t.gif"}, 0},
    {"pic.jpg",
     {"--split", "4x4", "--name", "{row}-{col}", "--manifest", "m.json",
      "t.pcx"},
     0},
    {"pic.jpg", {"--split", "3x3", "--boxes", "99", "t.jpg"}, 1},
    // A folder that cannot be made: its parent is a file.
    {"pic.jpg", {"--split", "2x2", "../in/pic.jpg/t.jpg"}, 1},
    {"prog.jpg", {"--split", "4x3", "t.jpg"}, 0},
    // Written whole, then the warning and its own status.
    {"short.jpg", {"--split", "4x3", "t.jpg"}, 3},
    {"junk.jpg", {"--split", "4x3", "t.jpg"}, 1},
    {"pic.bmp", {"--split", "4x3", "t.bmp"}, 0},
    {"pic.bmp", {"--tile", "50x40", "--gutter", "3", "t.jpg"}, 0},
    {"pic.bmp", {"--split", "5x5", "--boxes", "24,3,12,0", "t.bmp"}, 0},
    {"pic.bmp", {"--grid", "../in/big.grd", "t.webp"}, 0},
    {"topdown.bmp", {"--split", "3x4", "t.bmp"}, 0},
    {"pal.bmp", {"--split", "3x4", "t.gif"}, 0},
    {"short.bmp", {"--split", "4x3", "t.bmp"}, 1},
    {"pic.png", {"--split", "4x3", "t.png"}, 0},
    {"pic.png", {"--tile", "50x40", "--gutter", "3", "t.jpg"}, 0},
    {"alpha.png", {"--split", "3x3", "t.bmp"}, 0},
    {"deep.png", {"--split", "2x3", "t.png"}, 0},
    {"grey.png", {"--split", "3x2", "t.bmp"}, 0},
    {"inter.png", {"--split", "2x2", "t.bmp"}, 0},
    {"short.png", {"--split", "4x3", "t.png"}, 1},
};

// Images the band road serves, and those it leaves to the whole picture.
const char* const kBanded[] = {"pic.jpg", "prog.jpg",    "short.jpg",
                               "pic.bmp", "topdown.bmp", "pal.bmp",
                               "pic.png", "deep.png",    "grey.png"};
// An interlaced PNG comes in passes; a PNG cut short would fail part way; a
// PNG with an alpha channel keeps its transparency on the whole road only.
const char* const kWhole[] = {"junk.jpg", "short.bmp", "inter.png", "short.png",
                              "alpha.png"};

struct CutBands : ::testing::Test {
  TempDir Dir;
  std::string In = Dir.File("in");

  void SetUp() override {
    fs::create_directory(In);
    const Bitmap Picture = Photo();
    const std::vector<uint8_t> J = EncodeJpeg(Picture, 72, 96, 90);
    WriteFileBytes(In + "/pic.jpg", J);
    WriteFileBytes(In + "/short.jpg", Prefix(J, J.size() * 6 / 10));
    // A second frame header after the scan fails the file when decoding
    // finishes.
    std::vector<uint8_t> Junk = Prefix(J, J.size() - 2);
    Junk.insert(Junk.end(), {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x10, 0x00,
                             0x18, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xD9});
    WriteFileBytes(In + "/junk.jpg", Junk);
    const std::vector<uint8_t> Bmp = EncodeBmp(Picture);
    WriteFileBytes(In + "/pic.bmp", Bmp);
    WriteFileBytes(In + "/topdown.bmp", TopDown(Bmp));
    WriteFileBytes(In + "/pal.bmp", Paletted());
    WriteFileBytes(In + "/short.bmp", Prefix(Bmp, Bmp.size() - 10));
    const std::vector<uint8_t> P =
        EncodePng(Picture, 72, 96, TPngLayout::Truecolour);
    WriteFileBytes(In + "/pic.png", P);
    WriteFileBytes(In + "/short.png", Prefix(P, P.size() * 6 / 10));
    // A grid made for a larger picture: its boxes reach past this one.
    WriteFileBytes(Dir.File("large.bmp"), EncodeBmp(Bitmap(300, 260)));
    ASSERT_EQ(RunCut({"--list", "--split", "3x2", "--save-grid",
                      In + "/big.grd", Dir.File("large.bmp")})
                  .Status,
              0);
    if (fs::exists(kConvert)) {
      ASSERT_EQ(
          RunCommand(std::string(kConvert) + " " + ShellQuote(In + "/pic.jpg") +
                     " -interlace JPEG " + ShellQuote(In + "/prog.jpg")),
          0);
    }
    // Half-transparent pixels, 16-bit samples, grey, and seven interlaced
    // passes.
    const std::pair<const char*, const char*> Pngs[] = {
        {"alpha.png", "-alpha set -channel A -fx 'i/w' +channel"},
        {"deep.png", "-depth 16"},
        {"grey.png", "-colorspace Gray"},
        {"inter.png", "-interlace PNG"}};
    if (fs::exists(kConvert)) {
      for (const auto& [Name, Options] : Pngs)
        ASSERT_EQ(RunCommand(std::string(kConvert) + " " +
                             ShellQuote(In + "/pic.png") + " " + Options +
                             " " + ShellQuote(In + "/" + Name)),
                  0)
            << Name;
    }
  }

  struct TResult {
    TRun Run;
    std::map<std::string, std::vector<uint8_t>> Files;
  };

  // kerfa-cut run in a folder of its own beside the inputs' one, under the
  // environment Env.
  TResult Cut(const TCase& C, const std::string& Mode, const std::string& Env) {
    const std::string Folder = Dir.File(Mode);
    fs::create_directory(Folder);
    std::vector<std::string> Args = C.Args;
    Args.insert(Args.end() - 1, "../in/" + C.Image);
    TResult R{RunCut(Args, "cd " + ShellQuote(Folder) + " && " + Env + " "),
              {}};
    for (const std::string& Name : FilesIn(Folder))
      R.Files[Name] = ReadFileBytes(Folder + "/" + Name);
    fs::remove_all(Folder);
    return R;
  }
};

TEST_F(CutBands, BandsWriteWhatTheWholePictureWrites) {
  for (const TCase& C : kCases) {
    if (!fs::exists(In + "/" + C.Image)) continue;  // no ImageMagick
    std::string Line = C.Image;
    for (const std::string& A : C.Args) Line += " " + A;
    SCOPED_TRACE(Line);
    const TResult Whole = Cut(C, "whole", "KERFA_CUT_BANDS=off");
    ASSERT_EQ(Whole.Run.Status, C.Status) << Whole.Run.Err;
    if (C.Status == 0 || C.Status == 3)
      EXPECT_FALSE(Whole.Files.empty());
    else
      EXPECT_NE(Whole.Run.Err, "");
    for (const char* Threads : {"1", "2"}) {
      SCOPED_TRACE(std::string("threads ") + Threads);
      const TResult Bands =
          Cut(C, "bands", std::string("KERFA_CUT_THREADS=") + Threads);
      EXPECT_EQ(Bands.Run.Status, Whole.Run.Status);
      EXPECT_EQ(Bands.Run.Out, Whole.Run.Out);
      EXPECT_EQ(Bands.Run.Err, Whole.Run.Err);
      EXPECT_EQ(Bands.Files.size(), Whole.Files.size());
      for (const auto& [Name, Bytes] : Whole.Files) {
        const auto It = Bands.Files.find(Name);
        if (It == Bands.Files.end())
          ADD_FAILURE() << Name << " is not written";
        else
          EXPECT_TRUE(It->second == Bytes) << Name << " differs";
      }
    }
  }
}

TEST_F(CutBands, TheBandRoadServesPlainJpegBmpAndPngFilesOnly) {
  for (const char* Name : kBanded) {
    if (!fs::exists(In + "/" + Name)) continue;  // no ImageMagick
    TImageHolder Holder;
    const auto Source =
        OpenBandSource(In + "/" + Name, Holder, ImageFormatOf(Name));
    ASSERT_TRUE(Source) << Name;
    EXPECT_EQ(Source->Width, kWidth) << Name;
    EXPECT_EQ(Source->Height, kHeight) << Name;
  }
  for (const char* Name : kWhole) {
    TImageHolder Holder;
    EXPECT_FALSE(OpenBandSource(In + "/" + Name, Holder, ImageFormatOf(Name)))
        << Name;
  }
  // The resolution travels to the JPEG tiles as loading would carry it.
  TImageHolder Holder;
  ASSERT_TRUE(OpenBandSource(In + "/pic.jpg", Holder, TImageFormat::ifJpeg));
  EXPECT_EQ(Holder.HorizontalResolution(), 72);
  EXPECT_EQ(Holder.VerticalResolution(), 96);
}

// The rows held follow the order of the boxes: a row of boxes at a time in
// reading order, everything from the first box's top when the last box
// written is the first one in the picture.
TEST(RowsHeld, FollowsTheOrderOfTheBoxes) {
  const TRect A{0, 0, 10, 50}, B{10, 0, 20, 50}, C{0, 50, 10, 90},
      D{10, 50, 20, 90};
  EXPECT_EQ(RowsHeld({A, B, C, D}), 50);
  EXPECT_EQ(RowsHeld({C, A, B, D}), 90);
  EXPECT_EQ(RowsHeld({A, C, B, D}), 90);
  EXPECT_EQ(RowsHeld({TRect{0, 30, 5, 40}, TRect{0, 35, 5, 60}}), 25);
}

// A read that fails, or a write that fails, stops the cut at the same box on
// one thread and on two: every box whose rows came in before a read failed
// is written, no box after a failed write is. The rows carry their own
// number, so a box cut from the wrong rows shows too.
TEST(CutInBands, ErrorsStopTheCutAtTheSameBox) {
  constexpr int32_t W = 30, H = 200;
  std::vector<TRect> Boxes;
  for (int32_t T = 0; T < H; T += 40)
    for (int32_t L = 0; L < W; L += 10) Boxes.push_back({L, T, L + 10, T + 40});
  Boxes.push_back({5, 20, 25, 30});  // back near the top: every row is held
  struct TError {
    int32_t FailingRow;  // -1: reading does not fail
    int32_t FailingBox;  // -1: writing does not fail
    size_t Written;
  };
  for (const TError& E : {TError{-1, -1, Boxes.size()}, TError{130, -1, 9},
                          TError{-1, 7, 7}, TError{-1, 15, 15}}) {
    for (int Threads : {1, 2}) {
      SCOPED_TRACE(::testing::Message()
                   << "row " << E.FailingRow << ", box " << E.FailingBox
                   << ", threads " << Threads);
      int32_t Next = 0;
      const TRowReader Read = [&](uint8_t* const* Rows, int32_t Count) {
        for (int32_t I = 0; I < Count; ++I, ++Next) {
          if (Next == E.FailingRow) throw std::runtime_error("read");
          std::fill_n(Rows[I], W * 3, uint8_t(Next));
        }
      };
      size_t Written = 0;
      const TSliceSink Write = [&](size_t I, const Bitmap& Slice) {
        if (int32_t(I) == E.FailingBox) throw std::runtime_error("write");
        ASSERT_EQ(Slice.Width(), Boxes[I].Width());
        ASSERT_EQ(Slice.Height(), Boxes[I].Height());
        for (int32_t Y = 0; Y < Slice.Height(); ++Y)
          ASSERT_EQ(Slice.ScanLine(Y)[0], uint8_t(Boxes[I].Top + Y));
        ++Written;
      };
      if (E.FailingRow < 0 && E.FailingBox < 0)
        CutInBands(W, Read, Boxes, Write, Threads);
      else
        EXPECT_THROW(CutInBands(W, Read, Boxes, Write, Threads),
                     std::runtime_error);
      EXPECT_EQ(Written, E.Written);
    }
  }
}

}  // namespace
}  // namespace kerfa::test
