// kerfa-cut as a user runs it: the real executable, real files, its output
// decoded by ImageMagick and compared with boxes worked out by hand.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "CutRun.h"
#include "codecs/Bmp.h"
#include "codecs/ImageHolder.h"
#include "codecs/Jpeg.h"
#include "codecs/Png.h"
#include "common/ByteStream.h"
#include "support/TestData.h"
#include "workspace/SliceExport.h"
#include "workspace/TilesPicture.h"

namespace kerfa::test {
namespace {

constexpr const char* kConvert = "/usr/bin/convert";

using TRun = TCommandResult;

std::string Quote(const std::string& S) {
  std::string Q = "'";
  for (char C : S) Q += C == '\'' ? std::string("'\\''") : std::string(1, C);
  return Q + "'";
}

struct TBoxRect {
  int32_t Left, Top, Right, Bottom;
};

// A grid file of one block: the lines given, every other field 0 and both
// references -1.
std::vector<uint8_t> GridFile(
    const std::vector<std::array<int32_t, 4>>& Lines) {
  ByteWriter W;
  W.U8(0);
  W.U32LE(uint32_t(Lines.size()));
  for (const auto& [Kind, At, Start, End] : Lines) {
    W.U8(uint8_t(Kind));
    for (int32_t V :
         {Start, End, 0, 0, Kind == 1 ? At : 0, Kind == 0 ? At : 0, -1, -1})
      W.U32LE(uint32_t(V));
  }
  return W.Data();
}

constexpr int32_t kH = 0;  // horizontal line: {kH, row, from, to}
constexpr int32_t kV = 1;  // vertical line: {kV, column, from, to}

struct KerfaCutTest : ::testing::Test {
  TempDir Dir;
  TempDir Out;
  std::string Image = Dir.File("tiles.bmp");
  std::string Grid = Dir.File("cross.grd");
  // The 40 x 30 picture cut by a vertical line at column 10 and a
  // horizontal line at row 12, both across the picture: four boxes, in the
  // order the grid numbers them.
  const TBoxRect Boxes[4] = {
      {0, 0, 10, 12}, {10, 0, 40, 12}, {0, 12, 10, 30}, {10, 12, 40, 30}};

  KerfaCutTest() {
    WriteFileBytes(Image, EncodeBmp(Tiles()));
    WriteFileBytes(Grid, GridFile({{kV, 10, 0, 30}, {kH, 12, 0, 40}}));
  }

  // Runs kerfa-cut; a non-empty Shell runs first in the same shell (a limit
  // the tool then runs under).
  TRun Cut(const std::vector<std::string>& Args,
           const std::string& Shell = "") {
    return RunCut(Args, Shell);
  }

  std::vector<std::string> Written() const { return FilesIn(Out.Path()); }

  // Every pixel of a decoded file against box Index of the reference, within
  // Tol in each channel.
  void ExpectBox(const RgbaImage& Decoded, int32_t Index, int Tol = 0) {
    const Bitmap Picture = Tiles();
    const TBoxRect& B = Boxes[Index];
    ASSERT_EQ(Decoded.Width, B.Right - B.Left) << "box " << Index;
    ASSERT_EQ(Decoded.Height, B.Bottom - B.Top) << "box " << Index;
    for (int Y = 0; Y < Decoded.Height; ++Y)
      for (int X = 0; X < Decoded.Width; ++X) {
        const TColor C = Picture.Pixel(B.Left + X, B.Top + Y);
        const uint8_t* P = &Decoded.Rgba[(size_t(Y) * Decoded.Width + X) * 4];
        const int Want[3] = {GetRValue(C), GetGValue(C), GetBValue(C)};
        for (int K = 0; K < 3; ++K)
          ASSERT_LE(std::abs(P[K] - Want[K]), Tol)
              << "box " << Index << " at (" << X << ", " << Y << ")";
      }
  }

  // The file as ImageMagick decodes it (Coder forces a reader, as "bmp:").
  // ImageMagick keeps a bottom-up TGA's rows as stored and only notes the
  // orientation, hence -auto-orient.
  RgbaImage Decode(const std::string& File, const std::string& Coder = "") {
    const std::string Png = Dir.File("decoded.png");
    EXPECT_EQ(RunCommand(std::string(kConvert) + " " + Quote(Coder + File) +
                         " -auto-orient " + Quote("png24:" + Png)),
              0)
        << File;
    return LoadRgba(Png);
  }

  void SetUp() override {
    if (!std::filesystem::exists(kConvert))
      GTEST_SKIP() << "ImageMagick is not installed at " << kConvert;
  }
};

TEST_F(KerfaCutTest, WithoutAGridThePictureIsOneBox) {
  const TRun R = Cut({Image, Out.File("whole.pcx")});
  ASSERT_EQ(R.Status, 0) << R.Err;
  EXPECT_EQ(R.Err, "");
  EXPECT_EQ(Written(), (std::vector<std::string>{"whole0000.pcx"}));
  const RgbaImage D = Decode(Out.File("whole0000.pcx"));
  EXPECT_EQ(D.Width, 40);
  EXPECT_EQ(D.Height, 30);
  EXPECT_TRUE(MatchesReference(Tiles(), D, 0));
}

TEST_F(KerfaCutTest, EveryBoxInTheTargetsFormat) {
  struct Case {
    const char* Ext;
    const char* Coder;  // ImageMagick reader forced for this content
  };
  // A .tif name receives BMP data.
  const Case Cases[] = {{"bmp", ""}, {"tif", "bmp:"}, {"pcx", ""}, {"tga", ""},
                        {"gif", ""}, {"png", ""},     {"webp", ""}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Ext);
    const std::string Target = Out.File(std::string("pic.") + C.Ext);
    const TRun R = Cut({"--grid", Grid, Image, Target});
    ASSERT_EQ(R.Status, 0) << R.Err;
    for (int32_t I = 0; I < 4; ++I) {
      const std::string File =
          Out.File("pic000" + std::to_string(I) + "." + C.Ext);
      ASSERT_TRUE(std::filesystem::exists(File)) << File;
      ExpectBox(Decode(File, C.Coder), I);
    }
  }
  EXPECT_EQ(Written().size(), 28u);
}

TEST_F(KerfaCutTest, JpegAndGifOptionsReachTheWriters) {
  ASSERT_EQ(Cut({"--jpeg-quality", "90", Image, Out.File("q.jpg")}).Status, 0);
  std::string Quality;
  RunCommand(std::string(kConvert) + " " + Quote(Out.File("q0000.jpg")) +
                 " -format %Q info:",
             &Quality);
  EXPECT_EQ(Quality, "90");
  EXPECT_TRUE(MatchesReference(Tiles(), Decode(Out.File("q0000.jpg")), 24));

  const TRun R = Cut({"--gif-interlaced", "--gif-transparent", "--gif-left",
                      "3", "--gif-top", "4", Image, Out.File("g.gif")});
  ASSERT_EQ(R.Status, 0) << R.Err;
  // The same picture through the GIF writer with the same options.
  TImageHolder Holder;
  Holder.GetBitmap() = Tiles();
  Holder.SaveGifFile(Dir.File("direct.gif"), true, 0, true, 3, 4);
  EXPECT_EQ(ReadFileBytes(Out.File("g0000.gif")),
            ReadFileBytes(Dir.File("direct.gif")));
  std::string Page;
  RunCommand(std::string(kConvert) + " " + Quote(Out.File("g0000.gif")) +
                 " -format %X%Y info:",
             &Page);
  EXPECT_EQ(Page, "+3+4");

  // WebP: lossless unless asked, lossy at the JPEG quality.
  TImageHolder Holder2;
  Holder2.GetBitmap() = Tiles();
  Holder2.SaveWebPFile(Dir.File("direct.webp"), TWebPCompression::Lossy, 90);
  ASSERT_EQ(
      Cut({"--webp-lossy", "--jpeg-quality", "90", Image, Out.File("w.webp")})
          .Status,
      0);
  EXPECT_EQ(ReadFileBytes(Out.File("w0000.webp")),
            ReadFileBytes(Dir.File("direct.webp")));
  ASSERT_EQ(Cut({Image, Out.File("l.webp")}).Status, 0);
  const std::vector<uint8_t> Lossless = ReadFileBytes(Out.File("l0000.webp"));
  ASSERT_GE(Lossless.size(), 16u);
  EXPECT_EQ(std::string(Lossless.begin() + 12, Lossless.begin() + 16), "VP8L");
}

TEST_F(KerfaCutTest, ChosenBoxesOnly) {
  const TRun R =
      Cut({"--grid", Grid, "--boxes", "3,1", Image, Out.File("pic.bmp")});
  ASSERT_EQ(R.Status, 0) << R.Err;
  EXPECT_EQ(Written(),
            (std::vector<std::string>{"pic0001.bmp", "pic0003.bmp"}));
  ExpectBox(Decode(Out.File("pic0003.bmp")), 3);
}

TEST_F(KerfaCutTest, ListPrintsTheBoxesAndWritesNothing) {
  const TRun R = Cut({"--list", "--grid", Grid, Image, Out.File("pic.bmp")});
  ASSERT_EQ(R.Status, 0) << R.Err;
  EXPECT_EQ(R.Out,
            "0 0 0 10 12 Box0000\n"
            "1 10 0 30 12 Box0001\n"
            "2 0 12 10 18 Box0002\n"
            "3 10 12 30 18 Box0003\n");
  EXPECT_TRUE(Written().empty());
  // The target may be left out when listing.
  EXPECT_EQ(Cut({"--list", Image}).Out, "0 0 0 40 30 Box0000\n");
}

TEST_F(KerfaCutTest, HelpAndVersion) {
  const TRun Help = Cut({"--help"});
  EXPECT_EQ(Help.Status, 0);
  EXPECT_NE(Help.Out.find("Usage: kerfa-cut [options] IMAGE TARGET"),
            std::string::npos);
  for (const char* Listed : {".png", ".webp", "--webp-lossy"})
    EXPECT_NE(Help.Out.find(Listed), std::string::npos) << Listed;
  const TRun Version = Cut({"--version"});
  EXPECT_EQ(Version.Status, 0);
  EXPECT_EQ(Version.Out.rfind("kerfa-cut ", 0), 0u);
}

TEST_F(KerfaCutTest, ErrorsSayWhatWentWrongAndWriteNothing) {
  for (const char* Junk : {"junk.bmp", "junk.png", "junk.webp"})
    WriteFileBytes(Dir.File(Junk), std::vector<uint8_t>(64, 0x55));
  // A line count beyond any grid.
  WriteFileBytes(Dir.File("bad.grd"),
                 std::vector<uint8_t>{0, 0xFF, 0xFF, 0xFF, 0x7F});
  struct Case {
    std::vector<std::string> Args;
    int Status;
    std::string Message;  // part of what stderr says
  };
  const std::string Pic = Out.File("pic.bmp");
  const Case Cases[] = {
      {{Dir.File("missing.bmp"), Pic}, 1, "file does not exist"},
      {{Dir.File("junk.bmp"), Pic}, 1, "unrecognized BMP"},
      {{"--grid", Dir.File("bad.grd"), Image, Pic}, 1, "damaged"},
      {{"--grid", Dir.File("none.grd"), Image, Pic}, 1, "file does not exist"},
      {{Image, Image + "/folder/pic.bmp"},
       1,
       "cannot create the folder " + Image + "/folder: Not a directory"},
      {{Dir.File("junk.png"), Pic}, 1, "unrecognized PNG"},
      {{Dir.File("junk.webp"), Pic}, 1, "unrecognized WebP"},
      {{Image, Out.File("pic.jfif")}, 1, "no format"},
      {{Image, Out.File("pic.jpeg")}, 1, "no format"},
      {{"--boxes", "1", Image, Pic}, 1, "there is no box 1"},
      {{Image}, 2, "expected IMAGE and TARGET"},
      {{"--jpeg-quality", "101", Image, Pic}, 2, "--jpeg-quality"},
      {{"--boxes", "1,x", Image, Pic}, 2, "--boxes"},
      {{"--frobnicate", Image, Pic}, 2, "unknown option"},
  };
  for (const Case& C : Cases) {
    const TRun R = Cut(C.Args);
    SCOPED_TRACE(C.Args[C.Args.size() - 1]);
    EXPECT_EQ(R.Status, C.Status) << R.Err;
    EXPECT_EQ(R.Err.rfind("kerfa-cut: ", 0), 0u) << R.Err;
    EXPECT_NE(R.Err.find(C.Message), std::string::npos) << R.Err;
    EXPECT_EQ(R.Out, "");
    EXPECT_TRUE(Written().empty());
  }
}

// Grid files whose coordinates lie at the ends of the int32 range, with
// the boxes worked out by hand on the 40 x 30 picture. Nothing is stepped
// through: the lines are snapped, not drawn, so the listing comes long
// before the 2 seconds of processor time the tool may take here, where
// walking a line of two billion pixels takes minutes.
TEST_F(KerfaCutTest, ExtremeGridFilesAreListedWithinACpuLimit) {
  constexpr int32_t Min = std::numeric_limits<int32_t>::min();
  constexpr int32_t Max = std::numeric_limits<int32_t>::max();
  struct Case {
    const char* Name;
    std::vector<std::array<int32_t, 4>> Lines;
    const char* Listing;
    const char* Err = "";
  };
  const char* kOneOutside =
      "kerfa-cut: 1 box lies outside the picture and was not written\n";
  const Case Cases[] = {
      // Both ends loose: they come to the picture's edges.
      {"FarLine",
       {{kH, 12, -1000000000, 1000000000}},
       "0 0 0 40 12 Box0000\n1 0 12 40 18 Box0001\n"},
      // A column far right of the picture crosses nothing.
      {"FarColumn", {{kV, Max, Min, Max}}, "0 0 0 40 30 Box0000\n"},
      // The row far above and the column at 20 hold each other's ends: the
      // column's box reaches from the far row down to row 0, all of it
      // above the picture, so it is left out as the cut leaves it out.
      {"FarAbove",
       {{kH, Min, Min, Max}, {kV, 20, Min, Max}},
       "0 0 0 20 30 Box0000\n1 20 0 20 30 Box0001\n",
       kOneOutside},
      // Likewise a column far left and row 5: a box 2^31 pixels wide,
      // left of the picture.
      {"FarLeft",
       {{kH, 5, Min, Max}, {kV, Min, Min, Max}},
       "0 0 0 40 5 Box0000\n1 0 5 40 25 Box0001\n",
       kOneOutside},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string File = Dir.File(std::string(C.Name) + ".grd");
    WriteFileBytes(File, GridFile(C.Lines));
    const TRun R = Cut({"--list", "--grid", File, Image}, "ulimit -t 2; exec ");
    EXPECT_EQ(R.Status, 0) << R.Err;
    EXPECT_EQ(R.Out, C.Listing);
    EXPECT_EQ(R.Err, C.Err);
  }
}

// ------------------------------------------------ what a cut leaves behind

// A picture that no format can pack smaller than its pixels.
Bitmap Noise(int32_t W, int32_t H) {
  std::mt19937 Random(7);
  Bitmap B(W, H);
  for (int32_t Y = 0; Y < H; ++Y) {
    uint8_t* Row = B.ScanLine(Y);
    for (int32_t X = 0; X < W * 3; ++X) Row[X] = uint8_t(Random());
  }
  return B;
}

// The lines of a grid in which each of several rows starts at a column of
// its own: 15 full columns every 4 pixels of a 64 x 64 picture, and 16
// lines at row 1 from each column (and the left edge) to the right edge.
// No two are the same line, yet boxes lie on one another 8 times over.
std::vector<std::array<int32_t, 4>> OverlappingLines() {
  std::vector<std::array<int32_t, 4>> Lines;
  for (int32_t X = 4; X < 64; X += 4) Lines.push_back({kV, X, 0, 64});
  for (int32_t X = 0; X < 64; X += 4) Lines.push_back({kH, 1, X, 64});
  return Lines;
}

struct CutOutput : ::testing::Test {
  TempDir Dir;
  TempDir Out;

  int64_t BytesWritten() const {
    int64_t Bytes = 0;
    for (const auto& E : std::filesystem::directory_iterator(Out.Path()))
      Bytes += int64_t(E.file_size());
    return Bytes;
  }
};

// Grid files of a few kilobytes that repeat lines: a thousand copies of one
// line, or a hundred of a row and a hundred of a column. Each line counts
// once, so the cut writes the picture once.
TEST_F(CutOutput, RepeatedLinesWriteTheirBoxesOnce) {
  const std::string Image = Dir.File("noise.bmp");
  WriteFileBytes(Image, EncodeBmp(Noise(200, 200)));
  const struct {
    const char* Name;
    std::vector<std::array<int32_t, 4>> Lines;
    size_t Files;
  } Cases[] = {
      {"OneLine", std::vector<std::array<int32_t, 4>>(1000, {kH, 80, 0, 200}),
       2},
      {"RowAndColumn",
       [] {
         std::vector<std::array<int32_t, 4>> Lines;
         for (int I = 0; I < 100; ++I) {
           Lines.push_back({kH, 80, 0, 200});
           Lines.push_back({kV, 120, 0, 200});
         }
         return Lines;
       }(),
       4},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::filesystem::remove_all(Out.Path());
    std::filesystem::create_directory(Out.Path());
    const std::string Grid = Dir.File(std::string(C.Name) + ".grd");
    WriteFileBytes(Grid, GridFile(C.Lines));
    const TRun R = RunCut({"--grid", Grid, Image, Out.File("s.bmp")});
    EXPECT_EQ(R.Status, 0) << R.Err;
    EXPECT_EQ(FilesIn(Out.Path()).size(), C.Files);
    // The picture's pixels once, each file with a header of its own.
    EXPECT_LE(BytesWritten(),
              int64_t(std::filesystem::file_size(Image) + 54 * C.Files));
  }
}

// A grid file made on a taller picture: its horizontal line lies below
// this one, so the box between it and the picture's bottom has no pixel.
// It is not written in any format, the others are, and one note says so.
TEST_F(CutOutput, BoxesOutsideThePictureAreSkippedWithOneNote) {
  const std::string Image = Dir.File("noise.bmp");
  const std::string Grid = Dir.File("taller.grd");
  WriteFileBytes(Image, EncodeBmp(Noise(40, 30)));
  WriteFileBytes(Grid, GridFile({{kH, 50, 0, 40}, {kV, 20, 0, 50}}));
  for (const char* Extension : {".jpg", ".png", ".bmp", ".webp", ".gif"}) {
    SCOPED_TRACE(Extension);
    std::filesystem::remove_all(Out.Path());
    std::filesystem::create_directory(Out.Path());
    const TRun R =
        RunCut({"--grid", Grid, Image, Out.File(std::string("s") + Extension)});
    EXPECT_EQ(R.Status, 0) << R.Err;
    EXPECT_EQ(R.Err,
              "kerfa-cut: 1 box lies outside the picture and was not "
              "written\n");
    EXPECT_EQ(FilesIn(Out.Path()).size(), 2u);
  }
}

// The list of that grid names the boxes the cut writes, each cut at the
// picture's edges as its file is, and leaves out the one the cut leaves
// out, with the same note.
TEST_F(CutOutput, ListShowsTheBoxesAsTheCutWritesThem) {
  const std::string Image = Dir.File("noise.bmp");
  const std::string Grid = Dir.File("taller.grd");
  WriteFileBytes(Image, EncodeBmp(Noise(40, 30)));
  WriteFileBytes(Grid, GridFile({{kH, 50, 0, 40}, {kV, 20, 0, 50}}));
  const TRun List = RunCut({"--list", "--grid", Grid, Image});
  ASSERT_EQ(List.Status, 0) << List.Err;
  EXPECT_EQ(List.Err,
            "kerfa-cut: 1 box lies outside the picture and was not written\n");
  ASSERT_EQ(RunCut({"--grid", Grid, Image, Out.File("s.bmp")}).Status, 0);
  std::istringstream Lines(List.Out);
  int Index, Left, Top, Width, Height;
  std::string Name;
  std::vector<std::string> Listed;
  while (Lines >> Index >> Left >> Top >> Width >> Height >> Name) {
    SCOPED_TRACE(Name);
    EXPECT_GE(Left, 0);
    EXPECT_GE(Top, 0);
    EXPECT_LE(Left + Width, 40);
    EXPECT_LE(Top + Height, 30);
    const std::string File = NumberedFileName(Out.File("s.bmp"), Index);
    Listed.push_back(std::filesystem::path(File).filename().string());
    const Bitmap Slice = DecodeBmp(ReadFileBytes(File));
    EXPECT_EQ(Slice.Width(), Width);
    EXPECT_EQ(Slice.Height(), Height);
  }
  EXPECT_EQ(Listed, FilesIn(Out.Path()));
}

// A target in folders that do not exist yet: they are made, as mkdir -p
// makes them.
TEST_F(CutOutput, TheTargetsFolderIsMade) {
  const std::string Image = Dir.File("noise.bmp");
  WriteFileBytes(Image, EncodeBmp(Noise(40, 30)));
  const TRun R =
      RunCut({"--split", "2x1", Image, Out.File("new/deeper/s.png")});
  ASSERT_EQ(R.Status, 0) << R.Err;
  EXPECT_EQ(FilesIn(Out.File("new/deeper")),
            (std::vector<std::string>{"s0000.png", "s0001.png"}));
}

// At a terminal the cut says how many files it wrote and where (the folder
// in full, though the target was named from inside it), on the standard
// error; into a pipe it says nothing (the other tests read an empty
// stderr). util-linux's script(1) gives the run a terminal.
TEST_F(CutOutput, AtATerminalTheCutSaysWhatItWrote) {
  if (RunCommand("command -v script >/dev/null") != 0)
    GTEST_SKIP() << "script(1) is not installed";
  const std::string Image = Dir.File("noise.bmp");
  WriteFileBytes(Image, EncodeBmp(Noise(40, 30)));
  const std::string Command = "cd " + ShellQuote(Out.Path()) + " && " +
                              ShellQuote(KERFA_CUT) + " --split 3x1 " +
                              ShellQuote(Image) + " s.bmp >/dev/null";
  const TRun R =
      RunCapturing("script -qec " + ShellQuote(Command) + " /dev/null");
  ASSERT_EQ(R.Status, 0) << R.Out << R.Err;
  EXPECT_EQ(R.Out, "kerfa-cut: 3 files written to " +
                       std::filesystem::canonical(Out.Path()).string() +
                       "\r\n");
}

TEST_F(CutOutput, BoxesLyingOnOneAnotherAreCutOnlyWhenForced) {
  const std::string Image = Dir.File("noise.bmp");
  const std::string Grid = Dir.File("overlap.grd");
  WriteFileBytes(Image, EncodeBmp(Noise(64, 64)));
  WriteFileBytes(Grid, GridFile(OverlappingLines()));
  const std::string Target = Out.File("s.bmp");
  const TRun Refused = RunCut({"--grid", Grid, Image, Target});
  EXPECT_EQ(Refused.Status, 1);
  EXPECT_EQ(Refused.Err,
            "kerfa-cut: cannot cut " + Image +
                ": the 152 boxes to cut add up to 8 times the picture's 4096 "
                "pixels: they lie on one another, as lines drawn on top of "
                "each other make the same boxes again; nothing was written "
                "(--force cuts them all the same)\n");
  EXPECT_TRUE(FilesIn(Out.Path()).empty());
  const TRun Forced = RunCut({"--force", "--grid", Grid, Image, Target});
  EXPECT_EQ(Forced.Status, 0) << Forced.Err;
  EXPECT_EQ(FilesIn(Out.Path()).size(), 152u);
}

// A disk that fills up, made real: a filesystem of a few kilobytes mounted
// in a mount namespace of the test's own, where kerfa-cut writes. What it
// leaves there is copied out before the namespace ends.
struct FullDisk : CutOutput {
  std::string Full = Dir.File("full");

  void SetUp() override {
    std::filesystem::create_directory(Full);
    const TRun Probe = RunCapturing("unshare -Urm sh -c " +
                                    ShellQuote("mount -t tmpfs -o size=64k "
                                               "tmpfs " +
                                               ShellQuote(Full)));
    if (Probe.Status != 0)
      GTEST_SKIP() << "no small filesystem can be mounted here (unshare "
                      "-Urm, mount -t tmpfs): "
                   << Probe.Err;
  }

  // kerfa-cut with Args, Full a filesystem of Size; its files end up in Out.
  // Env is put before the command ("NAME=value").
  TRun CutOnto(const std::string& Size, const std::vector<std::string>& Args,
               const std::string& Env = "") {
    std::string Inner = "mount -t tmpfs -o size=" + Size + " tmpfs " +
                        ShellQuote(Full) + " || exit 99; " + Env + " " +
                        ShellQuote(KERFA_CUT);
    for (const std::string& A : Args) Inner += " " + ShellQuote(A);
    Inner += "; S=$?; cp -R " + ShellQuote(Full) + "/. " +
             ShellQuote(Out.Path()) + "; exit $S";
    return RunCapturing("unshare -Urm sh -c " + ShellQuote(Inner));
  }
};

TEST_F(FullDisk, NoFormatLeavesAPartOfAFile) {
  const std::string Image = Dir.File("noise.bmp");
  WriteFileBytes(Image, EncodeBmp(Noise(400, 400)));
  for (const char* Ext :
       {"bmp", "gif", "jpg", "pcx", "png", "tga", "tif", "webp"}) {
    SCOPED_TRACE(Ext);
    const std::string Target = Full + "/s." + Ext;
    const TRun R = CutOnto("64k", {Image, Target});
    EXPECT_EQ(R.Status, 1) << R.Err;
    EXPECT_EQ(R.Err, "kerfa-cut: cannot write " + Full + "/s0000." + Ext +
                         ": No space left on device\n");
    EXPECT_TRUE(FilesIn(Out.Path()).empty());
  }
}

TEST_F(FullDisk, ACutThatStopsPartWaySaysHowFarItGot) {
  const std::string Image = Dir.File("noise.bmp");
  const Bitmap Picture = Noise(200, 200);
  WriteFileBytes(Image, EncodeBmp(Picture));
  // Four files of about 30 KB, onto 80 KB: BMP slices from the picture held
  // whole and in bands; PNG slices encoded side by side and written in
  // their order, from both.
  const struct {
    const char* Ext;
    const char* Env;
  } Cases[] = {{"bmp", "KERFA_CUT_BANDS=on"},
               {"bmp", "KERFA_CUT_BANDS=off"},
               {"png", "KERFA_CUT_THREADS=2"},
               {"png", "KERFA_CUT_THREADS=2 KERFA_CUT_BANDS=off"}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.Ext) + " " + C.Env);
    std::filesystem::remove_all(Out.Path());
    std::filesystem::create_directory(Out.Path());
    const std::string Ext = std::string(".") + C.Ext;
    const TRun R =
        CutOnto("80k", {"--split", "2x2", Image, Full + "/s" + Ext}, C.Env);
    EXPECT_EQ(R.Status, 1);
    const std::vector<std::string> Left = FilesIn(Out.Path());
    ASSERT_GT(Left.size(), 0u);
    ASSERT_LT(Left.size(), 4u);
    const size_t N = Left.size();
    const std::string Failed = Full + "/s000" + std::to_string(N) + Ext;
    const std::string Rest = N == 3   ? " was not"
                             : N == 2 ? " and the one after it were not"
                                      : " and the 2 after it were not";
    EXPECT_EQ(R.Err, "kerfa-cut: cannot write " + Failed +
                         ": No space left on device; " + std::to_string(N) +
                         " of 4 files were written; " + Failed + Rest + "\n");
    // What was written is whole: every box's pixels.
    for (size_t I = 0; I < N; ++I) {
      EXPECT_EQ(Left[I], "s000" + std::to_string(I) + Ext);
      TSliceBox Box;
      Box.Left = int32_t(I % 2) * 100;
      Box.Top = int32_t(I / 2) * 100;
      Box.Right = Box.Left + 100;
      Box.Bottom = Box.Top + 100;
      const std::vector<uint8_t> Bytes = ReadFileBytes(Out.File(Left[I]));
      EXPECT_EQ(Ext == ".png" ? DecodePng(Bytes, clWhite).Picture
                              : DecodeBmp(Bytes),
                CopyBox(Picture, Box));
    }
  }
}

// A lossless cut writes its files side by side, each beside its place, and
// puts them in place in order: one that fails stops the cut there, and the
// ones written ahead of it are taken away.
TEST_F(FullDisk, ALosslessCutThatStopsPartWayLeavesOnlyWholeFilesInOrder) {
  const std::string Image = Dir.File("noise.jpg");
  WriteFileBytes(Image, EncodeJpeg(Noise(256, 256), 96, 96, 100));
  for (const char* Threads : {"1", "2"}) {
    SCOPED_TRACE(Threads);
    std::filesystem::remove_all(Out.Path());
    std::filesystem::create_directory(Out.Path());
    const TRun R = CutOnto(
        "100k", {"--split", "2x2", "--lossless", Image, Full + "/s.jpg"},
        std::string("KERFA_CUT_THREADS=") + Threads);
    EXPECT_EQ(R.Status, 1) << R.Err;
    const std::vector<std::string> Left = FilesIn(Out.Path());
    ASSERT_LT(Left.size(), 4u) << R.Err;
    const size_t N = Left.size();
    const std::string Failed = Full + "/s000" + std::to_string(N) + ".jpg";
    EXPECT_EQ(R.Err.rfind("kerfa-cut: cannot write " + Failed +
                              ": No space left on device; " +
                              std::to_string(N) + " of 4 files were written; " +
                              Failed,
                          0),
              0u)
        << R.Err;
    for (size_t I = 0; I < N; ++I) {
      EXPECT_EQ(Left[I], "s000" + std::to_string(I) + ".jpg");
      const Bitmap Tile =
          DecodeJpeg(ReadFileBytes(Out.File(Left[I]))).Picture;
      EXPECT_EQ(Tile.Width(), 128);
      EXPECT_EQ(Tile.Height(), 128);
    }
  }
}

}  // namespace
}  // namespace kerfa::test
