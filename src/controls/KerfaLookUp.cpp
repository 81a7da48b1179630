#include "KerfaLookUp.h"

#include <string>

#include "controls/PressState.h"
#include "workspace/KerfaBox.h"

namespace kerfa {

namespace {
// The label's font: the control's, at 18 points on a 96 dpi screen.
constexpr int32_t kLabelHeight = -24;
constexpr int32_t kLargestZoom = 10;
}  // namespace

TKerfaLookUp::TKerfaLookUp(TForm* Parent)
    : TGraphicControl(Parent), FBitmap(50, 50) {
  SetBounds(0, 0, 50, 50);
}

TKerfaLookUp::~TKerfaLookUp() { FKerfaBox = nullptr; }

void TKerfaLookUp::SetBitmap(const kerfa::Bitmap& Value) {
  FBitmap = Value;
  FBitmap.SetPixelFormat(PixelFormat::pf24bit);
  SetBounds(Left(), Top(), FBitmap.Width(), FBitmap.Height());
  Invalidate();
}

void TKerfaLookUp::SetKerfaBox(TKerfaBox* Value) {
  FKerfaBox = Value;
  if (Value && !Value->KerfaLookUp()) Value->SetKerfaLookUp(this);
}

void TKerfaLookUp::SetViewValue(int32_t& Field, int32_t Value) {
  if (Value == Field) return;
  Field = Value;
  Invalidate();
}

void TKerfaLookUp::SetViewLeft(int32_t Value) {
  SetViewValue(FViewLeft, Value);
}
void TKerfaLookUp::SetViewTop(int32_t Value) { SetViewValue(FViewTop, Value); }
void TKerfaLookUp::SetViewWidth(int32_t Value) {
  SetViewValue(FViewWidth, Value);
}
void TKerfaLookUp::SetViewHeight(int32_t Value) {
  SetViewValue(FViewHeight, Value);
}

void TKerfaLookUp::SetZoom(int32_t Value) {
  if (Value == FZoom) return;
  if (Value > 0 && Value <= kLargestZoom) FZoom = Value;
  if (!Visible()) return;
  TCanvas& C = Canvas();
  C.Brush.Style = TBrushStyle::bsSolid;
  C.Brush.Color = clWhite;
  C.FillRect(TRect{FViewLeft, FViewTop, FViewLeft + FViewWidth,
                   FViewTop + FViewHeight});
  C.Pen.Mode = TPenMode::pmCopy;
  C.Pen.Style = TPenStyle::psSolid;
  C.Pen.Color = clBlack;
  C.Font = TFont{};
  C.Font.Height = kLabelHeight;
  C.TextOut(FViewLeft + 2, FViewTop + 2, "1:" + std::to_string(FZoom));
}

void TKerfaLookUp::ShowPoint(int32_t X, int32_t Y) {
  if (!Visible()) return;
  TCanvas& C = Canvas();
  if (FKerfaBox) {
    const int32_t SourceWidth = FViewWidth / FZoom;
    const int32_t SourceHeight = FViewHeight / FZoom;
    // NOTE: the stretch copies only pixels that lie inside the picture;
    // the rest of the view keeps this neutral colour.
    C.Brush.Style = TBrushStyle::bsSolid;
    C.Brush.Color = kOutsideColor;
    C.FillRect(TRect{FViewLeft, FViewTop, FViewLeft + FViewWidth,
                     FViewTop + FViewHeight});
    C.StretchBlt(FViewLeft, FViewTop, FViewWidth, FViewHeight,
                 FKerfaBox->SourceBitmap(), X - SourceWidth / 2,
                 Y - SourceHeight / 2, SourceWidth, SourceHeight);
  }
  C.Pen.Mode = TPenMode::pmNot;
  C.Pen.Style = TPenStyle::psSolid;
  C.Pen.Color = clBlack;
  const int32_t MidX = FViewLeft + FViewWidth / 2;
  const int32_t MidY = FViewTop + FViewHeight / 2;
  C.MoveTo(MidX, FViewTop);
  C.LineTo(MidX, FViewTop + FViewHeight);
  C.MoveTo(FViewLeft, MidY);
  C.LineTo(FViewLeft + FViewWidth, MidY);
  C.Pen.Mode = TPenMode::pmCopy;
}

std::string TKerfaLookUp::HintAt(int32_t X, int32_t Y, TRect& Area) const {
  if (InGlyph(X, Y, PlusLeft, PlusTop, PlusRight, PlusBottom, Area))
    return PlusHint;
  if (InGlyph(X, Y, MinusLeft, MinusTop, MinusRight, MinusBottom, Area))
    return MinusHint;
  return Hint;
}

void TKerfaLookUp::Paint() {
  Canvas().BitBlt(0, 0, Width(), Height(), &FBitmap, 0, 0);
}

void TKerfaLookUp::LeftPress(int32_t X, int32_t Y, uint32_t Keys) {
  if (OnMouseDown) OnMouseDown(this, X, Y, ShiftOf(Keys) | ssLeft);
  TPressState& S = SharedPress();
  S.LeftPressed = true;
  S.Left = {X, Y};
  TRect Glyph;
  if (InGlyph(X, Y, PlusLeft, PlusTop, PlusRight, PlusBottom, Glyph))
    SetZoom(FZoom + 1);
  if (InGlyph(X, Y, MinusLeft, MinusTop, MinusRight, MinusBottom, Glyph))
    SetZoom(FZoom - 1);
}

void TKerfaLookUp::Release(bool& Pressed, TPoint Press, int32_t X, int32_t Y,
                           TShiftState Button, uint32_t Keys) {
  if (OnMouseUp) OnMouseUp(this, X, Y, ShiftOf(Keys) | Button);
  if (!Pressed) return;
  Pressed = false;
  if (OnClick) OnClick(this, Press.X, Press.Y, X, Y);
}

void TKerfaLookUp::WndProc(const TMessage& M) {
  // A click needs a press and a release without leaving the control.
  TPressState& S = SharedPress();
  const int32_t X = int16_t(M.X);
  const int32_t Y = int16_t(M.Y);
  switch (M.Msg) {
    case WM_LBUTTONDOWN:
      LeftPress(X, Y, M.Keys);
      break;
    case WM_RBUTTONDOWN:
      if (OnMouseDown) OnMouseDown(this, X, Y, ShiftOf(M.Keys) | ssRight);
      S.RightPressed = true;
      S.Right = {X, Y};
      break;
    case WM_LBUTTONUP:
      Release(S.LeftPressed, S.Left, X, Y, ssLeft, M.Keys);
      break;
    case WM_RBUTTONUP:
      Release(S.RightPressed, S.Right, X, Y, ssRight, M.Keys);
      break;
    case WM_MOUSEMOVE:
      if (OnMouseMove) OnMouseMove(this, X, Y);
      break;
    case CM_MOUSEENTER:
      if (OnMouseEnter) OnMouseEnter(this);
      break;
    case CM_MOUSELEAVE:
      if (OnMouseLeave) OnMouseLeave(this);
      S.LeftPressed = false;
      S.RightPressed = false;
      break;
    default:
      // Double clicks are ignored.
      break;
  }
}

}  // namespace kerfa
