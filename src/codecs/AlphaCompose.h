#pragma once
// Pictures that carry an alpha channel (PNG, WebP) become 24-bit bitmaps by
// composing every pixel over one background colour.
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/Bitmap.h"

namespace kerfa {

// One row of Width RGBA pixels composed as ComposeOver does, into Width
// blue, green, red pixels.
void ComposeRowOver(const uint8_t* Rgba, int32_t Width, TColor Background,
                    uint8_t* Bgr);

// A Width x Height bitmap from 8-bit RGBA rows of Stride bytes, each pixel
// composed over Background: c' = (a * c + (255 - a) * b) / 255, rounded to
// the nearest integer. Opaque pixels keep their colour exactly.
Bitmap ComposeOver(std::span<const uint8_t> Rgba, int32_t Width, int32_t Height,
                   size_t Stride, TColor Background);

}  // namespace kerfa
