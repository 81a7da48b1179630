// The main window's keys, wheel and line position editor: additions to the
// mouse that reach the workspace, the zoom slider and the lock button.
#include <algorithm>
#include <charconv>

#include "KerfaNew.h"

namespace kerfa {

namespace {

// The position editor: wide enough for six digits and a sign.
constexpr int32_t kPositionEditWidth = 48;
constexpr int32_t kPositionEditHeight = 15;
// One notch of the wheel scrolls this many screen pixels.
constexpr int32_t kWheelPixels = 48;
constexpr int32_t kNotch = 120;

}  // namespace

void TForm1::FollowLock() { dbLock.SetChecked(FKerfaBox1.LockGrid() ? 1 : 0); }

void TForm1::KeyDown(int Key, TShiftState Shift) {
  // NOTE: while a name or a position is typed the keys are the editor's.
  if (FEdit1.Visible() || FPositionEdit.Visible()) return;
  const bool Ctrl = Shift & ssCtrl;
  const bool WithShift = Shift & ssShift;
  if (Ctrl && (Key == 'Y' || (Key == 'Z' && WithShift))) {
    if (FKerfaBox1.Redo()) FollowLock();
  } else if (Ctrl && Key == 'Z') {
    if (FKerfaBox1.Undo()) FollowLock();
  } else if (Ctrl && Key == '0') {
    KerfaZoomer1.FitPicture();
  } else if (Ctrl && Key == '1') {
    KerfaZoomer1.SetPercent(100);
  } else if (Key == VK_OEM_PLUS || Key == VK_ADD) {
    KerfaZoomer1.StepBy(KerfaZoomer1.SmallStep);
  } else if (Key == VK_OEM_MINUS || Key == VK_SUBTRACT) {
    KerfaZoomer1.StepBy(-KerfaZoomer1.SmallStep);
  } else if (Key >= VK_LEFT && Key <= VK_DOWN && !Ctrl) {
    const int32_t By = WithShift ? 10 : 1;
    const int32_t DX = Key == VK_LEFT ? -By : Key == VK_RIGHT ? By : 0;
    const int32_t DY = Key == VK_UP ? -By : Key == VK_DOWN ? By : 0;
    FKerfaBox1.NudgeLine(DX, DY);
  }
}

void TForm1::MouseWheel(int32_t X, int32_t Y, int32_t DeltaX, int32_t DeltaY,
                        uint32_t Keys) {
  TKerfaBox& Box = FKerfaBox1;
  const TRect R = Box.BoundsRect();
  if (Box.IsEmpty() || X < R.Left || X >= R.Right || Y < R.Top || Y >= R.Bottom)
    return;
  const int32_t CX = X - R.Left;
  const int32_t CY = Y - R.Top;
  // A sideways turn (a tilted wheel, a touchpad) scrolls sideways.
  const bool Sideways = (Keys & MK_SHIFT) || DeltaY == 0;
  FWheelRest += DeltaY != 0 ? DeltaY : DeltaX;
  const int32_t Notches = FWheelRest / kNotch;
  FWheelRest %= kNotch;
  if (Notches == 0) return;
  if (Keys & MK_CONTROL) {
    const TPoint P = Box.ImagePoint(CX, CY);
    KerfaZoomer1.StepBy(Notches * KerfaZoomer1.LargeStep);
    Box.ScrollPointTo(P, CX, CY);
    return;
  }
  const int32_t Step = -Notches * std::max(1, Box.ToImage(kWheelPixels));
  if (Sideways)
    Box.ScrollBy(Step, 0);
  else
    Box.ScrollBy(0, Step);
}

void TForm1::OpenPositionEditor(int32_t Line, int32_t X, int32_t Y) {
  if (FEdit1.Visible()) return;
  const int32_t Left = std::clamp(FKerfaBox1.Left() + X + 8, 0,
                                  ClientWidth() - kPositionEditWidth);
  const int32_t Top = std::clamp(FKerfaBox1.Top() + Y + 8, 0,
                                 ClientHeight() - kPositionEditHeight);
  FPositionEdit.Bounds = {Left, Top, Left + kPositionEditWidth,
                          Top + kPositionEditHeight};
  FPositionEdit.SetText(std::to_string(LinePosition(FKerfaBox1.Line(Line))));
  FPositionEdit.SetTag(Line);
  FPositionEdit.SetVisible(true);
  FPositionEdit.SetFocus();
}

void TForm1::PositionEditKeyDown(int Key) {
  if (Key == VK_ESCAPE) {
    FPositionEdit.SetVisible(false);
    return;
  }
  if (Key != VK_RETURN) return;
  const std::string Text = FPositionEdit.Text();
  int32_t Position = 0;
  const auto [End, Error] =
      std::from_chars(Text.data(), Text.data() + Text.size(), Position);
  // NOTE: what is no whole number leaves the editor open, to be mended.
  if (Error != std::errc() || End != Text.data() + Text.size()) return;
  FKerfaBox1.MoveLineTo(FPositionEdit.Tag(), Position);
  FPositionEdit.SetVisible(false);
}

}  // namespace kerfa
