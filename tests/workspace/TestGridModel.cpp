/*
 * Tests the grid model without a window: how boxes are built from lines, how identical lines
 * merge, how boxes are named and found by point, and how line ends extend and snap. Each box test
 * sets the image size, adds lines, locks the grid and reads the boxes back as rectangles in table
 * order. A parameterized suite checks fixed layouts, and a seeded random test checks the model's
 * boxes against a slow rebuild from the grid's crossings.
 */
#include <vector>

#include "GridFixture.h"
#include "common/ByteStream.h"
#include "common/Exceptions.h"
#include "support/TestData.h"

namespace kerfa::test {
namespace {

// Equality and stream output let gtest compare whole vectors of rectangles and print the ones that
// differ.
struct BoxRect {
  int32_t Left, Top, Right, Bottom;
  friend bool operator==(const BoxRect&, const BoxRect&) = default;
  friend std::ostream& operator<<(std::ostream& Out, const BoxRect& B) {
    return Out << "(" << B.Left << ", " << B.Top << ", " << B.Right << ", "
               << B.Bottom << ")";
  }
};

// Name also becomes the test's suffix through the naming lambda, so it must be a valid gtest
// identifier.
struct GridCase {
  const char* Name;
  int32_t W, H;
  std::vector<TGridLine> Lines;
  std::vector<BoxRect> Boxes;  // in table order
};

using G = GridFixture;

class GridBoxes : public GridFixture,
                  public ::testing::WithParamInterface<GridCase> {};

// The boxes are compared in order, so one test checks both their extents and their numbering.
TEST_P(GridBoxes, BuildsBoxesInDrawingOrder) {
  const GridCase& C = GetParam();
  Grid.SetImageSize(C.W, C.H);
  for (const TGridLine& L : C.Lines) ASSERT_TRUE(Grid.AddLine(L));
  Grid.SetLockGrid(true);
  std::vector<BoxRect> Got;
  for (int32_t I = 0; I < Grid.BoxCount(); ++I) {
    const TSliceBox& B = Grid.Box(I);
    Got.push_back({B.Left, B.Top, B.Right, B.Bottom});
  }
  EXPECT_EQ(Got, C.Boxes);
}

// In DrawingOrder the line at row 200 comes first, so box 1 is the strip below row 200 and the
// middle strip comes last as box 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridBoxes,
    ::testing::Values(
        GridCase{"NoLines", 300, 250, {}, {{0, 0, 300, 250}}},
        GridCase{"OneHorizontal",
                 300,
                 250,
                 {G::Horizontal(80, 0, 300)},
                 {{0, 0, 300, 80}, {0, 80, 300, 250}}},
        // Numbering follows drawing order, not position.
        GridCase{"DrawingOrder",
                 300,
                 250,
                 {G::Horizontal(200, 0, 300), G::Horizontal(100, 0, 300)},
                 {{0, 0, 300, 100}, {0, 200, 300, 250}, {0, 100, 300, 200}}},
        // A partial line between two verticals splits only their column.
        GridCase{"PartialBetweenVerticals",
                 300,
                 200,
                 {G::Vertical(100, 0, 200), G::Vertical(200, 0, 200),
                  G::Horizontal(50, 100, 200)},
                 {{0, 0, 100, 200},
                  {100, 0, 200, 50},
                  {200, 0, 300, 200},
                  {100, 50, 200, 200}}},
        // A T junction from above does not bound the box below the line.
        GridCase{"TJunctionFromAbove",
                 300,
                 200,
                 {G::Horizontal(100, 0, 300), G::Vertical(150, 0, 100)},
                 {{0, 0, 150, 100}, {150, 0, 300, 100}, {0, 100, 300, 200}}},
        // A line on the left edge duplicates that edge's corner boxes; one
        // on the right edge adds none.
        GridCase{"LineOnLeftEdge",
                 300,
                 200,
                 {G::Vertical(0, 0, 200), G::Horizontal(100, 0, 300)},
                 {{0, 0, 300, 100},
                  {0, 0, 300, 100},
                  {0, 100, 300, 200},
                  {0, 100, 300, 200}}},
        GridCase{"LineOnRightEdge",
                 300,
                 200,
                 {G::Vertical(300, 0, 200)},
                 {{0, 0, 300, 200}}},
        // Lines repeated over and over give the boxes of each line once,
        // numbered as without the repeats; a line of the same row but
        // another extent is no repeat.
        GridCase{"RepeatedLines",
                 300,
                 200,
                 {G::Horizontal(80, 0, 300), G::Vertical(120, 0, 200),
                  G::Horizontal(80, 0, 300), G::Vertical(120, 0, 200),
                  G::Horizontal(80, 0, 300), G::Horizontal(80, 0, 120)},
                 {{0, 0, 120, 80},
                  {120, 0, 300, 80},
                  {0, 80, 120, 200},
                  {120, 80, 300, 200},
                  {0, 80, 120, 200}}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Records what the model tells its view.
struct TRecordingView : IGridView {
  // Holds the indexes passed to LineChanging, in call order.
  std::vector<int32_t> Changing;
  void LineChanging(int32_t Index) override { Changing.push_back(Index); }
  void LineChanged(int32_t) override {}
};

TEST_F(GridFixture, MergingKeepsTheFirstOfIdenticalLinesAndItsReferences) {
  Grid.SetImageSize(300, 200);
  TGridLine Again = Vertical(100, 0, 200);
  Again.Y = 77;  // placed elsewhere along the column: still the same line
  TGridLine Resting = Horizontal(50, 100, 300);
  Resting.StartLine = 1;  // on the repeat
  TGridLine Later = Horizontal(150, 100, 300);
  Later.StartLine = 2;  // on the line after the repeat
  for (const TGridLine& L :
       {Vertical(100, 0, 200), Again, Vertical(200, 0, 200), Resting, Later})
    Grid.AddLine(L);
  TRecordingView View;
  Grid.SetView(&View);
  // True here because a line was removed, and the view hears only of index 1.
  EXPECT_TRUE(Grid.MergeIdenticalLines());
  EXPECT_EQ(View.Changing, std::vector<int32_t>{1});
  ASSERT_EQ(Grid.LineCount(), 4);
  EXPECT_EQ(Grid.Line(1).X, 200);
  EXPECT_EQ(Grid.Line(2).StartLine, 0);
  // Later's reference follows its line from index 2 to 1.
  EXPECT_EQ(Grid.Line(3).StartLine, 1);
  // Nothing is left to merge, so a second call reports no change.
  EXPECT_FALSE(Grid.MergeIdenticalLines());
}

// Default names are "Box" and the index with at least four digits, as Box251000 further on shows.
TEST_F(GridFixture, NamesAreNumberedAndRenamesCutAt80) {
  Grid.SetImageSize(300, 200);
  Grid.AddLine(Horizontal(100, 0, 300));
  Grid.SetLockGrid(true);
  ASSERT_EQ(Grid.BoxCount(), 2);
  EXPECT_EQ(Grid.Box(0).Name, "Box0000");
  EXPECT_EQ(Grid.Box(1).Name, "Box0001");

  // A 100-character name is cut to its first 80 characters.
  Grid.RenameBox(1, std::string(100, 'n'));
  EXPECT_EQ(Grid.Box(1).Name, std::string(80, 'n'));
  EXPECT_TRUE(Grid.Box(1).UserNamed);
  Grid.RenameBox(2, "ignored");  // out of range: nothing happens
  Grid.RenameBox(-1, "ignored");

  // Unlocking and locking again rebuilds the boxes with default names, so the rename is lost.
  Grid.SetLockGrid(false);
  Grid.SetLockGrid(true);
  EXPECT_EQ(Grid.Box(1).Name, "Box0001");
  EXPECT_FALSE(Grid.Box(1).UserNamed);
}

// Locking a grid whose image size was never set gives zero boxes, not one.
TEST_F(GridFixture, EmptyImageMakesNoBoxes) {
  Grid.SetLockGrid(true);
  EXPECT_EQ(Grid.BoxCount(), 0);
}

// Points on an edge count as inside: row 100 belongs to both boxes and the earlier one wins, the
// bottom-right corner (300, 200) belongs to box 1, and column 301 lies outside every box.
TEST_F(GridFixture, BoxAtIncludesEdgesAndPrefersTheEarlierBox) {
  Grid.SetImageSize(300, 200);
  Grid.AddLine(Horizontal(100, 0, 300));
  Grid.SetLockGrid(true);
  EXPECT_EQ(Grid.BoxAt(10, 100), 0);  // shared edge: the first box
  EXPECT_EQ(Grid.BoxAt(300, 200), 1);
  EXPECT_EQ(Grid.BoxAt(301, 10), -1);
}

TEST_F(GridFixture, ExtendLineEndPicksFirstOfEqualCandidates) {
  Grid.SetImageSize(300, 200);
  Grid.AddLine(Vertical(250, 0, 200));  // 0
  Grid.AddLine(Vertical(250, 0, 200));  // 1, same column
  Grid.AddLine(Vertical(50, 0, 200));   // 2
  Grid.AddLine(Horizontal(100, 120, 180));
  Grid.ExtendLineEnd(3, TLineEnd::leEnd);
  EXPECT_EQ(Grid.Line(3).End, 250);
  EXPECT_EQ(Grid.Line(3).EndLine, 0);
  Grid.ExtendLineEnd(3, TLineEnd::leStart);
  EXPECT_EQ(Grid.Line(3).Start, 50);
  EXPECT_EQ(Grid.Line(3).StartLine, 2);
}

// After the picture shrinks to 250 x 150, SnapLines brings the horizontal end from 300 to 250 with
// no line under it (-1) and the vertical end from 200 to 150.
TEST_F(GridFixture, EndsBeyondASmallerImageComeBackToItsEdges) {
  Grid.SetImageSize(300, 200);
  Grid.AddLine(Horizontal(50, 0, 300));
  Grid.AddLine(Vertical(100, 0, 200));
  Grid.SetImageSize(250, 150);
  Grid.SnapLines();
  EXPECT_EQ(Grid.Line(0).End, 250);
  EXPECT_EQ(Grid.Line(0).EndLine, -1);
  EXPECT_EQ(Grid.Line(1).End, 150);
}

TEST_F(GridFixture, LoosePartialLineEndsSnapToCrossingLines) {
  Grid.SetImageSize(300, 200);
  Grid.AddLine(Vertical(60, 0, 200));
  Grid.AddLine(Vertical(240, 0, 200));
  Grid.AddLine(Horizontal(100, 90, 200));  // both ends loose
  Grid.SnapLines();
  EXPECT_EQ(Grid.Line(2).Start, 60);
  EXPECT_EQ(Grid.Line(2).StartLine, 0);
  EXPECT_EQ(Grid.Line(2).End, 240);
  EXPECT_EQ(Grid.Line(2).EndLine, 1);
}

// Horizontals sit on the odd rows 1 to 999 and verticals on the even columns 2 to 1000. So the
// first box is (0, 0, 2, 1), and the last runs from the last crossing to the far corner.
TEST_F(GridFixture, TheMostLinesMakeEveryBox) {
  Grid.SetImageSize(3000, 3000);
  for (int32_t I = 0; I < TGrid::kMaxLines; ++I)
    ASSERT_TRUE(Grid.AddLine(I % 2 ? Vertical(1 + I, 0, 3000)
                                   : Horizontal(1 + I, 0, 3000)));
  // A line past the limit is refused and the count stays at the limit.
  EXPECT_FALSE(Grid.AddLine(Horizontal(5, 0, 3000)));
  EXPECT_EQ(Grid.LineCount(), TGrid::kMaxLines);
  // 500 x 500 full lines and the edges: 502 x 502 crossings, 501 x 501
  // boxes, every one of them made.
  Grid.SetLockGrid(true);
  EXPECT_EQ(Grid.CellCount(), 502 * 502);
  ASSERT_EQ(Grid.BoxCount(), 501 * 501);
  EXPECT_LE(Grid.BoxCount(), TGrid::kMaxBoxes);
  const TSliceBox& First = Grid.Box(0);
  EXPECT_EQ((BoxRect{First.Left, First.Top, First.Right, First.Bottom}),
            (BoxRect{0, 0, 2, 1}));
  const TSliceBox& Last = Grid.Box(Grid.BoxCount() - 1);
  EXPECT_EQ((BoxRect{Last.Left, Last.Top, Last.Right, Last.Bottom}),
            (BoxRect{1000, 999, 3000, 3000}));
  // Index 251000 is the last of the 501 x 501 = 251001 boxes, and its name outgrows four digits.
  EXPECT_EQ(Last.Name, "Box251000");
}

// The boxes as their definition gives them, crossing by crossing against
// every other crossing: what the indexed search must match.
std::vector<BoxRect> BoxesByDefinition(const TGrid& Grid) {
  // Each crossing that is not terminal is a box's top-left corner, and the boxes come out in cell
  // order, the order the model's table must use.
  std::vector<BoxRect> Boxes;
  for (int32_t I = 0; I < Grid.CellCount(); ++I) {
    const TGridCell& Corner = Grid.Cell(I);
    if (Corner.Terminal) continue;
    // The picture's edges bound a corner that has no fitting crossing to its right or below.
    int32_t Right = Grid.Width(), Bottom = Grid.Height();
    for (int32_t J = 0; J < Grid.CellCount(); ++J) {
      const TGridCell& C = Grid.Cell(J);
      // Only crossings that a horizontal line passes through or ends at close the box on the
      // right; other crossings on the row do not.
      if (C.Y == Corner.Y && C.X > Corner.X && C.X < Right &&
          (C.Kind == ckThrough || C.Kind == ckHorizontalEnds))
        Right = C.X;
      if (C.X == Corner.X && C.Y > Corner.Y && C.Y < Bottom &&
          (C.Kind == ckThrough || C.Kind == ckVerticalEnds))
        Bottom = C.Y;
    }
    Boxes.push_back({Corner.X, Corner.Y, Right, Bottom});
  }
  return Boxes;
}

TEST_F(GridFixture, BoxesOfRandomGridsFollowTheirDefinition) {
  // Partial lines that end on others, lines on the edges, repeated
  // positions and crossings where several lines meet, on small pictures so
  // that they meet often.
  uint32_t Seed = 12345;
  // A fixed-seed linear congruential generator keeps the rounds repeatable. It drops the low 8
  // bits and returns a value in [0, Below), so Below must be positive.
  auto Next = [&](uint32_t Below) {
    Seed = Seed * 1103515245u + 12345u;
    return int32_t((Seed >> 8) % Below);
  };
  for (int Round = 0; Round < 200; ++Round) {
    SCOPED_TRACE(Round);
    TGrid G;
    // Pictures from 8 to 47 pixels a side, small enough that lines cross often.
    const int32_t W = 8 + Next(40), H = 8 + Next(40);
    G.SetImageSize(W, H);
    const int Lines = 1 + Next(30);
    for (int K = 0; K < Lines; ++K) {
      const bool Across = Next(2) == 0;
      const int32_t Extent = Across ? W : H;
      // The position may equal the far size, so lines can lie on the right or bottom edge.
      const int32_t At = Next((Across ? H : W) + 1);
      const int32_t From = Next(Extent);
      // To falls in From + 1 .. Extent, so every line has positive length and stays inside the
      // picture.
      const int32_t To = From + 1 + Next(Extent - From);
      ASSERT_TRUE(G.AddLine(Across ? Horizontal(At, From, To)
                                   : Vertical(At, From, To)));
      // Snapping at random moments gives partial lines whose ends rest on other lines.
      if (Next(2)) G.SnapLines();
    }
    G.SetLockGrid(true);
    std::vector<BoxRect> Got;
    for (int32_t I = 0; I < G.BoxCount(); ++I) {
      const TSliceBox& B = G.Box(I);
      Got.push_back({B.Left, B.Top, B.Right, B.Bottom});
    }
    EXPECT_EQ(Got, BoxesByDefinition(G));
  }
}

// Clearing while locked removes every line but leaves one box covering the whole 300-wide picture.
TEST_F(GridFixture, ClearGridWhileLockedLeavesOneBox) {
  Grid.SetImageSize(300, 200);
  Grid.AddLine(Horizontal(100, 0, 300));
  Grid.SetLockGrid(true);
  Grid.ClearGrid();
  EXPECT_EQ(Grid.LineCount(), 0);
  ASSERT_EQ(Grid.BoxCount(), 1);
  EXPECT_EQ(Grid.Box(0).Right, 300);
}

}  // namespace
}  // namespace kerfa::test
