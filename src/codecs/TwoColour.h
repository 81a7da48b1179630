#pragma once
// The two-colour test of the BMP and PCX writers: a picture of exactly two
// colours is written at 1 bit per pixel in those two colours, the darker
// one at index 0.
#include <optional>

#include "common/Bitmap.h"

namespace kerfa {

// Brightness of a colour, (30 R + 59 G + 11 B) / 100 rounded half to even.
int32_t Brightness(TColor Color);

// For a 24-bit Source of exactly two distinct colours, a 1-bit bitmap of the
// same size whose table holds the two colours: the darker colour at bit 0,
// the lighter at bit 1; with equal brightness the top-left pixel's colour
// keeps bit 0. Any other number of colours gives nullopt. A 1-bit Source stands
// for the 24-bit picture of its table's colours and gives what that picture
// would give.
std::optional<Bitmap> TwoColourBitmap(const Bitmap& Source);

}  // namespace kerfa
