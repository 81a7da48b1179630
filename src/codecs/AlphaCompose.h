#pragma once
// Pictures with transparency. The program holds every picture as a 24-bit
// bitmap, its transparent pixels composed over one background colour: that
// is what BMP, JPEG and PCX files are written from. A picture whose file
// has a pixel that is not opaque also keeps an alpha plane beside it: a
// 32-bit bitmap of its straight (not premultiplied) colours, blue, green,
// red, with the pixel's alpha as the fourth byte (0 transparent, 255
// opaque). Opaque pictures have no plane, so it costs them nothing.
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
// composed over Background with BlendOver.
Bitmap ComposeOver(std::span<const uint8_t> Rgba, int32_t Width, int32_t Height,
                   size_t Stride, TColor Background);

// True when some pixel of the alpha plane Plane is not opaque.
bool HasTransparency(const Bitmap& Plane);

// The alpha plane of 8-bit RGBA rows of Stride bytes; empty when every
// pixel is opaque.
Bitmap AlphaPlaneOf(std::span<const uint8_t> Rgba, int32_t Width,
                    int32_t Height, size_t Stride);
// The same for a picture of Height rows whose first Rows only Rgba holds:
// the plane's other rows are left untouched, for SettleRows.
Bitmap AlphaPlaneOf(std::span<const uint8_t> Rgba, int32_t Width,
                    int32_t Height, size_t Stride, int32_t Rows);

// Plane itself when some pixel of it is not opaque; else it is emptied, so
// that an opaque picture carries none.
Bitmap KeepIfTransparent(Bitmap&& Plane);

}  // namespace kerfa
