#include "controls/KerfaButton.h"

#include "workspace/KerfaBox.h"

namespace kerfa {

namespace {

// One press state for all action buttons: a click needs the press and the
// release on the same button, and leaving any button forgets the press.
struct TButtonPress {
  bool LeftPressed = false;
  bool RightPressed = false;
  TPoint Left;
  TPoint Right;
};

TButtonPress& Press() {
  static TButtonPress State;
  return State;
}

}  // namespace

TKerfaButton::TKerfaButton(TForm* Owner) : TGraphicControl(Owner) {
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

void TKerfaButton::SetStretch(bool Value) {
  if (Value == FStretch) return;
  FStretch = Value;
  Invalidate();
}

void TKerfaButton::SetGlyphCount(int32_t Value) {
  if (Value < 1) Value = 1;
  if (Value == FGlyphCount) return;
  FGlyphCount = Value;
  if (FAutoSize) FitToGlyph();
  Invalidate();
}

void TKerfaButton::SetAutoSize(bool Value) {
  if (Value == FAutoSize) return;
  FAutoSize = Value;
  if (!Value) return;
  FitToGlyph();
  Invalidate();
}

void TKerfaButton::SetCheckButton(bool Value) {
  if (Value == FCheckButton) return;
  FCheckButton = Value;
  Invalidate();
}

void TKerfaButton::SetLineVisible(bool Value) {
  if (Value == FLineVisible) return;
  FLineVisible = Value;
  Invalidate();
}

void TKerfaButton::SetChecked(int32_t Value) {
  if (Value == FChecked) return;
  FChecked = Value;
  Invalidate();
}

void TKerfaButton::DrawGlyph(int32_t Index) {
  Canvas().BitBlt(0, 0, Width(), Height(), &FPicture, GlyphWidth() * Index, 0);
}

void TKerfaButton::Paint() { DrawGlyph(FChecked); }

void TKerfaButton::Release(bool Left, int32_t X, int32_t Y, uint32_t Keys) {
  if (OnMouseUp)
    OnMouseUp(this, X, Y, ShiftOf(Keys) | (Left ? ssLeft : ssRight));
  bool& Pressed = Left ? Press().LeftPressed : Press().RightPressed;
  if (!Pressed) return;
  Pressed = false;
  const TPoint At = Left ? Press().Left : Press().Right;
  if (OnClick) OnClick(this, At.X, At.Y, X, Y);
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

void TKerfaButton::WndProc(const TMessage& M) {
  const bool Hover = FGlyphCount >= 2 && !FCheckButton;
  switch (M.Msg) {
    case CM_MOUSEENTER:
      if (OnMouseEnter) OnMouseEnter(this);
      if (Hover) DrawGlyph(1);
      break;
    case CM_MOUSELEAVE:
      if (OnMouseLeave) OnMouseLeave(this);
      Press().LeftPressed = false;
      Press().RightPressed = false;
      if (Hover) DrawGlyph(0);
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      const bool Left = M.Msg == WM_LBUTTONDOWN;
      if (OnMouseDown)
        OnMouseDown(this, M.X, M.Y,
                    ShiftOf(M.Keys) | (Left ? ssLeft : ssRight));
      (Left ? Press().LeftPressed : Press().RightPressed) = true;
      (Left ? Press().Left : Press().Right) = TPoint{M.X, M.Y};
      break;
    }
    case WM_LBUTTONUP:
      Release(true, M.X, M.Y, M.Keys);
      break;
    case WM_RBUTTONUP:
      Release(false, M.X, M.Y, M.Keys);
      break;
    case WM_MOUSEMOVE:
      if (OnMouseMove) OnMouseMove(this, M.X, M.Y, ShiftOf(M.Keys));
      break;
    default:
      // The second press of a double click is no press.
      break;
  }
}

}  // namespace kerfa
