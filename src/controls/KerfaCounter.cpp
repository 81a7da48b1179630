/*
 * Sizes and draws the counter. The width is one NumberWidth per decimal digit of the value's
 * magnitude, plus ProcWidth. Each digit is copied from its slot in the strip, followed by the
 * percent glyph.
 */
#include "controls/KerfaCounter.h"

#include <cstdlib>

namespace kerfa {

TKerfaCounter::TKerfaCounter(TForm* Owner) : TKerfaControl(Owner) {}

std::string TKerfaCounter::Digits() const {
  return std::to_string(std::llabs(FCounterValue));
}

void TKerfaCounter::FitWidth() {
  SetWidth(int32_t(Digits().size()) * FNumberWidth + FProcWidth);
}

// Draws at once instead of waiting for a repaint; an unchanged value leaves the width and the
// picture alone.
void TKerfaCounter::SetAndDraw(int32_t& Field, int32_t Value) {
  if (!Changed(Field, Value)) return;
  FitWidth();
  DrawDigits();
}

void TKerfaCounter::SetCounterValue(int32_t Value) {
  SetAndDraw(FCounterValue, Value);
}

void TKerfaCounter::SetNumberWidth(int32_t Value) {
  SetAndDraw(FNumberWidth, Value);
}

void TKerfaCounter::SetProcWidth(int32_t Value) {
  SetAndDraw(FProcWidth, Value);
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
  // Digit d is taken from column d * NumberWidth. With the default 9 and the value 57, columns 45
  // and 63 are copied, then the strip's last 13 columns, in a control 2*9+13 = 31 wide.
  for (size_t I = 0; I < Text.size(); ++I)
    C.BitBlt(int32_t(I) * FNumberWidth, 0, FNumberWidth, Height(), &FPicture,
             (Text[I] - '0') * FNumberWidth, 0);
  C.BitBlt(int32_t(Text.size()) * FNumberWidth, 0, FProcWidth, Height(),
           &FPicture, FPicture.Width() - FProcWidth, 0);
}

}  // namespace kerfa
