#include "controls/KerfaButton.h"

#include <algorithm>

#include "workspace/KerfaBox.h"

namespace kerfa {

namespace {

// One press state for all action buttons: a click needs the press and the
// release on the same button, and leaving any button forgets the press.
TClickPress& Press() {
  static TClickPress State;
  return State;
}

}  // namespace

TKerfaButton::TKerfaButton(TForm* Owner) : TKerfaControl(Owner) {
  SetBounds(Left(), Top(), 50, 50);
}

void TKerfaButton::FitToGlyph() {
  SetHeight(FPicture.Height());
  SetWidth(GlyphWidth());
}

void TKerfaButton::SetPicture(const Bitmap& Value) {
  FPicture = Value;
  FPicture.SetPixelFormat(PixelFormat::pf24bit);
  if (FAutoSize) FitToGlyph();
  Invalidate();
}

void TKerfaButton::ClearPicture() {
  FPicture = Bitmap(FPicture.Width(), FPicture.Height());
  Invalidate();
}

void TKerfaButton::SetStretch(bool Value) { SetAndRedraw(FStretch, Value); }

void TKerfaButton::SetGlyphCount(int32_t Value) {
  if (!Changed(FGlyphCount, std::max(Value, 1))) return;
  if (FAutoSize) FitToGlyph();
  Invalidate();
}

void TKerfaButton::SetAutoSize(bool Value) {
  if (!Changed(FAutoSize, Value) || !Value) return;
  FitToGlyph();
  Invalidate();
}

void TKerfaButton::SetCheckButton(bool Value) { SetAndRedraw(FCheckButton, Value); }

void TKerfaButton::SetLineVisible(bool Value) { SetAndRedraw(FLineVisible, Value); }

void TKerfaButton::SetChecked(int32_t Value) {
  SetAndRedraw(FChecked, Value);
}

void TKerfaButton::DrawGlyph(int32_t Index) {
  Canvas().BitBlt(0, 0, Width(), Height(), &FPicture, GlyphWidth() * Index, 0);
}

void TKerfaButton::Paint() { DrawGlyph(FChecked); }

void TKerfaButton::MouseEntered() {
  if (Hovers()) DrawGlyph(1);
}

void TKerfaButton::MouseLeft() {
  Press().Forget();
  if (Hovers()) DrawGlyph(0);
}

void TKerfaButton::MousePressed(TMouseButton Button, int32_t X, int32_t Y) {
  Press().Record(Button, X, Y);
}

void TKerfaButton::MouseReleased(TMouseButton Button, int32_t X, int32_t Y) {
  TPoint At;
  if (!Press().Take(Button, At)) return;
  if (OnClick) OnClick(this, At.X, At.Y, X, Y);
  const bool Left = Button == TMouseButton::mbLeft;
  const TKerfaBoxAction Plain = Left ? KerfaBoxActionL : KerfaBoxActionR;
  const TKerfaBoxAction Check =
      Left ? KerfaBoxActionCheckL : KerfaBoxActionCheckR;
  // The state before the click chooses the action; the state is read again
  // for the checked action, as the first one may have run a dialog.
  if (KerfaBox && Plain != daNone && FChecked == 0)
    PerformBoxAction(KerfaBox, Plain);
  if (KerfaBox && Check != daNone && FCheckButton && FChecked == 1)
    PerformBoxAction(KerfaBox, Check);
  if (Left && FCheckButton) {
    FChecked = FChecked == 0 ? 1 : 0;
    DrawGlyph(FChecked);
  }
}

}  // namespace kerfa
