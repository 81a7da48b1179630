/*
 * Tests the zoom slider and the scale behind it. TZoomScale maps 200 slider positions onto
 * percentages, with 100 % at the middle position, and NearestRatio rounds the fit ratios. The
 * fixture wires a TKerfaZoomer to a counter and a workspace box. The tests drive them with mouse
 * messages through the form and with the host's clock, cursor position and key state, which feed
 * the repeat and drag timers.
 */
#include <gtest/gtest.h>

#include "ControlsFixture.h"
#include "controls/KerfaZoomer.h"

namespace kerfa {
namespace {

using namespace test;

// Two segments: positions 0..100 cover about 9..100 % in steps near 0.9 (5 gives 14, 50 gives 54),
// and 100..200 cover 100..500 % at 4 % a position (101 gives 104, 150 gives 300). PositionOf is
// the inverse on the whole-position grid, so 350 % goes to 162 and back to 348 %.
TEST(ZoomScale, PositionsToPercentages) {
  const TZoomScale Scale;  // 200 positions, 10 / 100 / 500
  const std::vector<std::pair<int32_t, int32_t>> Cases = {
      {0, 9},   {5, 14},    {15, 22},   {50, 54},   {95, 94},
      {99, 98}, {100, 100}, {101, 104}, {150, 300}, {200, 500}};
  for (auto [P, Percent] : Cases) EXPECT_EQ(Scale.PercentOf(P), Percent) << P;
  EXPECT_EQ(Scale.PositionOf(100), 100);
  EXPECT_EQ(Scale.PositionOf(55), 51);
  EXPECT_EQ(Scale.PositionOf(350), 162);
  EXPECT_EQ(Scale.PercentOf(Scale.PositionOf(350)), 348);
  // A range without a middle divides by nothing.
  EXPECT_EQ((TZoomScale{1, 10, 100, 500}.PercentOf(1)), 100);
}

// Dragging within 10 positions of the middle reads exactly 100 and sets Snapped. The far end
// previews 464 rather than 500.
TEST(ZoomScale, DragPreviewSnapsNearTheMiddle) {
  const TZoomScale Scale;
  bool Snapped;
  EXPECT_EQ(Scale.DragPreview(50, Snapped), 60);
  EXPECT_FALSE(Snapped);
  for (int32_t P : {90, 100, 110}) {
    EXPECT_EQ(Scale.DragPreview(P, Snapped), 100);
    EXPECT_TRUE(Snapped);
  }
  EXPECT_EQ(Scale.DragPreview(200, Snapped), 464);
}

// Ties go to the even neighbour: 22.5 gives 22, 31.5 gives 32 and -2.5 gives -2, while 55.3 simply
// rounds to 55.
TEST(ZoomScale, NearestRatioRoundsHalvesToEven) {
  EXPECT_EQ(NearestRatio(45, 2), 22);
  EXPECT_EQ(NearestRatio(63, 2), 32);
  EXPECT_EQ(NearestRatio(553, 10), 55);
  EXPECT_EQ(NearestRatio(-5, 2), -2);
}

// The main window's slider: 130 x 12, arrows 30 x 12 (back red, forward
// blue), track grey and thumb yellow 9 x 12; the counter's strip has ten
// digits of 9 x 11 and a percent sign of 13.
struct Zoomer : ControlsFixture {
  TKerfaZoomer Slider{&Form};
  TKerfaCounter Counter{&Form};
  std::vector<int32_t> Changes;

  // Position 100 is set before OnChange is hooked, so Changes starts empty. The counter's picture
  // is 103 wide: ten 9-pixel digit cells (90 pixels), then a 13-pixel green percent sign.
  Zoomer() {
    Slider.SetBounds(171, 74, 130, 12);
    Slider.SetArrowsPicture(Strip(15, 12, {kRed, kBlue}));
    Slider.SetBarPicture(Solid(9, 12, kGrey));
    Slider.SetScrollPicture(Solid(9, 12, kYellow));
    Slider.SetKerfaBox(&Box);
    Slider.SetKerfaCounter(&Counter);
    Slider.SetPosition(100);
    Slider.OnChange = [this](TGraphicControl*, int32_t P) {
      Changes.push_back(P);
    };
    Counter.SetBounds(216, 60, 40, 13);
    std::vector<TColor> Cells;
    for (int I = 0; I < 10; ++I) Cells.push_back(RGB(I * 20, 100, 100));
    Bitmap Digits = Strip(9, 11, Cells);
    Bitmap Picture(103, 11);
    for (int32_t Y = 0; Y < 11; ++Y)
      for (int32_t X = 0; X < 103; ++X)
        Picture.SetPixel(X, Y, X < 90 ? Digits.Pixel(X, Y) : kGreen);
    Counter.SetPicture(Picture);
    Box.SetBounds(117, 113, 0, 0);
    LoadPicture(200, 100, 553, 296);
    Form.ProcessPaint();
  }

  // A move comes first so that the slider sees the cursor over it before the press. Y 80 is the
  // slider's middle row (74 + 6).
  void Press(int32_t SliderX, TMouseButton Button = TMouseButton::mbLeft) {
    Form.MouseMove(171 + SliderX, 80, 0);
    Form.MouseDown(Button, 171 + SliderX, 80, 0);
  }
  void Release(int32_t SliderX, TMouseButton Button = TMouseButton::mbLeft) {
    Form.MouseUp(Button, 171 + SliderX, 80, 0);
  }
};

// Travel is 130 less two 15-pixel arrows less the 9-pixel thumb: 91. The offset at position 100 is
// 91 * 100 / 200 = 45.5, truncated to 45.
TEST_F(Zoomer, MainWindowGeometry) {
  EXPECT_EQ(Slider.Travel(), 91);
  EXPECT_EQ(Slider.ThumbOffset(), 45);
  EXPECT_EQ(At(171 + 15 + 45, 80), kYellow);
  EXPECT_EQ(At(171 + 15 + 44, 80), kGrey);
  EXPECT_EQ(At(171 + 5, 80), kRed);
  EXPECT_EQ(At(171 + 125, 80), kBlue);
  // x 61..68 grabs the thumb; 60 and 69 are track.
  for (int32_t X : {60, 61, 68, 69}) {
    Press(X);
    // Only a press on the thumb starts the drag timer. Slider x 60 shows a yellow pixel but is
    // still treated as track.
    EXPECT_EQ(Host.TimerRunning(&Slider.DragTimer()), X != 60 && X != 69) << X;
    Release(X);
    Slider.SetPosition(100);
  }
}

// SetPosition always applies the percentage to the counter and the box and fires OnChange, even
// for the same position. Position 0 would give 9 %, which is raised to 10, and 250 is cut to 200.
TEST_F(Zoomer, PositionSetsProcCounterAndZoomEvenWhenUnchanged) {
  Slider.SetPosition(15);
  EXPECT_EQ(Slider.Proc(), 22);
  EXPECT_EQ(Counter.CounterValue(), 22);
  EXPECT_EQ(Box.Zoom(), 22);
  Box.SetZoom(300);
  Slider.SetPosition(15);
  EXPECT_EQ(Changes, (std::vector<int32_t>{15, 15}));
  EXPECT_EQ(Box.Zoom(), 22);
  Slider.SetPosition(0);
  EXPECT_EQ(Slider.Proc(), 10) << "9 is kept within MinProc";
  Slider.SetPosition(250);
  EXPECT_EQ(Slider.Position(), 200);
  EXPECT_EQ(Slider.Proc(), 500);
}

// The forward arrow steps once at once (101 = 104 %, applied to the box). Held, it repeats after
// the 200 ms delay and by 240 ms has reached position 104. The counter leads by three steps (116
// %), and the box takes that value only on release.
TEST_F(Zoomer, HeldArrowCountsAheadAndTheZoomFollowsOnRelease) {
  Press(125);
  EXPECT_EQ(Box.Zoom(), 104);
  EXPECT_EQ(Counter.CounterValue(), 104);
  Host.Advance(200);
  EXPECT_EQ(Counter.CounterValue(), 108);
  Host.Advance(40);
  EXPECT_EQ(Slider.Position(), 104);
  EXPECT_EQ(Counter.CounterValue(), 116);
  EXPECT_EQ(Box.Zoom(), 104) << "the image keeps its zoom while repeating";
  Release(125);
  EXPECT_EQ(Box.Zoom(), 116);
  EXPECT_EQ(Slider.ThumbOffset(), 91 * 104 / 200);
}

// The back arrow first gives 99 (98 %), and by 220 ms it has reached 97. Leaving applies 96 % to
// the box and counter and stops the repeat, so a further 100 ms changes nothing.
TEST_F(Zoomer, LeavingDuringARepeatAppliesThePositionReached) {
  Press(5);
  EXPECT_EQ(Box.Zoom(), 98);
  Host.Advance(220);
  EXPECT_EQ(Slider.Position(), 97);
  Form.MouseMove(10, 10, MK_LBUTTON);
  EXPECT_EQ(Box.Zoom(), 96);
  EXPECT_EQ(Counter.CounterValue(), 96);
  EXPECT_EQ(Slider.ThumbOffset(), 91 * 97 / 200);
  Host.Advance(100);
  EXPECT_EQ(Slider.Position(), 97);
}

// The grab is 4 pixels into the thumb at position 60. Moving the cursor by 45 - Thumb + 2 puts the
// thumb two pixels past the middle, so the next tick snaps the preview to 100. The box keeps 63 %
// from position 60 until release.
TEST_F(Zoomer, DragNearTheMiddleGivesExactlyOneHundred) {
  Slider.SetPosition(60);
  Host.KeysDown[VK_LBUTTON] = true;
  Host.CursorPos = {400, 300};
  const int32_t Thumb = Slider.ThumbOffset();
  Press(15 + Thumb + 4);
  Host.CursorPos = {400 + 45 - Thumb + 2, 300};
  Host.Advance(2);
  EXPECT_EQ(Counter.CounterValue(), 100);
  EXPECT_EQ(Slider.Position(), 100);
  EXPECT_EQ(Box.Zoom(), 63) << "no zoom while dragging";
  Release(15 + 47);
  EXPECT_EQ(Box.Zoom(), 100);

  // To the far end: the preview reads 464, the release applies 500.
  Press(15 + 45 + 4);
  // A cursor far to the right pins the thumb at the end, which previews 464 %.
  Host.CursorPos = {900, 300};
  Host.Advance(2);
  EXPECT_EQ(Counter.CounterValue(), 464);
  // Released outside the slider: the next tick applies it.
  Form.MouseMove(10, 10, MK_LBUTTON);
  Host.KeysDown[VK_LBUTTON] = false;
  Host.Advance(2);
  EXPECT_EQ(Box.Zoom(), 500);
  EXPECT_EQ(Counter.CounterValue(), 500);
}

// A right press fits the picture: 553 of 1000 pixels gives 55 % at position 51. A 350 % fit passes
// through position 162 and comes back as 348 %.
TEST_F(Zoomer, RightPressFitsTheImage) {
  LoadPicture(1000, 500, 553, 296);
  Press(100, TMouseButton::mbRight);
  EXPECT_EQ(Slider.Position(), 51);
  EXPECT_EQ(Box.Zoom(), 55);
  EXPECT_EQ(Counter.CounterValue(), 55);
  Release(100, TMouseButton::mbRight);
  // Quantised to the slider's steps: 350 % becomes 348 %.
  LoadPicture(100, 50, 350, 296);
  Press(100, TMouseButton::mbRight);
  EXPECT_EQ(Box.Zoom(), 348);
}

// With range zero the slider is disabled, its position is 0, and the whole track from x 15 to 114
// paints grey with no thumb.
TEST_F(Zoomer, RangeZeroDisablesAndHidesTheThumb) {
  Slider.SetRange(0);
  EXPECT_FALSE(Slider.Enabled());
  EXPECT_EQ(Slider.Position(), 0);
  Form.ProcessPaint();
  for (int32_t X = 15; X < 115; ++X) ASSERT_EQ(At(171 + X, 80), kGrey) << X;
}

// The width is digits * 9 + 13: 95 gives 31 and 100 gives 40. Sampled x 4 and 13 fall in the first
// and second digit cells. The percent sign starts at 18 for two digits and at 27 for three.
TEST_F(Zoomer, CounterWidthAndDigits) {
  Counter.SetCounterValue(95);
  EXPECT_EQ(Counter.Width(), 31);
  EXPECT_EQ(Counter.Height(), 11);
  EXPECT_EQ(At(216 + 4, 65), RGB(9 * 20, 100, 100));
  EXPECT_EQ(At(216 + 13, 65), RGB(5 * 20, 100, 100));
  EXPECT_EQ(At(216 + 20, 65), kGreen);
  Counter.SetCounterValue(100);
  EXPECT_EQ(Counter.Width(), 40);
  EXPECT_EQ(At(216 + 4, 65), RGB(20, 100, 100));
  EXPECT_EQ(At(216 + 22, 65), RGB(0, 100, 100));
  EXPECT_EQ(At(216 + 30, 65), kGreen);
}

}  // namespace
}  // namespace kerfa
