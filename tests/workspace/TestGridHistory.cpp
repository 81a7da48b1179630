// Undo and redo in the grid model, with no window: every kind of edit is one
// step that undo takes back and redo makes again, a gesture is one step,
// and lines moved by keys or to a typed position snap and carry the lines
// resting on them as a drag does.
#include <functional>
#include <string>
#include <vector>

#include "GridFixture.h"
#include "support/TestData.h"

namespace kerfa::test {
namespace {

// All a user can see of the grid: its lines, its lock and its boxes.
struct TSeen {
  std::vector<TGridLine> Lines;
  bool Locked = false;
  std::vector<std::string> Boxes;  // name, with * when selected
  bool operator==(const TSeen&) const = default;
};

TSeen Seen(const TGrid& G) {
  TSeen S;
  for (int32_t I = 0; I < G.LineCount(); ++I) S.Lines.push_back(G.Line(I));
  S.Locked = G.LockGrid();
  if (S.Locked)
    for (int32_t I = 0; I < G.BoxCount(); ++I)
      S.Boxes.push_back(G.Box(I).Name + (G.Box(I).Selected ? "*" : ""));
  return S;
}

struct GridHistory : GridFixture {
  TempDir Dir;

  GridHistory() {
    Grid.SetImageSize(300, 200);
    // A full horizontal line at row 100 and a full vertical one at column
    // 150: four boxes.
    Grid.AddLine(Grid.FullLine(lkHorizontal, {10, 100}));
    Grid.AddLine(Grid.FullLine(lkVertical, {150, 10}));
    Grid.KeepHistory(true);
  }
};

TEST_F(GridHistory, EveryKindOfEditIsOneStepUndoneAndRedone) {
  struct Case {
    const char* Name;
    bool Locked;
    std::function<void(TGrid&, const TempDir&)> Setup;
    std::function<void(TGrid&, const TempDir&)> Edit;
  };
  auto None = [](TGrid&, const TempDir&) {};
  const Case Cases[] = {
      {"draw a line", false, None,
       [](TGrid& G, const TempDir&) {
         G.AddLine(G.PartialLine(lkHorizontal, {200, 40}));
       }},
      {"move a line", false, None,
       [](TGrid& G, const TempDir&) {
         G.DragLine(0, {20, 130}, false);
       }},
      {"stretch a partial line", false,
       [](TGrid& G, const TempDir&) {
         G.AddLine(G.FullLine(lkVertical, {250, 10}));
         G.AddLine(G.PartialLine(lkHorizontal, {200, 50}));
       },
       [](TGrid& G, const TempDir&) {
         G.DragLine(3, {100, 60}, true);
       }},
      {"delete a line", false, None,
       [](TGrid& G, const TempDir&) { G.DeleteLine(1); }},
      {"clear the grid", false, None,
       [](TGrid& G, const TempDir&) { G.ClearGrid(); }},
      {"clear the locked grid", true,
       [](TGrid& G, const TempDir&) { G.RenameBox(2, "kept"); },
       [](TGrid& G, const TempDir&) { G.ClearGrid(); }},
      {"load a grid file", true,
       [](TGrid& G, const TempDir& D) {
         TGrid Other;
         Other.SetImageSize(300, 200);
         Other.AddLine(Other.FullLine(lkHorizontal, {0, 30}));
         Other.SaveGridFile(D.File("other.grd"));
         G.Box(1).Selected = true;
       },
       [](TGrid& G, const TempDir& D) { G.LoadGridFile(D.File("other.grd")); }},
      {"recall a bank", false,
       [](TGrid& G, const TempDir&) {
         G.StoreBank(4);
         G.DeleteLine(0);
       },
       [](TGrid& G, const TempDir&) { G.RecallBank(4); }},
      {"rename a box", true, None,
       [](TGrid& G, const TempDir&) { G.RenameBox(3, "logo"); }},
      {"select boxes in one gesture", true, None,
       [](TGrid& G, const TempDir&) {
         G.BeginEdit();
         G.Box(0).Selected = true;
         G.Box(2).Selected = true;
         G.EndEdit();
       }},
      {"clear the selection", true,
       [](TGrid& G, const TempDir&) { G.Box(1).Selected = true; },
       [](TGrid& G, const TempDir&) { G.ClearSelection(); }},
      {"nudge a line", false, None,
       [](TGrid& G, const TempDir&) { G.NudgeLine(1, -10, 0); }},
      {"type a line's position", false, None,
       [](TGrid& G, const TempDir&) { G.MoveLineTo(0, 42); }},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TGrid G;
    G.SetImageSize(300, 200);
    G.AddLine(G.FullLine(lkHorizontal, {10, 100}));
    G.AddLine(G.FullLine(lkVertical, {150, 10}));
    G.SetLockGrid(C.Locked);
    C.Setup(G, Dir);
    // Only the edit under test is a step.
    G.KeepHistory(true);
    const TSeen Before = Seen(G);
    C.Edit(G, Dir);
    const TSeen After = Seen(G);
    ASSERT_NE(Before, After);
    ASSERT_TRUE(G.Undo());
    EXPECT_EQ(Seen(G), Before);
    EXPECT_FALSE(G.CanUndo());
    ASSERT_TRUE(G.Redo());
    EXPECT_EQ(Seen(G), After);
    EXPECT_FALSE(G.CanRedo());
    EXPECT_FALSE(G.Redo());
  }
}

TEST_F(GridHistory, AGestureIsOneStepAndAnEditThatChangesNothingNone) {
  const TSeen Start = Seen(Grid);
  Grid.BeginEdit();
  Grid.AddLine(Grid.FullLine(lkHorizontal, {5, 20}));
  for (int32_t Y = 21; Y < 60; ++Y) Grid.DragLine(2, {5, Y}, false);
  Grid.EndEdit();
  EXPECT_EQ(Grid.Line(2).Y, 59);
  // A drag that ends where it began, and a press that draws nothing.
  Grid.BeginEdit();
  Grid.DragLine(2, {5, 70}, false);
  Grid.DragLine(2, {5, 59}, false);
  Grid.EndEdit();
  Grid.ClearSelection();
  ASSERT_TRUE(Grid.Undo());
  EXPECT_EQ(Seen(Grid), Start);
  EXPECT_FALSE(Grid.CanUndo());
  // No undo while a gesture is open.
  Grid.BeginEdit();
  EXPECT_FALSE(Grid.Redo());
  Grid.EndEdit();
}

TEST_F(GridHistory, TwoHundredStepsAndANewEditDropsTheRedoSteps) {
  std::vector<TSeen> States{Seen(Grid)};
  for (int32_t I = 0; I < 300; ++I) {
    Grid.AddLine(Grid.FullLine(I % 2 ? lkHorizontal : lkVertical,
                               {I / 2 + 1, I / 2 + 1}));
    States.push_back(Seen(Grid));
  }
  // The last 256 steps are kept: more than 200.
  for (size_t N = 1; N <= TGridHistory::kDepth; ++N) {
    ASSERT_TRUE(Grid.Undo()) << N;
    ASSERT_EQ(Seen(Grid), States[States.size() - 1 - N]) << N;
  }
  EXPECT_FALSE(Grid.Undo());
  ASSERT_TRUE(Grid.Redo());
  ASSERT_TRUE(Grid.Redo());
  EXPECT_TRUE(Grid.CanRedo());
  Grid.DeleteLine(0);
  EXPECT_FALSE(Grid.CanRedo());
  ASSERT_TRUE(Grid.Undo());
  EXPECT_EQ(Seen(Grid), States[300 - TGridHistory::kDepth + 2]);
}

TEST_F(GridHistory, UndoLocksOrUnlocksAsTheStepNeedsAndLockingIsNoStep) {
  Grid.AddLine(Grid.FullLine(lkHorizontal, {0, 50}));
  const TSeen Drawn = Seen(Grid);
  Grid.SetLockGrid(true);
  Grid.RenameBox(1, "logo");
  Grid.SetLockGrid(false);

  // The rename needs the grid locked: undoing it locks it, with the name
  // taken back.
  ASSERT_TRUE(Grid.Undo());
  ASSERT_TRUE(Grid.LockGrid());
  EXPECT_EQ(Grid.Box(1).Name, "Box0001");
  EXPECT_FALSE(Grid.Box(1).UserNamed);
  // The line was drawn unlocked: undoing it unlocks the grid.
  ASSERT_TRUE(Grid.Undo());
  EXPECT_FALSE(Grid.LockGrid());
  EXPECT_EQ(Grid.LineCount(), 2);
  EXPECT_FALSE(Grid.CanUndo());

  ASSERT_TRUE(Grid.Redo());
  EXPECT_EQ(Seen(Grid), Drawn);
  Grid.SetLockGrid(true);
  Grid.SetLockGrid(false);
  // Locking and unlocking kept the redo step.
  ASSERT_TRUE(Grid.Redo());
  ASSERT_TRUE(Grid.LockGrid());
  EXPECT_EQ(Grid.Box(1).Name, "logo");
  EXPECT_TRUE(Grid.Box(1).UserNamed);
}

TEST_F(GridHistory, AGridKeepsNoHistoryUntilAsked) {
  TGrid G;
  G.SetImageSize(10, 10);
  G.AddLine(G.FullLine(lkHorizontal, {0, 5}));
  EXPECT_FALSE(G.CanUndo());
  EXPECT_FALSE(G.Undo());
  EXPECT_EQ(G.LineCount(), 1);
}

// A vertical line resting on the horizontal line at row 100 from below
// (Ctrl + right press under it), and a horizontal one resting on that
// vertical line from the right.
struct Nudging : GridHistory {
  Nudging() {
    Grid.AddLine(Grid.PartialLine(lkVertical, {60, 150}));     // 2: 100..200
    Grid.AddLine(Grid.PartialLine(lkHorizontal, {100, 170}));  // 3: 60..150
    Grid.KeepHistory(true);
  }
};

TEST_F(Nudging, LinesMoveAsADragMovesThemWithinThePicture) {
  ASSERT_EQ(Grid.Line(2).StartLine, 0);
  ASSERT_EQ(Grid.Line(3).StartLine, 2);
  struct Case {
    const char* Name;
    int32_t Line, DX, DY;
    int32_t Position;  // of the line afterwards
    int32_t Follower, FollowerStart, FollowerEnd;
  };
  const Case Cases[] = {
      // The horizontal line moves by rows; the vertical line resting on it
      // follows with its start.
      {"one down", 0, 0, 1, 101, 2, 101, 200},
      {"ten up", 0, 0, -10, 90, 2, 90, 200},
      // Sideways keys do not move a horizontal line.
      {"sideways", 0, 5, 0, 100, 2, 100, 200},
      // The vertical line drags the start of the line resting on it.
      {"ten left", 2, -10, 0, 50, 3, 50, 150},
      // Past the line's own end the ends of a follower are exchanged.
      {"right past the end", 2, 100, 0, 160, 3, 150, 160},
      // The picture's edge stops the move.
      {"down past the edge", 0, 0, 1000, 200, 2, 200, 200},
      {"left past the edge", 1, -1000, 0, 0, 3, 0, 60},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TSeen Before = Seen(Grid);
    Grid.NudgeLine(C.Line, C.DX, C.DY);
    EXPECT_EQ(LinePosition(Grid.Line(C.Line)), C.Position);
    EXPECT_EQ(Grid.Line(C.Follower).Start, C.FollowerStart);
    EXPECT_EQ(Grid.Line(C.Follower).End, C.FollowerEnd);
    if (Seen(Grid) != Before) {
      ASSERT_TRUE(Grid.Undo());
      EXPECT_EQ(Seen(Grid), Before);
    } else {
      EXPECT_FALSE(Grid.CanUndo());
    }
  }
}

TEST_F(Nudging, ALooseEndSnapsAndATypedPositionIsOneStep) {
  // Line 3 rests on line 2 at its start and on line 1 (column 150) at its
  // end. Moved above row 100, past the end of line 2, its start is loose
  // and snaps to the picture's edge.
  Grid.MoveLineTo(3, 80);
  EXPECT_EQ(Grid.Line(3).Y, 80);
  EXPECT_EQ(Grid.Line(3).Start, 0);
  EXPECT_EQ(Grid.Line(3).StartLine, -1);
  EXPECT_EQ(Grid.Line(3).End, 150);
  ASSERT_TRUE(Grid.Undo());
  EXPECT_EQ(Grid.Line(3).Y, 170);
  EXPECT_EQ(Grid.Line(3).Start, 60);
  EXPECT_FALSE(Grid.CanUndo());
  // A line moved onto an identical one becomes one with it.
  Grid.AddLine(Grid.FullLine(lkHorizontal, {0, 20}));
  Grid.MoveLineTo(4, 100);
  EXPECT_EQ(Grid.LineCount(), 4);
}

}  // namespace
}  // namespace kerfa::test
