#include "TwoColour.h"

#include <algorithm>

#include "common/Rounding.h"

namespace kerfa {

int32_t Brightness(TColor Color) {
  const int32_t Weighted =
      30 * GetRValue(Color) + 59 * GetGValue(Color) + 11 * GetBValue(Color);
  // Dividing by 100.0 keeps the halves exact (x.5 is representable), so the
  // round-half-to-even decision is never disturbed by 0.01 being inexact.
  return BankersRound(Weighted / 100.0);
}

std::optional<Bitmap> TwoColourBitmap(const Bitmap& Source) {
  const int32_t Width = Source.Width();
  const int32_t Height = Source.Height();
  Bitmap Result(Width, Height, PixelFormat::pf1bit);
  // Colour A is the top-left pixel, B the second distinct colour met; a third
  // ends the walk at the next row boundary.
  TBGR A, B;
  int Distinct = 0;
  for (int32_t Y = 0; Y < Height && Distinct <= 2; ++Y) {
    const uint8_t* Src = Source.ScanLine(Y);
    uint8_t* Dst = Result.ScanLine(Y);
    std::fill(Dst, Dst + Result.RowBytes(), uint8_t(0));
    for (int32_t X = 0; X < Width; ++X) {
      const TBGR P{Src[X * 3], Src[X * 3 + 1], Src[X * 3 + 2]};
      if (Distinct == 0) {
        A = P;
        Distinct = 1;
      } else if (!(P == A)) {
        if (Distinct == 1) {
          B = P;
          Distinct = 2;
        } else if (!(P == B)) {
          Distinct = 3;
        }
      }
      if (!(P == A)) Dst[X >> 3] |= uint8_t(0x80 >> (X & 7));
    }
  }
  if (Distinct != 2) return std::nullopt;

  if (Brightness(BGRToColor(B)) < Brightness(BGRToColor(A))) {
    // Only the bits that stand for pixels are inverted; the row padding
    // stays clear.
    for (int32_t Y = 0; Y < Height; ++Y) {
      uint8_t* Dst = Result.ScanLine(Y);
      for (int32_t X = 0; X < Width; ++X)
        Dst[X >> 3] ^= uint8_t(0x80 >> (X & 7));
    }
  }
  return Result;
}

}  // namespace kerfa
