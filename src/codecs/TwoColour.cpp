#include "TwoColour.h"

#include <algorithm>
#include <array>

#include "common/Rounding.h"

namespace kerfa {

int32_t Brightness(TColor Color) {
  const int32_t Weighted =
      30 * GetRValue(Color) + 59 * GetGValue(Color) + 11 * GetBValue(Color);
  // Dividing by 100.0 keeps the halves exact (x.5 is representable), so the
  // round-half-to-even decision is never disturbed by 0.01 being inexact.
  return BankersRound(Weighted / 100.0);
}

namespace {

// The test on a 1-bit picture: its two table colours, when bits of both
// values stand for pixels. The result's bits are the source's, or all of
// them inverted, so that the darker colour has bit 0; its table follows.
std::optional<Bitmap> TwoColourOfOneBit(const Bitmap& Source) {
  const int32_t Width = Source.Width();
  const int32_t Height = Source.Height();
  const std::array<TColor, 2>& Colours = Source.Palette();
  if (Width == 0 || Height == 0 || Colours[0] == Colours[1])
    return std::nullopt;
  const size_t Bytes = (size_t(Width) + 7) / 8;
  // The bits past the width in a row's last byte stand for no pixel.
  const uint8_t LastMask = uint8_t(0xFF00 >> ((Width - 1) % 8 + 1));
  bool Zeros = false, Ones = false;
  for (int32_t Y = 0; Y < Height && !(Zeros && Ones); ++Y) {
    const uint8_t* Row = Source.ScanLine(Y);
    for (size_t I = 0; I < Bytes; ++I) {
      const uint8_t Mask = I + 1 == Bytes ? LastMask : uint8_t(0xFF);
      Zeros |= (Row[I] & Mask) != Mask;
      Ones |= (Row[I] & Mask) != 0;
    }
  }
  if (!(Zeros && Ones)) return std::nullopt;

  // Colour A is the top-left pixel's; with equal brightness it keeps bit 0.
  const int A = Source.ScanLine(0)[0] >> 7;
  const bool BDarker = Brightness(Colours[1 - A]) < Brightness(Colours[A]);
  const bool Invert = (A == 1) != BDarker;
  Bitmap Result = Bitmap::ForOverwrite(Width, Height, PixelFormat::pf1bit);
  Result.SetPalette(Invert ? std::array{Colours[1], Colours[0]} : Colours);
  for (int32_t Y = 0; Y < Height; ++Y) {
    const uint8_t* Row = Source.ScanLine(Y);
    uint8_t* Dst = Result.ScanLine(Y);
    for (size_t I = 0; I < Bytes; ++I) Dst[I] = Invert ? ~Row[I] : Row[I];
    Dst[Bytes - 1] &= LastMask;
    std::fill(Dst + Bytes, Dst + Result.RowBytes(), uint8_t(0));
  }
  return Result;
}

}  // namespace

std::optional<Bitmap> TwoColourBitmap(const Bitmap& Source) {
  if (Source.Format() == PixelFormat::pf1bit) return TwoColourOfOneBit(Source);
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

  Result.SetPalette({BGRToColor(A), BGRToColor(B)});
  if (Brightness(BGRToColor(B)) < Brightness(BGRToColor(A))) {
    Result.SetPalette({BGRToColor(B), BGRToColor(A)});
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
