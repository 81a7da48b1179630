#include "controls/KerfaCounter.h"

#include <cstdlib>

namespace kerfa {

TKerfaCounter::TKerfaCounter(TForm* Owner) : TGraphicControl(Owner) {}

std::string TKerfaCounter::Digits() const {
  return std::to_string(std::llabs(FCounterValue));
}

void TKerfaCounter::FitWidth() {
  SetWidth(int32_t(Digits().size()) * FNumberWidth + FProcWidth);
}

void TKerfaCounter::SetCounterValue(int32_t Value) {
  if (Value == FCounterValue) return;
  FCounterValue = Value;
  FitWidth();
  DrawDigits();
}

void TKerfaCounter::SetNumberWidth(int32_t Value) {
  if (Value == FNumberWidth) return;
  FNumberWidth = Value;
  FitWidth();
  DrawDigits();
}

void TKerfaCounter::SetProcWidth(int32_t Value) {
  if (Value == FProcWidth) return;
  FProcWidth = Value;
  FitWidth();
  DrawDigits();
}

void TKerfaCounter::SetPicture(const Bitmap& Value) {
  FPicture = Value;
  FPicture.SetPixelFormat(PixelFormat::pf24bit);
  FitWidth();
  SetHeight(FPicture.Height());
  Invalidate();
}

void TKerfaCounter::DrawDigits() {
  TCanvas& C = Canvas();
  const std::string Text = Digits();
  for (size_t I = 0; I < Text.size(); ++I)
    C.BitBlt(int32_t(I) * FNumberWidth, 0, FNumberWidth, Height(), &FPicture,
             (Text[I] - '0') * FNumberWidth, 0);
  C.BitBlt(int32_t(Text.size()) * FNumberWidth, 0, FProcWidth, Height(),
           &FPicture, FPicture.Width() - FProcWidth, 0);
}

void TKerfaCounter::WndProc(const TMessage& M) {
  switch (M.Msg) {
    case CM_MOUSEENTER:
      if (OnMouseEnter) OnMouseEnter(this);
      break;
    case CM_MOUSELEAVE:
      if (OnMouseLeave) OnMouseLeave(this);
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      if (OnMouseDown)
        OnMouseDown(
            this, M.X, M.Y,
            ShiftOf(M.Keys) | (M.Msg == WM_LBUTTONDOWN ? ssLeft : ssRight));
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      if (OnMouseUp)
        OnMouseUp(this, M.X, M.Y,
                  ShiftOf(M.Keys) | (M.Msg == WM_LBUTTONUP ? ssLeft : ssRight));
      break;
    case WM_MOUSEMOVE:
      if (OnMouseMove) OnMouseMove(this, M.X, M.Y);
      break;
    default:
      break;
  }
}

}  // namespace kerfa
