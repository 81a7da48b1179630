#include "AlphaCompose.h"

namespace kerfa {
namespace {

uint8_t Blend(uint8_t Colour, uint8_t Alpha, uint8_t Back) {
  return uint8_t((Colour * Alpha + Back * (255 - Alpha) + 127) / 255);
}

}  // namespace

Bitmap ComposeOver(std::span<const uint8_t> Rgba, int32_t Width, int32_t Height,
                   size_t Stride, TColor Background) {
  Bitmap Result(Width, Height);
  const uint8_t BackR = GetRValue(Background);
  const uint8_t BackG = GetGValue(Background);
  const uint8_t BackB = GetBValue(Background);
  for (int32_t Y = 0; Y < Height; ++Y) {
    const uint8_t* Src =
        Rgba.subspan(size_t(Y) * Stride, size_t(Width) * 4).data();
    uint8_t* Dst = Result.ScanLine(Y);
    for (int32_t X = 0; X < Width; ++X, Src += 4, Dst += 3) {
      const uint8_t A = Src[3];
      Dst[0] = Blend(Src[2], A, BackB);
      Dst[1] = Blend(Src[1], A, BackG);
      Dst[2] = Blend(Src[0], A, BackR);
    }
  }
  return Result;
}

}  // namespace kerfa
