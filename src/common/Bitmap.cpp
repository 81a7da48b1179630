#include "Bitmap.h"

#include "Exceptions.h"

namespace kerfa {

int BitsPerPixel(PixelFormat Format) {
  switch (Format) {
    case PixelFormat::pf1bit: return 1;
    case PixelFormat::pf24bit: return 24;
    case PixelFormat::pf32bit: return 32;
  }
  return 24;
}

int32_t Bitmap::RowBytesFor(int32_t Width, PixelFormat Format) {
  const int64_t Bits = int64_t(Width) * BitsPerPixel(Format);
  return static_cast<int32_t>(((Bits + 31) / 32) * 4);
}

bool Bitmap::TooLarge(int64_t Width, int64_t Height, PixelFormat Format) {
  if (Width < 0 || Height < 0 || Width > kMaxDimension ||
      Height > kMaxDimension)
    return true;
  const int64_t Row = ((Width * BitsPerPixel(Format) + 31) / 32) * 4;
  return Row * Height > kMaxBytes;
}

Bitmap::Bitmap(int32_t Width, int32_t Height, PixelFormat Format)
    : FFormat(Format) {
  SetSize(Width, Height);
}

void Bitmap::SetSize(int32_t Width, int32_t Height) {
  if (TooLarge(Width, Height, FFormat))
    throw EInvalidGraphic("Bitmap image is too large");
  FWidth = Width;
  FHeight = Height;
  FRowBytes = RowBytesFor(Width, FFormat);
  FData.assign(size_t(FRowBytes) * size_t(Height), 0xFF);
}

TColor Bitmap::Pixel(int32_t X, int32_t Y) const {
  const uint8_t* Row = ScanLine(Y);
  switch (FFormat) {
    case PixelFormat::pf1bit:
      return FPalette[(Row[X >> 3] >> (7 - (X & 7))) & 1];
    case PixelFormat::pf24bit:
      return RGB(Row[X * 3 + 2], Row[X * 3 + 1], Row[X * 3]);
    case PixelFormat::pf32bit:
      return RGB(Row[X * 4 + 2], Row[X * 4 + 1], Row[X * 4]);
  }
  return clBlack;
}

void Bitmap::SetPixel(int32_t X, int32_t Y, TColor Color) {
  uint8_t* Row = ScanLine(Y);
  switch (FFormat) {
    case PixelFormat::pf1bit: {
      const uint8_t Mask = uint8_t(0x80 >> (X & 7));
      if (Color == FPalette[1] && FPalette[0] != FPalette[1])
        Row[X >> 3] |= Mask;
      else
        Row[X >> 3] &= uint8_t(~Mask);
      break;
    }
    case PixelFormat::pf24bit:
      Row[X * 3] = GetBValue(Color);
      Row[X * 3 + 1] = GetGValue(Color);
      Row[X * 3 + 2] = GetRValue(Color);
      break;
    case PixelFormat::pf32bit:
      Row[X * 4] = GetBValue(Color);
      Row[X * 4 + 1] = GetGValue(Color);
      Row[X * 4 + 2] = GetRValue(Color);
      Row[X * 4 + 3] = 0;
      break;
  }
}

void Bitmap::SetPixelFormat(PixelFormat Format) {
  if (Format == FFormat) return;
  Bitmap Converted;
  Converted.FFormat = Format;
  Converted.SetSize(FWidth, FHeight);
  for (int32_t Y = 0; Y < FHeight; ++Y)
    for (int32_t X = 0; X < FWidth; ++X) {
      const TColor C = Pixel(X, Y);
      if (Format == PixelFormat::pf1bit) {
        const int Grey = (GetRValue(C) * 30 + GetGValue(C) * 59 +
                          GetBValue(C) * 11) / 100;
        Converted.SetPixel(X, Y, Grey >= 128 ? clWhite : clBlack);
      } else {
        Converted.SetPixel(X, Y, C);
      }
    }
  *this = std::move(Converted);
}

}  // namespace kerfa
