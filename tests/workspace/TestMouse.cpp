#include "WorkspaceFixture.h"

namespace kerfa::test {
namespace {

// The workspace at the form's corner, a 200 x 100 white picture at 100 %,
// driven by the form's mouse input.
struct Mouse : WorkspaceFixture {
  Mouse() {
    Box.SetBounds(0, 0, 50, 50);
    Load(Plain(200, 100, clWhite));
    Form.ProcessPaint();
  }
  void Move(int X, int Y, uint32_t Keys = 0) { Form.MouseMove(X, Y, Keys); }
  void Release(TMouseButton B, int X, int Y, uint32_t Keys = 0) {
    Form.MouseUp(B, X, Y, Keys);
  }
};

TEST_F(Mouse, LeftAndRightPressesDrawFullLinesThatFollowThePointer) {
  Press(TMouseButton::mbLeft, 50, 30);
  Move(60, 40, MK_LBUTTON);
  Release(TMouseButton::mbLeft, 60, 40);
  ASSERT_EQ(Box.LineCount(), 1);
  EXPECT_EQ(Box.Line(0).Kind, lkHorizontal);
  EXPECT_EQ(Box.Line(0).Y, 40);
  EXPECT_EQ(Box.Line(0).Start, 0);
  EXPECT_EQ(Box.Line(0).End, 200);

  // A right press on that line draws a new vertical line.
  Press(TMouseButton::mbRight, 80, 40);
  Release(TMouseButton::mbRight, 80, 40);
  ASSERT_EQ(Box.LineCount(), 2);
  EXPECT_EQ(Box.Line(1).Kind, lkVertical);
  EXPECT_EQ(Box.Line(1).X, 80);
  EXPECT_EQ(Box.Line(1).End, 100);
  EXPECT_TRUE(ScreenMatchesTables());
}

TEST_F(Mouse, HoverBandIsTwoImagePixelsAndGrowsWithZoom) {
  Box.AddLine(Horizontal(40, 0, 200));
  const struct {
    int32_t Zoom, ClientY;
    bool Hit;
  } Cases[] = {{100, 42, true},  {100, 43, false}, {100, 38, true},
               {100, 37, false}, {200, 85, true},  {200, 86, false},
               {200, 75, true},  {200, 74, false}};
  for (const auto& C : Cases) {
    Box.SetZoom(C.Zoom);
    Move(10, C.ClientY);
    EXPECT_EQ(Box.OverLine(), C.Hit) << C.Zoom << " " << C.ClientY;
    EXPECT_EQ(Box.Cursor(), C.Hit ? crVSplit : crDefault);
  }
}

TEST_F(Mouse, AltPressDeletesTheLineThenTheNextPressDraws) {
  Box.AddLine(Horizontal(40, 0, 200));
  Box.AddLine(Vertical(100, 0, 100));
  Form.ProcessPaint();
  Move(50, 41);
  Host.KeysDown[VK_MENU] = true;
  Move(50, 40);
  EXPECT_EQ(Box.Cursor(), crKerfaHLineDelete);
  Form.MouseDown(TMouseButton::mbLeft, 50, 40, MK_LBUTTON);
  Release(TMouseButton::mbLeft, 50, 40);
  ASSERT_EQ(Box.LineCount(), 1);
  EXPECT_EQ(Box.Line(0).Kind, lkVertical);
  EXPECT_EQ(Box.Cursor(), crDefault);
  EXPECT_TRUE(ScreenMatchesTables());
  // Same place, no move: a new horizontal line, not another deletion.
  Form.MouseDown(TMouseButton::mbLeft, 50, 40, MK_LBUTTON);
  Release(TMouseButton::mbLeft, 50, 40);
  EXPECT_EQ(Box.LineCount(), 2);
  EXPECT_EQ(Box.Line(1).Kind, lkHorizontal);
}

TEST_F(Mouse, DeletingRenumbersReferencesOfEveryLine) {
  Box.AddLine(Horizontal(50, 0, 200));   // 0
  Box.AddLine(Vertical(150, 0, 100));    // 1, to be deleted
  Box.AddLine(Vertical(60, 0, 100));     // 2
  TGridLine Partial = Horizontal(20, 60, 150);
  Partial.StartLine = 2;
  Partial.EndLine = 1;
  Box.AddLine(Partial);                  // 3 rests on 2 and 1
  Form.ProcessPaint();
  Host.KeysDown[VK_MENU] = true;
  Move(150, 80);
  ASSERT_EQ(Box.EditLine(), 1);
  Form.MouseDown(TMouseButton::mbLeft, 150, 80, MK_LBUTTON);
  ASSERT_EQ(Box.LineCount(), 3);
  // The partial line (now 2) still rests on the vertical at 60 (now 1);
  // its other end lost its line and snapped on to the image edge.
  EXPECT_EQ(Box.Line(2).StartLine, 1);
  EXPECT_EQ(Box.Line(2).Start, 60);
  EXPECT_EQ(Box.Line(2).End, 200);
  EXPECT_EQ(Box.Line(2).EndLine, -1);
  EXPECT_TRUE(ScreenMatchesTables());
}

TEST_F(Mouse, CtrlPressDrawsAPartialLineBetweenCrossingLines) {
  Box.AddLine(Vertical(60, 0, 100));
  Box.AddLine(Vertical(140, 0, 100));
  Box.AddLine(Vertical(100, 0, 30));  // ends above row 50: no bound
  Press(TMouseButton::mbLeft, 90, 50, MK_CONTROL);
  Release(TMouseButton::mbLeft, 90, 50);
  const TGridLine& L = Box.Line(3);
  EXPECT_EQ(L.Start, 60);
  EXPECT_EQ(L.StartLine, 0);
  EXPECT_EQ(L.End, 140);
  EXPECT_EQ(L.EndLine, 1);
  EXPECT_EQ(L.DrawnStart, 60);
  EXPECT_EQ(L.DrawnEnd, 140);

  // In a row no vertical crosses: the full width, bounds -1.
  Box.ClearGrid();
  Press(TMouseButton::mbLeft, 90, 50, MK_CONTROL);
  EXPECT_EQ(Box.Line(0).Start, 0);
  EXPECT_EQ(Box.Line(0).End, 200);
  EXPECT_EQ(Box.Line(0).StartLine, -1);
  EXPECT_EQ(Box.Line(0).EndLine, -1);
  EXPECT_EQ(Box.Line(0).DrawnEnd, 200);
}

TEST_F(Mouse, CtrlDragStretchesToTheEdgeWhereNoLineBounds) {
  Box.AddLine(Vertical(60, 0, 100));
  Box.AddLine(Vertical(140, 0, 100));
  Form.ProcessPaint();
  Press(TMouseButton::mbLeft, 90, 50, MK_CONTROL);  // partial 60 .. 140
  Move(170, 50, MK_LBUTTON | MK_CONTROL);           // past the right line
  const TGridLine& L = Box.Line(2);
  EXPECT_EQ(L.End, 200);
  EXPECT_EQ(L.EndLine, -1);
  EXPECT_EQ(L.Start, 60);  // still at least the gap it was drawn in
  Release(TMouseButton::mbLeft, 170, 50);
  EXPECT_TRUE(ScreenMatchesTables());
}

TEST_F(Mouse, AttachedEndsFollowADraggedLineAndSwap) {
  Box.AddLine(Horizontal(50, 0, 200));  // 0
  Box.AddLine(Horizontal(90, 0, 200));  // 1
  TGridLine Down = Vertical(100, 50, 90);
  Down.StartLine = 0;
  Down.EndLine = 1;
  Box.AddLine(Down);  // 2 hangs from line 0 down to line 1
  Form.ProcessPaint();
  Move(20, 50);
  ASSERT_TRUE(Box.OverLine());
  Form.MouseDown(TMouseButton::mbLeft, 20, 50, MK_LBUTTON);
  Move(20, 70, MK_LBUTTON);
  EXPECT_EQ(Box.Line(2).Start, 70);
  EXPECT_EQ(Box.Line(2).End, 90);
  EXPECT_TRUE(ScreenMatchesTables());
  // Dragged below the other end: the two ends are exchanged.
  Move(20, 95, MK_LBUTTON);
  Release(TMouseButton::mbLeft, 20, 95);
  EXPECT_EQ(Box.Line(2).Start, 90);
  EXPECT_EQ(Box.Line(2).End, 95);
  EXPECT_TRUE(ScreenMatchesTables());
}

TEST_F(Mouse, LeavingAndReturningWithoutTheButtonDiscardsTheDrawnLine) {
  Box.SetBounds(0, 0, 200, 100);
  Press(TMouseButton::mbLeft, 50, 30);
  Move(50, 60, MK_LBUTTON);
  Move(500, 60, MK_LBUTTON);               // outside: leave
  Release(TMouseButton::mbLeft, 500, 60);  // reaches nobody
  Move(50, 60);                            // back, no button
  EXPECT_EQ(Box.LineCount(), 0);
  EXPECT_FALSE(Box.Gesture());
  EXPECT_TRUE(ScreenMatchesTables());
}

// Two identical lines drawn with the inverting pen would cancel out on the
// screen and make every box twice; the one dragged onto the other goes.
TEST_F(Mouse, ALineDrawnOntoAnIdenticalOneBecomesOneWithIt) {
  Box.SetBounds(0, 0, 200, 100);
  Press(TMouseButton::mbLeft, 50, 30);
  Release(TMouseButton::mbLeft, 50, 30);
  Press(TMouseButton::mbLeft, 50, 60);
  Move(50, 30, MK_LBUTTON);
  EXPECT_EQ(Box.LineCount(), 2);  // while dragged, both are there
  Release(TMouseButton::mbLeft, 50, 30);
  ASSERT_EQ(Box.LineCount(), 1);
  EXPECT_EQ(Box.Line(0).Y, 30);
  EXPECT_TRUE(ScreenMatchesTables());
  EXPECT_NE(Form.Framebuffer().Pixel(Box.Left() + 10, Box.Top() + 30), clWhite);
}

TEST_F(Mouse, PressesAreRefusedWhenTheLineTableIsFull) {
  for (int32_t I = 0; I < TKerfaBox::kMaxLines; ++I)
    Box.AddLine(Vertical(150, 0, 100));
  Press(TMouseButton::mbLeft, 20, 20);
  Press(TMouseButton::mbRight, 20, 20);
  EXPECT_EQ(Box.LineCount(), TKerfaBox::kMaxLines);
  EXPECT_FALSE(Box.Gesture());
}

struct LockedMouse : Mouse {
  LockedMouse() {
    Box.SetBounds(0, 0, 200, 100);
    Box.AddLine(Vertical(100, 0, 100));
    Box.SetLockGrid(true);
    Form.ProcessPaint();
  }
};

TEST_F(LockedMouse, PressTogglesTheEarlierBoxAndPaintSelectSpreadsIt) {
  Press(TMouseButton::mbLeft, 100, 50);  // on the shared edge
  EXPECT_TRUE(Box.Box(0).Selected);
  EXPECT_FALSE(Box.Box(1).Selected);
  Move(150, 50, MK_LBUTTON);
  EXPECT_TRUE(Box.Box(1).Selected);
  Release(TMouseButton::mbLeft, 150, 50);
  EXPECT_TRUE(ScreenMatchesTables());
  Press(TMouseButton::mbLeft, 150, 50);
  EXPECT_FALSE(Box.Box(1).Selected);
  Release(TMouseButton::mbLeft, 150, 50);
  EXPECT_TRUE(ScreenMatchesTables());
}

TEST_F(LockedMouse, CtrlPressWritesTheBoxAndDragsBeyondTwoPixels) {
  TempDir Dir;
  Host.TempFolder = Dir.Path() + "/";
  Box.DropExt = ".bmp";
  RecordingDragSource Source;
  Box.DragSource = &Source;
  Press(TMouseButton::mbLeft, 150, 50, MK_CONTROL);
  ASSERT_EQ(Box.DragFiles().size(), 1u);
  EXPECT_EQ(Box.DragFiles()[0], Dir.File("Box0001.bmp"));
  EXPECT_TRUE(FileExists(Dir.File("Box0001.bmp")));
  EXPECT_FALSE(Box.Box(1).Selected);
  Move(152, 50, MK_LBUTTON | MK_CONTROL);  // 2 pixels: no drag
  EXPECT_TRUE(Source.Drags.empty());
  Move(153, 50, MK_LBUTTON | MK_CONTROL);  // 3: the drag starts
  ASSERT_EQ(Source.Drags.size(), 1u);
  EXPECT_EQ(Source.Drags[0], Box.DragFiles());
  EXPECT_FALSE(Box.DragPending());
  EXPECT_FALSE(Box.Gesture());
}

TEST_F(LockedMouse, PopupHidesTheBoxItemOverNoBox) {
  Host.PopupAnswers = {5};  // "Clear selected box"
  Box.Box(0).Selected = true;
  Press(TMouseButton::mbRight, 30, 30);
  ASSERT_EQ(Host.PopupMenus.size(), 1u);
  EXPECT_TRUE(Host.PopupMenus[0][2].Visible);
  EXPECT_EQ(Host.PopupMenus[0][2].Caption, "Cut &box Box0000 ...");
  EXPECT_FALSE(Box.Box(0).Selected);
  // Beyond the picture, in a control made wider than it: no box.
  Box.SetAutoSize(false);
  Box.SetBounds(0, 0, 300, 100);
  Press(TMouseButton::mbRight, 250, 30);
  ASSERT_EQ(Host.PopupMenus.size(), 2u);
  EXPECT_FALSE(Host.PopupMenus[1][2].Visible);
  EXPECT_EQ(Box.BoxMenuTag(), -1);
}

struct RecordingPanel : IKerfaInfoPanel {
  bool Up = false;
  int Positions = 0;
  std::string LastName;
  bool IsPanelUp() const override { return Up; }
  void ShowPosition(int32_t, int32_t) override { ++Positions; }
  void ShowBoxInfo(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                   const std::string& Name) override {
    LastName = Name;
  }
};

struct RecordingEdit : IKerfaEdit {
  std::string Value;
  int32_t TagValue = -1;
  bool Shown = false;
  bool Focused = false;
  std::string Text() const override { return Value; }
  void SetText(const std::string& V) override { Value = V; }
  int32_t Tag() const override { return TagValue; }
  void SetTag(int32_t V) override { TagValue = V; }
  bool Visible() const override { return Shown; }
  void SetVisible(bool V) override { Shown = V; }
  void SetFocus() override { Focused = true; }
};

TEST_F(LockedMouse, NameEditorAndInfoPanelFollowThePointerUnlessRolledUp) {
  RecordingPanel Panel;
  RecordingEdit Editor;
  Box.SetKerfaInfoPanel(&Panel);
  Box.Edit = &Editor;
  Move(150, 50);
  EXPECT_EQ(Editor.Value, "Box0001");  // hidden editor follows the box
  EXPECT_EQ(Panel.LastName, "Box0001");
  EXPECT_EQ(Panel.Positions, 1);

  Panel.Up = true;
  Move(30, 50);
  EXPECT_EQ(Panel.Positions, 1);
  EXPECT_EQ(Panel.LastName, "Box0001");
  Press(TMouseButton::mbRight, 30, 50, MK_CONTROL);
  EXPECT_FALSE(Editor.Shown);  // rolled-up panel: no editor

  Panel.Up = false;
  Box.RenameBox(0, "logo");
  Press(TMouseButton::mbRight, 30, 50, MK_CONTROL);
  EXPECT_TRUE(Editor.Shown);
  EXPECT_TRUE(Editor.Focused);
  EXPECT_EQ(Editor.TagValue, 0);
  EXPECT_EQ(Editor.Value, "logo");
  EXPECT_TRUE(Host.PopupMenus.empty());  // Ctrl + right opens no menu
  // While shown, moving over another box leaves its text alone.
  Move(150, 50);
  EXPECT_EQ(Editor.Value, "logo");
}

struct Panning : Mouse {
  Panning() {
    Box.SetMaxWidth(100);
    Box.SetMaxHeight(50);
    Load(Plain(300, 200, clWhite));
    Box.SetMaxWidth(100);
    Box.SetMaxHeight(50);
    Form.ProcessPaint();
  }
};

TEST_F(Panning, ViewFollowsThePointerStopsAtTheEdgeAndReanchors) {
  ASSERT_EQ(Box.Width(), 100);
  Press(TMouseButton::mbMiddle, 50, 20);
  EXPECT_EQ(Box.Cursor(), crHandPoint);
  Move(30, 10, MK_MBUTTON);
  EXPECT_EQ(Box.StartLeft(), 20);
  EXPECT_EQ(Box.StartTop(), 10);
  Release(TMouseButton::mbMiddle, 30, 10);
  // A picture 50 pixels wider than the control.
  Load(Plain(150, 50, clWhite));
  Box.SetMaxWidth(100);
  Box.SetMaxHeight(50);
  Form.ProcessPaint();
  Press(TMouseButton::mbMiddle, 90, 20);
  Move(10, 20, MK_MBUTTON);  // 80 pixels: past the limit of 50
  EXPECT_EQ(Box.StartLeft(), 50);
  // Turning back moves the view at once: no dead zone.
  Move(20, 20, MK_MBUTTON);
  EXPECT_EQ(Box.StartLeft(), 40);
  Release(TMouseButton::mbMiddle, 20, 20);
  EXPECT_FALSE(Box.Panning());
  EXPECT_TRUE(ScreenMatchesTables());
}

TEST_F(Panning, TimerCarriesThePanOutsideAndEndsWhenTheButtonIsUp) {
  Press(TMouseButton::mbLeft, 50, 20, MK_SHIFT);
  ASSERT_TRUE(Box.Panning());
  Host.CursorPos = {1000, 1000};
  Form.MouseLeave();
  Host.KeysDown[VK_LBUTTON] = true;
  Host.KeysDown[VK_SHIFT] = true;
  Host.CursorPos = {990, 995};
  Host.Advance(2);
  EXPECT_EQ(Box.StartLeft(), 10);
  EXPECT_EQ(Box.StartTop(), 5);
  Host.KeysDown[VK_LBUTTON] = false;
  Host.Advance(2);
  EXPECT_FALSE(Box.Panning());
  EXPECT_TRUE(ScreenMatchesTables());
}

}  // namespace
}  // namespace kerfa::test
