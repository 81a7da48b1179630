/*
 * Drives two skinned buttons on a form, each with a red and blue two-glyph strip and wired to the
 * workspace, and reads the shown glyph back from the framebuffer. A click runs the workspace
 * action set for that mouse button; a check button flips its Checked state, shows it by glyph and
 * takes the action set for its current state. Tests count click and mouse-up events and check the
 * workspace's grid lock, lines and banks afterwards.
 */
#include <gtest/gtest.h>

#include "ControlsFixture.h"
#include "controls/KerfaButton.h"

namespace kerfa {
namespace {

using namespace test;

struct Buttons : ControlsFixture {
  TKerfaButton A{&Form};
  TKerfaButton B{&Form};
  int32_t Clicks = 0;
  std::vector<TPoint> ClickAt;
  int32_t Ups = 0;

  Buttons() {
    // The workspace is placed at (300, 100), clear of the buttons at x 10 and 100 on row 0.
    Box.SetBounds(300, 100, 100, 100);
    for (TKerfaButton* Button : {&A, &B}) {
      Button->SetGlyphCount(2);
      // A glyph count of 2 splits the 40-pixel strip into two 20 x 10 glyphs: red first, blue
      // second.
      Button->SetPicture(Strip(20, 10, {kRed, kBlue}));
      Button->KerfaBox = &Box;
      Button->OnClick = [this](TGraphicControl*, int32_t X, int32_t Y,
                               int32_t X1, int32_t Y1) {
        ++Clicks;
        ClickAt = {{X, Y}, {X1, Y1}};
      };
      Button->OnMouseUp = [this](TGraphicControl*, int32_t, int32_t,
                                 TShiftState) { ++Ups; };
    }
    A.SetLeft(10);
    B.SetLeft(100);
    Form.ProcessPaint();
  }
};

TEST_F(Buttons, PlainButtonLightsOnlyWhileThePointerIsOverIt) {
  EXPECT_EQ(A.Width(), 20);
  EXPECT_EQ(A.Height(), 10);
  EXPECT_EQ(At(15, 5), kRed);
  Form.MouseMove(15, 5, 0);
  // Hovering over a plain button shows the second glyph.
  EXPECT_EQ(At(15, 5), kBlue);
  // A repaint draws the checked state, not the hover glyph.
  Form.ProcessPaint();
  EXPECT_EQ(At(15, 5), kRed);
  Form.MouseMove(16, 5, 0);
  Form.MouseMove(200, 200, 0);
  EXPECT_EQ(At(15, 5), kRed);
}

TEST_F(Buttons, LockButtonFiresOneActionPerClickAndShowsItsState) {
  A.KerfaBoxActionL = daLockGrid;
  A.KerfaBoxActionCheckL = daUnLockGrid;
  A.SetCheckButton(true);
  Form.MouseMove(15, 5, 0);
  EXPECT_EQ(At(15, 5), kRed) << "a check button has no hover glyph";
  for (bool Locked : {true, false, true}) {
    Click(15, 5);
    // Unchecked, a click runs daLockGrid and checks the button; checked, it runs daUnLockGrid and
    // unchecks it.
    EXPECT_EQ(Box.LockGrid(), Locked);
    EXPECT_EQ(A.Checked(), Locked ? 1 : 0);
    EXPECT_EQ(At(15, 5), Locked ? kBlue : kRed);
  }
  EXPECT_EQ(Clicks, 3);
}

TEST_F(Buttons, BankButtonStoresRecallsAndUnchecks) {
  A.KerfaBoxActionL = daSGTM3;
  A.KerfaBoxActionCheckR = daLGFM3;
  A.SetCheckButton(true);
  TGridLine Line;
  Line.Kind = lkHorizontal;
  Line.Y = 40;
  Line.End = 100;
  Box.AddLine(Line);

  // A right click on an unchecked bank button does nothing.
  Click(15, 5, TMouseButton::mbRight);
  EXPECT_TRUE(Box.Bank(3).Empty);
  EXPECT_EQ(A.Checked(), 0);

  Click(15, 5);
  // Unchecked, a left click runs daSGTM3, storing the grid's one line in bank 3, and checks the
  // button.
  EXPECT_FALSE(Box.Bank(3).Empty);
  EXPECT_EQ(A.Checked(), 1);

  Box.ClearGrid();
  Click(15, 5, TMouseButton::mbRight);
  // Checked, the right click runs daLGFM3 and brings the stored line back into the cleared grid.
  ASSERT_EQ(Box.LineCount(), 1);
  EXPECT_EQ(Box.Line(0).Y, 40);
  EXPECT_EQ(A.Checked(), 1) << "the right button never toggles";

  // Checked, a left click only unchecks: nothing is stored or recalled.
  Box.ClearGrid();
  Click(15, 5);
  EXPECT_EQ(A.Checked(), 0);
  EXPECT_EQ(Box.LineCount(), 0);
  EXPECT_EQ(Box.Bank(3).LineCount, 1);
}

TEST_F(Buttons, PressAndReleaseMustBeOnTheSameButton) {
  A.KerfaBoxActionL = daLockGrid;
  B.KerfaBoxActionL = daLockGrid;
  Form.MouseMove(15, 5, 0);
  Form.MouseDown(TMouseButton::mbLeft, 15, 5, 0);
  // Pressed on A and released over B, 90 pixels to the right: no click, though B gets the
  // mouse-up.
  Form.MouseMove(105, 5, MK_LBUTTON);
  Form.MouseUp(TMouseButton::mbLeft, 105, 5, 0);
  EXPECT_EQ(Clicks, 0);
  EXPECT_EQ(Ups, 1) << "the second button still hears the release";
  EXPECT_FALSE(Box.LockGrid());

  // Leaving and coming back also forgets the press.
  Form.MouseDown(TMouseButton::mbLeft, 105, 5, 0);
  Form.MouseMove(200, 200, MK_LBUTTON);
  // The press on B is forgotten once the pointer leaves, even if it comes back before the release.
  Form.MouseMove(105, 5, MK_LBUTTON);
  Form.MouseUp(TMouseButton::mbLeft, 105, 5, 0);
  EXPECT_EQ(Clicks, 0);

  Form.MouseDown(TMouseButton::mbLeft, 103, 2, 0);
  Form.MouseUp(TMouseButton::mbLeft, 108, 7, 0);
  EXPECT_EQ(Clicks, 1);
  // B sits at x 100, so form points 103, 2 and 108, 7 arrive as button points 3, 2 and 8, 7:
  // press, then release.
  EXPECT_EQ(ClickAt, (std::vector<TPoint>{{3, 2}, {8, 7}}));
  EXPECT_TRUE(Box.LockGrid());
}

TEST_F(Buttons, DoubleClickIsOneClick) {
  A.KerfaBoxActionL = daLockGrid;
  A.KerfaBoxActionCheckL = daUnLockGrid;
  A.SetCheckButton(true);
  Form.MouseMove(15, 5, 0);
  Form.MouseDown(TMouseButton::mbLeft, 15, 5, 0);
  Form.MouseUp(TMouseButton::mbLeft, 15, 5, 0);
  // The last argument marks the second press as a double click; it adds no click, so the lock is
  // not undone by a second toggle.
  Form.MouseDown(TMouseButton::mbLeft, 15, 5, 0, true);
  Form.MouseUp(TMouseButton::mbLeft, 15, 5, 0);
  EXPECT_EQ(Clicks, 1);
  EXPECT_TRUE(Box.LockGrid());
  EXPECT_EQ(A.Checked(), 1);
}

TEST_F(Buttons, CheckedFromOutsideAPlainButtonFiresNothing) {
  A.KerfaBoxActionL = daLockGrid;
  A.KerfaBoxActionR = daLockGrid;
  // Checked from code on a button that is no check button: the second glyph shows, but clicks run
  // no workspace action.
  A.SetChecked(1);
  Form.ProcessPaint();
  EXPECT_EQ(At(15, 5), kBlue);
  Click(15, 5);
  Click(15, 5, TMouseButton::mbRight);
  EXPECT_FALSE(Box.LockGrid());
  EXPECT_EQ(Clicks, 2) << "the clicks still fire their event";
}

TEST_F(Buttons, NoWorkspaceNoActionButTheEventsStillFire) {
  A.KerfaBox = nullptr;
  A.KerfaBoxActionL = daLockGrid;
  Click(15, 5);
  EXPECT_EQ(Clicks, 1);
  EXPECT_FALSE(Box.LockGrid());
}

TEST_F(Buttons, GlyphCountAndAutoSizeSetTheSize) {
  TKerfaButton C{&Form};
  C.SetPicture(Strip(20, 10, {kRed, kBlue}));
  // One glyph by default, so the whole 40-pixel strip is the button.
  EXPECT_EQ(C.Width(), 40);
  C.SetGlyphCount(2);
  EXPECT_EQ(C.Width(), 20);
  // A count below one is kept as one.
  C.SetGlyphCount(0);
  EXPECT_EQ(C.GlyphCount(), 1);
  EXPECT_EQ(C.Width(), 40);
  C.SetAutoSize(false);
  C.SetPicture(Strip(5, 5, {kRed}));
  EXPECT_EQ(C.Width(), 40) << "without AutoSize the size stays";
  // Clearing keeps the picture's width of 5 and fills it with white.
  C.ClearPicture();
  EXPECT_EQ(C.Picture().Pixel(2, 2), clWhite);
  EXPECT_EQ(C.Picture().Width(), 5);
}

}  // namespace
}  // namespace kerfa
