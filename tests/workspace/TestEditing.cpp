// The workspace's additions to the mouse: a gesture is one step of undo,
// the arrow keys move the line under the pointer (else the line last drawn),
// a double click on a line asks for its position, several selected boxes
// leave in one drag, and a selected box shows an outline over its tint.
#include "WorkspaceFixture.h"

namespace kerfa::test {
namespace {

struct PositionPanel : IKerfaInfoPanel {
  int32_t X = -1, Y = -1;
  bool IsPanelUp() const override { return false; }
  void ShowPosition(int32_t PX, int32_t PY) override {
    X = PX;
    Y = PY;
  }
  void ShowBoxInfo(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                   const std::string&) override {}
};

// A 200 x 100 white picture at 100 % at the form's corner.
struct Editing : WorkspaceFixture {
  Editing() {
    Box.SetBounds(0, 0, 50, 50);
    Load(Plain(200, 100, clWhite));
    Form.ProcessPaint();
  }
  void Click(TMouseButton B, int X, int Y, uint32_t Keys = 0) {
    Press(B, X, Y, Keys);
    Form.MouseUp(B, X, Y, Keys);
  }
};

TEST_F(Editing, AGestureIsOneStepAndUndoRedrawsTheView) {
  // Drawn at row 30 and dragged down to 60 in many moves.
  Form.MouseMove(40, 30, 0);
  Form.MouseDown(TMouseButton::mbLeft, 40, 30, MK_LBUTTON);
  for (int Y = 31; Y <= 60; ++Y) Form.MouseMove(40, Y, MK_LBUTTON);
  Form.MouseUp(TMouseButton::mbLeft, 40, 60, 0);
  Form.ProcessPaint();
  ASSERT_EQ(Box.LineCount(), 1);
  const Bitmap Drawn = Form.Framebuffer();
  // Dragged again: a second step.
  Form.MouseMove(40, 60, 0);
  Form.MouseDown(TMouseButton::mbLeft, 40, 60, MK_LBUTTON);
  Form.MouseMove(40, 80, MK_LBUTTON);
  Form.MouseUp(TMouseButton::mbLeft, 40, 80, 0);
  EXPECT_EQ(Box.Line(0).Y, 80);

  ASSERT_TRUE(Box.Undo());
  EXPECT_EQ(Box.Line(0).Y, 60);
  Form.ProcessPaint();
  EXPECT_EQ(Form.Framebuffer(), Drawn);
  ASSERT_TRUE(Box.Undo());
  EXPECT_EQ(Box.LineCount(), 0);
  EXPECT_FALSE(Box.Undo());
  ASSERT_TRUE(Box.Redo());
  Form.ProcessPaint();
  EXPECT_EQ(Form.Framebuffer(), Drawn);
  // Over the place where a line was undone a press draws, it drags nothing.
  ASSERT_TRUE(Box.Undo());
  Form.MouseDown(TMouseButton::mbLeft, 40, 60, MK_LBUTTON);
  Form.MouseUp(TMouseButton::mbLeft, 40, 60, 0);
  EXPECT_EQ(Box.LineCount(), 1);
}

TEST_F(Editing, ArrowsMoveTheLineUnderThePointerElseTheLastDrawn) {
  PositionPanel Panel;
  Box.SetKerfaInfoPanel(&Panel);
  Click(TMouseButton::mbLeft, 40, 30);    // line 0, row 30
  Click(TMouseButton::mbRight, 120, 60);  // line 1, column 120
  // The pointer rests on the vertical line: it moves.
  Box.NudgeLine(-1, 0);
  EXPECT_EQ(Box.Line(1).X, 119);
  EXPECT_EQ(Panel.X, 119);
  // Away from every line, the line last drawn or dragged moves.
  Form.MouseMove(80, 80, 0);
  Box.NudgeLine(0, 10);
  EXPECT_EQ(Box.Line(1).X, 119);
  Form.MouseMove(40, 30, 0);
  Form.MouseDown(TMouseButton::mbLeft, 40, 30, MK_LBUTTON);
  Form.MouseUp(TMouseButton::mbLeft, 40, 30, 0);
  Form.MouseMove(80, 80, 0);
  Box.NudgeLine(0, 10);
  EXPECT_EQ(Box.Line(0).Y, 40);
  EXPECT_EQ(Panel.Y, 40);
  EXPECT_TRUE(ScreenMatchesTables());
  // Each key is a step.
  ASSERT_TRUE(Box.Undo());
  EXPECT_EQ(Box.Line(0).Y, 30);
  // Locked, the keys move nothing.
  Box.SetLockGrid(true);
  Box.NudgeLine(0, 10);
  EXPECT_EQ(Box.Line(0).Y, 30);
}

TEST_F(Editing, ADoubleClickOnALineAsksForItsPosition) {
  Box.AddLine(Horizontal(40, 0, 200));
  Form.ProcessPaint();
  std::vector<int32_t> Asked;
  Box.OnLineDblClick = [&](TKerfaBox*, int32_t Line, int32_t, int32_t) {
    Asked.push_back(Line);
  };
  Form.MouseMove(30, 41, 0);
  Form.MouseDown(TMouseButton::mbLeft, 30, 41, MK_LBUTTON, true);
  Form.MouseUp(TMouseButton::mbLeft, 30, 41, 0);
  Form.MouseDown(TMouseButton::mbLeft, 30, 70, MK_LBUTTON, true);  // no line
  EXPECT_EQ(Asked, std::vector<int32_t>{0});
  EXPECT_EQ(Box.LineCount(), 1);
  Box.MoveLineTo(0, 55);
  EXPECT_EQ(Box.Line(0).Y, 55);
  EXPECT_TRUE(ScreenMatchesTables());
}

TEST_F(Editing, CtrlDragFromASelectedBoxTakesEverySelectedBox) {
  TempDir Dir;
  Host.TempFolder = Dir.Path() + "/";
  Box.DropExt = ".bmp";
  RecordingDragSource Source;
  Box.DragSource = &Source;
  Box.AddLine(Vertical(50, 0, 100));
  Box.AddLine(Vertical(100, 0, 100));
  Box.AddLine(Vertical(150, 0, 100));
  Box.SetLockGrid(true);
  Click(TMouseButton::mbLeft, 25, 50);
  Click(TMouseButton::mbLeft, 125, 50);
  Click(TMouseButton::mbLeft, 175, 50);
  // From a selected box: the three selected ones, one file each.
  Form.MouseMove(125, 50, MK_CONTROL);
  Form.MouseDown(TMouseButton::mbLeft, 125, 50, MK_LBUTTON | MK_CONTROL);
  Form.MouseMove(130, 50, MK_LBUTTON | MK_CONTROL);
  Form.MouseUp(TMouseButton::mbLeft, 130, 50, 0);
  ASSERT_EQ(Source.Drags.size(), 1u);
  EXPECT_EQ(Source.Drags[0],
            (std::vector<std::string>{Dir.File("Box0000.bmp"),
                                      Dir.File("Box0002.bmp"),
                                      Dir.File("Box0003.bmp")}));
  for (const std::string& F : Source.Drags[0]) EXPECT_TRUE(FileExists(F));
  // From an unselected box: that box alone.
  Form.MouseMove(75, 50, MK_CONTROL);
  Form.MouseDown(TMouseButton::mbLeft, 75, 50, MK_LBUTTON | MK_CONTROL);
  Form.MouseMove(80, 50, MK_LBUTTON | MK_CONTROL);
  ASSERT_EQ(Source.Drags.size(), 2u);
  EXPECT_EQ(Source.Drags[1], std::vector<std::string>{Dir.File("Box0001.bmp")});
}

TEST_F(Editing, ASelectedBoxHasADashedOutlineInsideItsTint) {
  Box.AddLine(Vertical(100, 0, 100));
  Box.SetLockGrid(true);
  Click(TMouseButton::mbLeft, 150, 50);
  const Bitmap& F = Form.Framebuffer();
  // The tint of filter colour 2 (red 250) inside, over white.
  EXPECT_EQ(F.Pixel(150, 50), RGB(250, 255, 255));
  // One pixel in from the box's top edge: black and white dashes of four.
  EXPECT_EQ(F.Pixel(103, 1), clBlack);             // (103 + 1) / 4 even
  EXPECT_EQ(F.Pixel(108, 1), clWhite);             // 109 / 4 odd
  EXPECT_EQ(F.Pixel(198, 40), clWhite);            // right side: 238 / 4 = 59
  EXPECT_EQ(F.Pixel(150, 0), RGB(250, 255, 255));  // the edge itself: tint
  // Unselected again, the box shows the picture.
  Click(TMouseButton::mbLeft, 150, 50);
  EXPECT_EQ(Form.Framebuffer().Pixel(103, 1), clWhite);
  EXPECT_EQ(Form.Framebuffer().Pixel(104, 1), clWhite);
}

}  // namespace
}  // namespace kerfa::test
