// Grids made by kerfa-cut (--split, --tile, --gutter, --lines, --auto-grid)
// against the grid the window makes when the same lines are drawn with the
// mouse: the saved grid files must be the same bytes and the boxes the
// same, in the same order. Sprite sheets for --auto-grid are made by
// ImageMagick's montage.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "CutRun.h"
#include "codecs/Bmp.h"
#include "common/ByteStream.h"
#include "workspace/WorkspaceFixture.h"

namespace kerfa::test {
namespace {

constexpr const char* kConvert = "/usr/bin/convert";
constexpr const char* kMontage = "/usr/bin/montage";

// A line as the user draws it: a full line across the picture (Region
// empty), or a partial line drawn inside Region, spanning the gap there.
// kerfa-cut puts the pointer at the middle of the line's span.
struct TDrawn {
  TLineKind Kind;
  int32_t At;
  TRect Region{};
};

TDrawn H(int32_t At, TRect Region = {}) { return {lkHorizontal, At, Region}; }
TDrawn V(int32_t At, TRect Region = {}) { return {lkVertical, At, Region}; }

struct TListed {
  int32_t Left, Top, Width, Height;
  std::string Name;
  bool Gutter;
  friend bool operator==(const TListed&, const TListed&) = default;
};

std::ostream& operator<<(std::ostream& O, const TListed& B) {
  return O << B.Name << " (" << B.Left << ", " << B.Top << ") " << B.Width
           << " x " << B.Height << (B.Gutter ? " gutter" : "");
}

std::vector<TListed> ParseList(const std::string& Text) {
  std::vector<TListed> Boxes;
  std::istringstream In(Text);
  std::string Line;
  while (std::getline(In, Line)) {
    std::istringstream L(Line);
    int32_t Index;
    TListed B;
    std::string Mark;
    L >> Index >> B.Left >> B.Top >> B.Width >> B.Height >> B.Name >> Mark;
    B.Gutter = Mark == "gutter";
    Boxes.push_back(B);
  }
  return Boxes;
}

// A tile or box as (left, top, right, bottom).
using TTiles = std::vector<TRect>;

TTiles Written(const std::vector<TListed>& Boxes) {
  TTiles Tiles;
  for (const TListed& B : Boxes)
    if (!B.Gutter)
      Tiles.push_back({B.Left, B.Top, B.Left + B.Width, B.Top + B.Height});
  return Tiles;
}

// Every pair of a row and a column, rows outside: the boxes in the order
// the grid numbers them when those rows and columns are drawn in that
// order.
TTiles Product(const std::vector<std::pair<int32_t, int32_t>>& Rows,
               const std::vector<std::pair<int32_t, int32_t>>& Columns) {
  TTiles Tiles;
  for (auto [Top, Bottom] : Rows)
    for (auto [Left, Right] : Columns)
      Tiles.push_back({Left, Top, Right, Bottom});
  return Tiles;
}

struct CutGrids : WorkspaceFixture {
  TempDir Dir;

  struct TCut {
    TRun Run;
    std::vector<TListed> Boxes;
    std::vector<uint8_t> GridFile;
  };

  // kerfa-cut --list --save-grid on Picture with the grid options Args.
  TCut CutList(const std::string& Picture,
               const std::vector<std::string>& Args) {
    const std::string Grd = Dir.File("cut.grd");
    std::filesystem::remove(Grd);
    std::vector<std::string> All = {"--list", "--save-grid", Grd};
    All.insert(All.end(), Args.begin(), Args.end());
    All.push_back(Picture);
    TCut C;
    C.Run = RunCut(All);
    C.Boxes = ParseList(C.Run.Out);
    if (C.Run.Status == 0) C.GridFile = ReadFileBytes(Grd);
    return C;
  }

  // The pointer over a spot of Region that is on no line, its row (for a
  // horizontal line) or column searched from the middle outwards.
  TPoint FreeSpot(TLineKind Kind, TPoint P, const TRect& Region) {
    const int32_t Lo = Kind == lkHorizontal ? Region.Top : Region.Left;
    const int32_t Hi = Kind == lkHorizontal ? Region.Bottom : Region.Right;
    const int32_t Mid = Lo + (Hi - Lo) / 2;
    for (int32_t D = 0; D < Hi - Lo; ++D)
      for (int32_t At : {Mid - D, Mid + D}) {
        if (At <= Lo || At >= Hi) continue;
        const TPoint Q =
            Kind == lkHorizontal ? TPoint{P.X, At} : TPoint{At, P.Y};
        Form.MouseMove(Q.X, Q.Y, 0);
        if (!Box.OverLine()) return Q;
      }
    ADD_FAILURE() << "no spot off the lines in the region";
    return P;
  }

  // Draws the line with the mouse. A right press draws a vertical line
  // wherever it is; a left press on a line would drag that line, so the
  // horizontal line is pressed off the lines in its gap and dragged to its
  // row.
  void Draw(const TDrawn& L) {
    const bool Partial = !L.Region.Empty();
    const TRect Region =
        Partial ? L.Region
                : TRect{0, 0, Box.Grid().Width(), Box.Grid().Height()};
    const TPoint P = L.Kind == lkHorizontal
                         ? TPoint{Region.Left + Region.Width() / 2, L.At}
                         : TPoint{L.At, Region.Top + Region.Height() / 2};
    const uint32_t Ctrl = Partial ? MK_CONTROL : 0;
    if (L.Kind == lkVertical) {
      Form.MouseMove(P.X, P.Y, 0);
      Form.MouseDown(TMouseButton::mbRight, P.X, P.Y, MK_RBUTTON | Ctrl);
      Form.MouseUp(TMouseButton::mbRight, P.X, P.Y, 0);
      return;
    }
    const TPoint Q = FreeSpot(lkHorizontal, P, Region);
    Form.MouseDown(TMouseButton::mbLeft, Q.X, Q.Y, MK_LBUTTON | Ctrl);
    Form.MouseMove(P.X, P.Y, MK_LBUTTON);
    Form.MouseUp(TMouseButton::mbLeft, P.X, P.Y, 0);
  }

  // kerfa-cut's grid equals the window's after drawing Lines on Picture.
  void ExpectWindowGrid(const std::string& Picture, const TCut& Cut,
                        const std::vector<TDrawn>& Lines) {
    Load(DecodeBmp(ReadFileBytes(Picture)));
    Form.ProcessPaint();
    for (const TDrawn& L : Lines) Draw(L);
    ASSERT_EQ(Box.LineCount(), int32_t(Lines.size()));
    const std::string Grd = Dir.File("window.grd");
    Box.SaveGridFile(Grd);
    EXPECT_EQ(Cut.GridFile, ReadFileBytes(Grd)) << "grid files differ";
    Box.SetLockGrid(true);
    ASSERT_EQ(Box.BoxCount(), int32_t(Cut.Boxes.size()));
    for (int32_t I = 0; I < Box.BoxCount(); ++I) {
      const TSliceBox& B = Box.Box(I);
      const TListed& C = Cut.Boxes[I];
      EXPECT_EQ((TListed{B.Left, B.Top, B.Right - B.Left, B.Bottom - B.Top,
                         B.Name, C.Gutter}),
                C)
          << "box " << I;
    }
  }
};

TEST_F(CutGrids, SplitsTilesAndLinesAreTheWindowsGrids) {
  const std::string Picture = Dir.File("gradient.bmp");
  WriteFileBytes(Picture, EncodeBmp(Gradient(42, 30)));
  const struct {
    std::vector<std::string> Args;
    std::vector<TDrawn> Lines;
    TTiles Tiles;  // the boxes written
  } Cases[] = {
      // 42 / 4 = 10.5 and 31.5: halves go to the even neighbour.
      {{"--split", "4x3"},
       {H(10), H(20), V(10), V(21), V(32)},
       Product({{0, 10}, {10, 20}, {20, 30}},
               {{0, 10}, {10, 21}, {21, 32}, {32, 42}})},
      // 36 and 27 pixels left for the tiles: 12 each, and 13.5 -> 14.
      {{"--split", "3x2", "--gutter", "3"},
       {H(14), H(17), V(12), V(15), V(27), V(30)},
       Product({{0, 14}, {17, 30}}, {{0, 12}, {15, 27}, {30, 42}})},
      {{"--tile", "16x12"},
       {H(12), H(24), V(16), V(32)},
       Product({{0, 12}, {12, 24}, {24, 30}}, {{0, 16}, {16, 32}, {32, 42}})},
      // The last row is a gutter stripe and a row of 2 pixels.
      {{"--tile", "16x12", "--gutter", "2"},
       {H(12), H(14), H(26), H(28), V(16), V(18), V(34), V(36)},
       Product({{0, 12}, {14, 26}, {28, 30}}, {{0, 16}, {18, 34}, {36, 42}})},
      // A margin of the offset on both sides: 32 and 26 pixels left for the
      // tiles, 10.67 -> 11 and 21.33 -> 21 across, 13 down.
      {{"--split", "3x2", "--offset", "2,1", "--gutter", "3,2"},
       {H(1), H(14), H(16), H(29), V(2), V(13), V(16), V(26), V(29), V(40)},
       Product({{1, 14}, {16, 29}}, {{2, 13}, {16, 26}, {29, 40}})},
      // Tiles from the offset; the last column and row take what is left.
      {{"--tile", "16x12", "--offset", "3,2", "--gutter", "2,1"},
       {H(2), H(14), H(15), H(27), H(28), V(3), V(19), V(21), V(37), V(39)},
       Product({{2, 14}, {15, 27}, {28, 30}}, {{3, 19}, {21, 37}, {39, 42}})},
      // Boxes follow the order the lines are drawn in, not their places.
      {{"--lines", "h20,v30,h5"},
       {H(20), V(30), H(5)},
       Product({{0, 5}, {20, 30}, {5, 20}}, {{0, 30}, {30, 42}})},
  };
  for (const auto& C : Cases) {
    std::string Traced;
    for (const std::string& A : C.Args) Traced += A + " ";
    SCOPED_TRACE(Traced);
    const TCut Cut = CutList(Picture, C.Args);
    ASSERT_EQ(Cut.Run.Status, 0) << Cut.Run.Err;
    EXPECT_EQ(Written(Cut.Boxes), C.Tiles);
    Box.ClearGrid();
    Box.SetLockGrid(false);
    ExpectWindowGrid(Picture, Cut, C.Lines);
  }
}

TEST_F(CutGrids, GridsThatCannotBeMadeAreRefused) {
  const std::string Picture = Dir.File("gradient.bmp");
  WriteFileBytes(Picture, EncodeBmp(Gradient(42, 30)));
  const struct {
    std::vector<std::string> Args;
    int Status;
    const char* Says;
  } Cases[] = {
      {{"--split", "3x2", "--gutter", "20"}, 1, "do not fit in 42 pixels"},
      {{"--split", "43x1"}, 1, "do not fit"},
      {{"--split", "2x2", "--offset", "21,0", "--gutter", "0,0"}, 1,
       "margins of 21 do not fit in 42 pixels"},
      {{"--tile", "4x4", "--offset", "0,30"}, 1, "an offset of 30 leaves no rows"},
      {{"--split", "4"}, 2, "--split wants two whole numbers"},
      {{"--lines", "h30"}, 1, "line h30 is not inside the picture"},
      {{"--lines", "v0"}, 1, "line v0 is not inside"},
      {{"--lines", "h5,v5,h5"}, 1, "line h5 is given twice"},
      {{"--lines", "x5"}, 2, "--lines wants h ROW or v COLUMN"},
      {{"--split", "2x2", "--tile", "4x4"}, 2, "give one grid only"},
      {{"--lines", "h5", "--gutter", "2"}, 2, "--gutter goes with"},
      {{"--split", "2x2", "--auto-tolerance", "2"}, 2, "--auto-tolerance goes"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Args[0] + " " + C.Args[1]);
    const TCut Cut = CutList(Picture, C.Args);
    EXPECT_EQ(Cut.Run.Status, C.Status) << Cut.Run.Err;
    EXPECT_NE(Cut.Run.Err.find(C.Says), std::string::npos) << Cut.Run.Err;
    EXPECT_FALSE(std::filesystem::exists(Dir.File("cut.grd")));
  }
  // 150 x 100 tiles: 15,000 boxes, each listed; 600 x 1 tiles need more
  // lines than a grid holds.
  WriteFileBytes(Picture, EncodeBmp(Gradient(300, 200)));
  const TCut Many = CutList(Picture, {"--tile", "2x2"});
  EXPECT_EQ(Many.Run.Status, 0) << Many.Run.Err;
  EXPECT_EQ(std::count(Many.Run.Out.begin(), Many.Run.Out.end(), '\n'),
            15000);
  EXPECT_NE(Many.Run.Out.find("\n9999 198 132 2 2 Box9999\n10000 200 132 2 2 Box10000\n"),
            std::string::npos);
  WriteFileBytes(Picture, EncodeBmp(Gradient(1200, 2)));
  const TCut TooMany = CutList(Picture, {"--tile", "1x2"});
  EXPECT_EQ(TooMany.Run.Status, 1);
  EXPECT_NE(TooMany.Run.Err.find("1000 lines"), std::string::npos)
      << TooMany.Run.Err;
}

// Sprite sheets made by montage: tiles of random grey noise on a blue
// background, each tile with a border of 1 pixel, so 2 pixels between
// tiles and 1 at the sheet's edges.
struct AutoGrid : CutGrids {
  void SetUp() override {
    if (!std::filesystem::exists(kMontage) ||
        !std::filesystem::exists(kConvert))
      GTEST_SKIP() << "ImageMagick is not installed";
  }
  std::string Tile(int32_t W, int32_t H, int Seed) {
    const std::string Name = Dir.File("tile" + std::to_string(Seed) + ".bmp");
    EXPECT_EQ(
        RunCommand(std::string(kConvert) + " -seed " + std::to_string(Seed) +
                   " -size " + std::to_string(W) + "x" + std::to_string(H) +
                   " xc:gray +noise Random -type TrueColor " +
                   ShellQuote("bmp3:" + Name)),
        0);
    return Name;
  }
  std::string Montage(const std::vector<std::string>& Tiles,
                      const std::string& Layout, const std::string& Name) {
    std::string Command = kMontage;
    for (const std::string& T : Tiles) Command += " " + ShellQuote(T);
    Command += " -tile " + Layout + " -geometry +1+1 -background '#336699' " +
               ShellQuote("bmp3:" + Dir.File(Name));
    EXPECT_EQ(RunCommand(Command), 0);
    return Dir.File(Name);
  }
};

TEST_F(AutoGrid, FindsTheTilesOfASheetAndWritesThem) {
  std::vector<std::string> Tiles;
  for (int I = 0; I < 5; ++I) Tiles.push_back(Tile(12, 10, I + 1));
  // 3 x 2 places, the last one empty: 42 x 24 pixels.
  const std::string Sheet = Montage(Tiles, "3x2", "sheet.bmp");
  const TTiles Expected = {{1, 1, 13, 11},
                           {15, 1, 27, 11},
                           {29, 1, 41, 11},
                           {1, 13, 13, 23},
                           {15, 13, 27, 23}};
  const TCut Cut = CutList(Sheet, {"--auto-grid"});
  ASSERT_EQ(Cut.Run.Status, 0) << Cut.Run.Err;
  EXPECT_EQ(Written(Cut.Boxes), Expected);
  ExpectWindowGrid(
      Sheet, Cut,
      {H(1), H(11), H(13), H(23), V(1), V(13), V(15), V(27), V(29), V(41)});

  // Written, the boxes are the tiles montage was given, and the empty place
  // is not written.
  const TRun R = RunCut({"--auto-grid", Sheet, Dir.File("sprite.bmp")});
  ASSERT_EQ(R.Status, 0) << R.Err;
  int Files = 0;
  for (const auto& E : std::filesystem::directory_iterator(Dir.Path()))
    Files += E.path().filename().string().rfind("sprite", 0) == 0;
  EXPECT_EQ(Files, 5);
  // Seven boxes a row, gutters and margins included.
  const int32_t Numbers[] = {8, 10, 12, 22, 24};
  for (int I = 0; I < 5; ++I) {
    char Name[32];
    std::snprintf(Name, sizeof Name, "sprite%04d.bmp", Numbers[I]);
    ASSERT_TRUE(std::filesystem::exists(Dir.File(Name))) << Name;
    EXPECT_TRUE(MatchesReference(DecodeBmp(ReadFileBytes(Dir.File(Name))),
                                 LoadRgba(Tiles[I]), 0))
        << Name;
  }
}

TEST_F(AutoGrid, BandsWithTilesOfTheirOwnWidthGetLinesOfTheirOwn) {
  // A strip of three 12-pixel tiles over a strip of two 18-pixel tiles,
  // padded on the right with background.
  const std::string Top = Montage(
      {Tile(12, 10, 1), Tile(12, 10, 2), Tile(12, 10, 3)}, "3x1", "top.bmp");
  const std::string Bottom =
      Montage({Tile(18, 10, 4), Tile(18, 10, 5)}, "2x1", "bottom.bmp");
  const std::string Sheet = Dir.File("bands.bmp");
  ASSERT_EQ(RunCommand(std::string(kConvert) + " " + ShellQuote(Top) + " " +
                       ShellQuote(Bottom) + " -background '#336699' -append " +
                       ShellQuote("bmp3:" + Sheet)),
            0);
  // One level deep, only the lines across the whole sheet: two bands.
  const TCut Bands = CutList(Sheet, {"--auto-grid"});
  ASSERT_EQ(Bands.Run.Status, 0) << Bands.Run.Err;
  EXPECT_EQ(Written(Bands.Boxes), (TTiles{{1, 1, 41, 11}, {1, 13, 41, 23}}));

  const TCut Cut = CutList(Sheet, {"--auto-grid", "--auto-depth", "2"});
  ASSERT_EQ(Cut.Run.Status, 0) << Cut.Run.Err;
  EXPECT_EQ(Written(Cut.Boxes), (TTiles{{1, 1, 13, 11},
                                        {15, 1, 27, 11},
                                        {29, 1, 41, 11},
                                        {1, 13, 19, 23},
                                        {21, 13, 39, 23}}));
  const TRect Upper{1, 1, 41, 11};
  const TRect Lower{1, 13, 41, 23};
  ExpectWindowGrid(
      Sheet, Cut,
      {H(1), H(11), H(13), H(23), V(1), V(41), V(13, Upper), V(15, Upper),
       V(27, Upper), V(29, Upper), V(19, Lower), V(21, Lower), V(39, Lower)});
}

TEST_F(AutoGrid, ToleranceLetsNoisyGuttersThrough) {
  std::vector<std::string> Tiles;
  for (int I = 0; I < 5; ++I) Tiles.push_back(Tile(12, 10, I + 1));
  Bitmap Sheet = DecodeBmp(ReadFileBytes(Montage(Tiles, "3x2", "sheet.bmp")));
  // Every channel of every pixel raised by 0 or 1 at random.
  uint32_t Seed = 12345;
  for (int32_t Y = 0; Y < Sheet.Height(); ++Y)
    for (int32_t X = 0; X < Sheet.Width() * 3; ++X) {
      Seed = Seed * 1103515245u + 12345u;
      Sheet.ScanLine(Y)[X] += (Seed >> 16) & 1;
    }
  const std::string Noisy = Dir.File("noisy.bmp");
  WriteFileBytes(Noisy, EncodeBmp(Sheet));
  const TTiles Expected = {{1, 1, 13, 11},
                           {15, 1, 27, 11},
                           {29, 1, 41, 11},
                           {1, 13, 13, 23},
                           {15, 13, 27, 23}};
  const TCut Tolerant =
      CutList(Noisy, {"--auto-grid", "--auto-tolerance", "1"});
  ASSERT_EQ(Tolerant.Run.Status, 0) << Tolerant.Run.Err;
  EXPECT_EQ(Written(Tolerant.Boxes), Expected);
  const TCut Strict = CutList(Noisy, {"--auto-grid"});
  ASSERT_EQ(Strict.Run.Status, 0) << Strict.Run.Err;
  EXPECT_NE(Written(Strict.Boxes), Expected);
}

TEST_F(AutoGrid, APictureOfOneColourHasNothingToWrite) {
  const std::string Picture = Dir.File("plain.bmp");
  WriteFileBytes(Picture, EncodeBmp(Plain(20, 10, RGB(0, 0, 255))));
  const TRun R = RunCut({"--auto-grid", Picture, Dir.File("out.bmp")});
  EXPECT_EQ(R.Status, 1);
  EXPECT_NE(R.Err.find("nothing to write"), std::string::npos) << R.Err;
  EXPECT_FALSE(std::filesystem::exists(Dir.File("out0000.bmp")));
}

}  // namespace
}  // namespace kerfa::test
