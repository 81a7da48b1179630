/*
 * Converts RGBA rows into the program's two forms. ComposeOver builds a 24-bit BGR bitmap,
 * composing every pixel over a background, one row at a time through ComposeRowOver. AlphaPlaneOf
 * builds a 32-bit BGRA plane, but first scans for a pixel that is not opaque and returns an empty
 * bitmap if there is none. KeepIfTransparent makes the same check on a finished plane.
 */
#include "AlphaCompose.h"

#include <utility>

namespace kerfa {

void ComposeRowOver(const uint8_t* Rgba, int32_t Width, TColor Background,
                    uint8_t* Bgr) {
  const uint8_t BackR = GetRValue(Background);
  const uint8_t BackG = GetGValue(Background);
  const uint8_t BackB = GetBValue(Background);
  for (int32_t X = 0; X < Width; ++X, Rgba += 4, Bgr += 3) {
    const uint8_t A = Rgba[3];
    // The input is red, green, blue, alpha; the output is written blue, green, red.
    Bgr[0] = BlendOver(Rgba[2], A, BackB);
    Bgr[1] = BlendOver(Rgba[1], A, BackG);
    Bgr[2] = BlendOver(Rgba[0], A, BackR);
  }
}

Bitmap ComposeOver(std::span<const uint8_t> Rgba, int32_t Width, int32_t Height,
                   size_t Stride, TColor Background) {
  Bitmap Result(Width, Height);
  for (int32_t Y = 0; Y < Height; ++Y)
    ComposeRowOver(Rgba.subspan(size_t(Y) * Stride, size_t(Width) * 4).data(),
                   Width, Background, Result.ScanLine(Y));
  return Result;
}

bool HasTransparency(const Bitmap& Plane) {
  // A bitmap that is not 32-bit has no alpha byte, so it counts as opaque.
  if (Plane.Format() != PixelFormat::pf32bit) return false;
  for (int32_t Y = 0; Y < Plane.Height(); ++Y) {
    const uint8_t* Row = Plane.ScanLine(Y);
    for (int32_t X = 0; X < Plane.Width(); ++X)
      if (Row[size_t(X) * 4 + 3] != 255) return true;
  }
  return false;
}

Bitmap AlphaPlaneOf(std::span<const uint8_t> Rgba, int32_t Width,
                    int32_t Height, size_t Stride) {
  return AlphaPlaneOf(Rgba, Width, Height, Stride, Height);
}

Bitmap AlphaPlaneOf(std::span<const uint8_t> Rgba, int32_t Width,
                    int32_t Height, size_t Stride, int32_t Rows) {
  bool Transparent = false;
  // Only the first Rows rows are scanned, and the scan stops at the first pixel that is not
  // opaque.
  for (int32_t Y = 0; Y < Rows && !Transparent; ++Y) {
    const uint8_t* Row = Rgba.data() + size_t(Y) * Stride;
    for (int32_t X = 0; X < Width; ++X)
      if (Row[size_t(X) * 4 + 3] != 255) {
        Transparent = true;
        break;
      }
  }
  if (!Transparent) return Bitmap();
  // Rows from Rows up to Height are left as the Untouched bitmap holds them, for the caller to
  // fill.
  Bitmap Plane = Bitmap::Untouched(Width, Height, PixelFormat::pf32bit);
  for (int32_t Y = 0; Y < Rows; ++Y) {
    const uint8_t* From = Rgba.data() + size_t(Y) * Stride;
    uint8_t* To = Plane.ScanLine(Y);
    for (int32_t X = 0; X < Width; ++X, From += 4, To += 4) {
      To[0] = From[2];
      To[1] = From[1];
      To[2] = From[0];
      To[3] = From[3];
    }
  }
  return Plane;
}

Bitmap KeepIfTransparent(Bitmap&& Plane) {
  if (!HasTransparency(Plane)) return Bitmap();
  return std::move(Plane);
}

}  // namespace kerfa
