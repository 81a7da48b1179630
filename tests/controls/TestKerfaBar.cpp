/*
 * Drives a skinned scroll bar on a form through the scripted services and reads positions, thumb
 * offsets and framebuffer colours back after presses and timer ticks. A press on an arrow steps
 * once and then repeats on a timer, a press on the track steps by larger amounts, and a press on
 * the thumb starts a drag that a second timer follows from the host's cursor and button state.
 * Linked to the workspace, the bar and the workspace keep each other's position in step.
 */
#include <gtest/gtest.h>

#include "ControlsFixture.h"
#include "controls/KerfaBar.h"

namespace kerfa {
namespace {

using namespace test;

// The main window's horizontal skins: arrows 44 x 18 (back red, forward
// blue), track grey and thumb yellow, 10 x 18 each.
struct Bars : ControlsFixture {
  TKerfaBar Bar{&Form};
  int32_t Changes = 0;
  int32_t Clicks = 0;

  Bars() {
    // Two 22-pixel cells, so each arrow is 22 wide and the track begins at bar x 22.
    Bar.SetArrowsBitmap(Strip(22, 18, {kRed, kBlue}));
    Bar.SetBarBitmap(Solid(10, 18, kGrey));
    Bar.SetScrollBitmap(Solid(10, 18, kYellow));
    Bar.OnChange = [this](TGraphicControl*, int32_t) { ++Changes; };
    Bar.OnClick = [this](TGraphicControl*, int32_t, int32_t, int32_t, int32_t) {
      ++Clicks;
    };
  }

  // A 1000-pixel wide picture seen 300 pixels wide: range 700, travel 246.
  void Linked() {
    // The workspace sits at form y 100 and shows 50 rows, so the linked bar is placed just below
    // it, at 150.
    Box.SetBounds(0, 100, 0, 0);
    LoadPicture(1000, 50, 300, 50);
    Box.SetHorizontalBar(&Bar);
    Form.ProcessPaint();
    ASSERT_EQ(Bar.Range(), 700);
    ASSERT_EQ(Bar.Width(), 300);
    ASSERT_EQ(Bar.Top(), 150);
    // The travel is the width less both arrows and the thumb: 300 - 44 - 10 = 246.
    ASSERT_EQ(Bar.Travel(), 246);
  }

  // Form x of a bar pixel, and the bar's row.
  int32_t X(int32_t BarX) { return Bar.Left() + BarX; }
  // Five pixels down lies inside the 18-pixel bar.
  int32_t Y() { return Bar.Top() + 5; }

  void Press(int32_t BarX) {
    Form.MouseMove(X(BarX), Y(), 0);
    Form.MouseDown(TMouseButton::mbLeft, X(BarX), Y(), MK_LBUTTON);
  }
  void Release(int32_t BarX) {
    Form.MouseUp(TMouseButton::mbLeft, X(BarX), Y(), 0);
  }
};

TEST_F(Bars, ThumbFollowsPositionOverTheTravel) {
  Bar.SetBounds(0, 300, 300, 18);
  Bar.SetRange(600);
  Bar.SetPosition(300);
  Form.ProcessPaint();
  EXPECT_EQ(Bar.Travel(), 246);
  // The offset is Travel * Position / Range: 246 * 300 / 600 = 123, so after the 22-pixel back
  // arrow the thumb covers form x 145 to 154.
  EXPECT_EQ(Bar.ThumbOffset(), 123);
  const int32_t Row = 305;
  EXPECT_EQ(At(10, Row), kRed);
  EXPECT_EQ(At(290, Row), kBlue);
  EXPECT_EQ(At(22 + 122, Row), kGrey);
  EXPECT_EQ(At(22 + 123, Row), kYellow);
  EXPECT_EQ(At(22 + 132, Row), kYellow);
  EXPECT_EQ(At(22 + 133, Row), kGrey);

  // Moving the position redraws only the two thumb places.
  Bar.SetPosition(0);
  EXPECT_EQ(At(22 + 123, Row), kGrey);
  EXPECT_EQ(At(22, Row), kYellow);
}

TEST_F(Bars, RangeZeroDisablesAndHidesTheThumb) {
  Bar.SetBounds(0, 300, 300, 18);
  Bar.SetRange(0);
  Form.ProcessPaint();
  EXPECT_FALSE(Bar.Enabled());
  // With range zero the whole span between the arrows, x 22 to 277, is track.
  for (int32_t X = 22; X < 278; ++X) ASSERT_EQ(At(X, 305), kGrey) << X;
  Bar.SetRange(50);
  EXPECT_TRUE(Bar.Enabled());
  Form.ProcessPaint();
  EXPECT_EQ(At(22, 305), kYellow);
}

TEST_F(Bars, ShortBarGrowsToArrowsAndThumbAtItsNextPaint) {
  Bar.SetBounds(0, 300, 30, 18);
  Form.ProcessPaint();
  // Two 22-pixel arrows and a 10-pixel thumb: 22 + 22 + 10 = 54.
  EXPECT_EQ(Bar.Width(), 54);
  // The thickness comes from the arrows.
  TKerfaBar Upright{&Form};
  Upright.SetOrientation(TKerfaBarOrientation::boVertical);
  Upright.SetArrowsBitmap(Strip(16, 20, {kRed, kBlue}));
  // 16 is the width of one arrow cell, taken at once with no paint.
  EXPECT_EQ(Upright.Width(), 16);
}

TEST_F(Bars, PositionScrollsTheWorkspaceAndLoweringTheRangeDoesNot) {
  Linked();
  Bar.SetPosition(500);
  EXPECT_EQ(Box.StartLeft(), 500);
  EXPECT_EQ(Changes, 1);
  // In integer division 246 * 500 / 700 = 175.
  EXPECT_EQ(Bar.ThumbOffset(), 246 * 500 / 700);
  Bar.SetRange(200);
  // The position is clamped to the new range without a change event, so the workspace stays at
  // 500.
  EXPECT_EQ(Bar.Position(), 200);
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Box.StartLeft(), 500);
  // And the workspace's own scrolling sets the bar.
  Bar.SetRange(700);
  Box.SetStartLeft(100);
  EXPECT_EQ(Bar.Position(), 100);
}

TEST_F(Bars, ArrowPressRepeatsAfter200AndThenEvery20Milliseconds) {
  Linked();
  Press(290);
  // The press itself steps once; the repeat fires first after 200 ms and then every 20 ms, so 40
  // ms more add two steps.
  EXPECT_EQ(Bar.Position(), 1);
  Host.Advance(199);
  EXPECT_EQ(Bar.Position(), 1);
  Host.Advance(1);
  EXPECT_EQ(Bar.Position(), 2);
  Host.Advance(20);
  EXPECT_EQ(Bar.Position(), 3);
  Host.Advance(40);
  EXPECT_EQ(Bar.Position(), 5);
  EXPECT_EQ(Box.StartLeft(), 5);
  Release(290);
  EXPECT_EQ(Clicks, 1);
  Host.Advance(100);
  EXPECT_EQ(Bar.Position(), 5);
  EXPECT_FALSE(Host.TimerRunning(&Bar.RepeatTimer()));
}

TEST_F(Bars, TrackPressStepsLargeAndStopsAtTheEnd) {
  Linked();
  Bar.SetPosition(690);
  Changes = 0;
  // Before the thumb: large steps back; after it: forward to the range.
  Press(100);
  // Before the thumb, which is near the far end at 690, a track press steps back by 5: 690 to 685,
  // then 680.
  EXPECT_EQ(Bar.Position(), 685);
  Release(100);
  Press(0);
  EXPECT_EQ(Bar.Position(), 680) << "the very first pixel is track";
  Release(0);
  Bar.SetPosition(698);
  // Bar.Width() - 22 is the forward arrow's first pixel, taken as track; from 698 the step stops
  // at 700, and holding for 500 ms keeps it there.
  Press(Bar.Width() - 22);
  EXPECT_EQ(Bar.Position(), 700) << "the forward arrow's first pixel is track";
  Host.Advance(500);
  EXPECT_EQ(Bar.Position(), 700);
  Release(Bar.Width() - 22);
  // At the ends an arrow press hands over the same value: no change event.
  Changes = 0;
  Press(290);
  Release(290);
  Bar.SetPosition(0);
  Changes = 0;
  Press(10);
  Release(10);
  EXPECT_EQ(Changes, 0);
}

TEST_F(Bars, LeavingEndsTheRepeatAndADialogDoesToo) {
  Linked();
  Press(290);
  // Moving 60 pixels above the bar with the button held leaves it, so 300 ms later the position is
  // still the 1 from the press.
  Form.MouseMove(X(150), Y() - 60, MK_LBUTTON);
  Host.Advance(300);
  EXPECT_EQ(Bar.Position(), 1);

  Press(290);
  EXPECT_EQ(Bar.Position(), 2);
  // Opening a dialog ends the press: no repeat follows, and the later release fires no click.
  Services().OpenDialog(TFileDialogRequest{});
  Host.Advance(300);
  EXPECT_EQ(Bar.Position(), 2);
  Release(290);
  EXPECT_EQ(Clicks, 0) << "the press ended with the dialog";
}

TEST_F(Bars, DraggingTheThumbScrollsWithoutChangeEvents) {
  Linked();
  // The drag follows the host's button state and cursor position on each tick, so both are
  // scripted here.
  Host.KeysDown[VK_LBUTTON] = true;
  Host.CursorPos = {500, 500};
  // Bar x 27 lies inside the thumb at offset 0 (x 22 to 31), so the press starts a drag rather
  // than a step.
  Press(27);
  EXPECT_TRUE(Host.TimerRunning(&Bar.DragTimer()));
  EXPECT_EQ(Bar.Position(), 0);
  Host.CursorPos = {623, 520};
  Host.Advance(2);
  // The cursor moved 123 pixels right, from 500 to 623, and so did the thumb; the vertical move
  // counts for nothing, and 123 * 700 / 246 = 350.
  EXPECT_EQ(Bar.ThumbOffset(), 123);
  EXPECT_EQ(Bar.Position(), 350);
  EXPECT_EQ(Box.StartLeft(), 350);
  EXPECT_EQ(At(X(22 + 123), Y()), kYellow);
  EXPECT_EQ(At(X(22), Y()), kGrey);
  // Beyond the end the thumb stops at the travel; the drag goes on outside.
  Form.MouseMove(X(150), Y() + 80, MK_LBUTTON);
  Host.CursorPos = {2000, 520};
  Host.Advance(2);
  // Far past the end the thumb stops at its travel of 246, which maps to the full range of 700.
  EXPECT_EQ(Bar.Position(), 700);
  EXPECT_EQ(Changes, 0);
  // Released outside: the next tick ends the drag, and no click is fired.
  Host.KeysDown[VK_LBUTTON] = false;
  Host.Advance(2);
  EXPECT_FALSE(Host.TimerRunning(&Bar.DragTimer()));
  Form.MouseMove(X(150), Y(), 0);
  Release(150);
  EXPECT_EQ(Clicks, 0);
}

TEST_F(Bars, ReleaseOverTheBarAfterADragClicks) {
  Linked();
  Host.KeysDown[VK_LBUTTON] = true;
  Press(27);
  Host.Advance(10);
  Release(27);
  EXPECT_EQ(Clicks, 1);
  EXPECT_FALSE(Host.TimerRunning(&Bar.DragTimer()));
}

TEST_F(Bars, PressOnTheThumbsLeadingEdgeOnlyCountsAsAPress) {
  Linked();
  // Bar x 22 is the thumb's first pixel at offset 0: no step, repeat or drag starts, yet the
  // release still clicks.
  Press(22);
  EXPECT_EQ(Bar.Position(), 0);
  EXPECT_FALSE(Host.TimerRunning(&Bar.RepeatTimer()));
  EXPECT_FALSE(Host.TimerRunning(&Bar.DragTimer()));
  Release(22);
  EXPECT_EQ(Clicks, 1);
}

TEST_F(Bars, VerticalBarScrollsTheTop) {
  TKerfaBar Upright{&Form};
  Upright.SetOrientation(TKerfaBarOrientation::boVertical);
  Upright.SetArrowsBitmap(Strip(16, 20, {kRed, kBlue}));
  Upright.SetBarBitmap(Solid(16, 10, kGrey));
  Upright.SetScrollBitmap(Solid(16, 10, kYellow));
  Box.SetBounds(0, 0, 0, 0);
  LoadPicture(50, 500, 50, 200);
  Box.SetVerticalBar(&Upright);
  Form.ProcessPaint();
  EXPECT_EQ(Upright.Left(), 50);
  EXPECT_EQ(Upright.Height(), 200);
  EXPECT_EQ(Upright.Travel(), 200 - 40 - 10);
  // Form y 195 lies in the lower, forward arrow (rows 180 to 199) of the bar at x 50 to 65, so the
  // click scrolls the top down by one.
  Form.MouseMove(58, 195, 0);
  Form.MouseDown(TMouseButton::mbLeft, 58, 195, 0);
  Form.MouseUp(TMouseButton::mbLeft, 58, 195, 0);
  EXPECT_EQ(Box.StartTop(), 1);
  EXPECT_EQ(At(58, 5), kRed);
  EXPECT_EQ(At(58, 190), kBlue);
}

}  // namespace
}  // namespace kerfa
