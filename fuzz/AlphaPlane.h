#pragma once
// What every decoder's alpha plane must be: empty, or a 32-bit bitmap of the
// picture's size with a pixel that is not opaque, whose opaque pixels have
// exactly the colours the composed picture shows.
#include "codecs/AlphaCompose.h"
#include "common/Bitmap.h"

namespace kerfa::fuzz {

inline void CheckAlphaPlane(const Bitmap& Picture, const Bitmap& Alpha) {
  if (Alpha.Empty()) return;
  if (Alpha.Format() != PixelFormat::pf32bit ||
      Alpha.Width() != Picture.Width() || Alpha.Height() != Picture.Height() ||
      !HasTransparency(Alpha))
    __builtin_trap();
  for (int32_t Y = 0; Y < Alpha.Height(); ++Y)
    for (int32_t X = 0; X < Alpha.Width(); ++X)
      if (Alpha.ScanLine(Y)[X * 4 + 3] == 255 &&
          Alpha.Pixel(X, Y) != Picture.Pixel(X, Y))
        __builtin_trap();
}

}  // namespace kerfa::fuzz
