#pragma once
// The picture the export tests cut.
#include "common/Bitmap.h"

namespace kerfa::test {

// 40 x 30 pixels in 60 colours (tiles of 4 x 5), so that every box cut from
// it has more than two colours (BMP stays at 24 bits) and GIF keeps every
// colour.
inline Bitmap Tiles() {
  Bitmap B(40, 30);
  for (int32_t Y = 0; Y < 30; ++Y)
    for (int32_t X = 0; X < 40; ++X)
      B.SetPixel(X, Y, RGB(uint8_t(X / 4 * 20), uint8_t(Y / 5 * 30), 77));
  return B;
}

}  // namespace kerfa::test
