#include "AlphaCompose.h"

namespace kerfa {
namespace {

uint8_t Blend(uint8_t Colour, uint8_t Alpha, uint8_t Back) {
  return uint8_t((Colour * Alpha + Back * (255 - Alpha) + 127) / 255);
}

}  // namespace

void ComposeRowOver(const uint8_t* Rgba, int32_t Width, TColor Background,
                    uint8_t* Bgr) {
  const uint8_t BackR = GetRValue(Background);
  const uint8_t BackG = GetGValue(Background);
  const uint8_t BackB = GetBValue(Background);
  for (int32_t X = 0; X < Width; ++X, Rgba += 4, Bgr += 3) {
    const uint8_t A = Rgba[3];
    Bgr[0] = Blend(Rgba[2], A, BackB);
    Bgr[1] = Blend(Rgba[1], A, BackG);
    Bgr[2] = Blend(Rgba[0], A, BackR);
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

}  // namespace kerfa
