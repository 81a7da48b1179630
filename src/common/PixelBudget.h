#pragma once
// The largest picture, in pixels, that a decoder builds.
//
// Many files can declare a picture far larger than the data they hold:
// run-length and CCITT coding, JPEG and metafiles draw a whole picture from
// a few bytes, and a file cut short leaves the rest of its picture blank.
// Without a bound of its own a file of a few dozen bytes makes the program
// allocate and fill a gigabyte, and then hold several copies of it. Every
// decoder therefore checks the declared size against this budget before it
// allocates anything.
//
// The budget is 89,478,485 pixels (a quarter GiB of 24-bit pixels) unless
// the environment variable KERFA_MAX_PIXELS gives another: a decimal number
// of pixels, or 0 for no budget beyond the bitmap's own limits.
#include <cstdint>
#include <string>

#include "CodecFailure.h"

namespace kerfa {

inline constexpr int64_t kDefaultMaxPixels = (int64_t(1) << 30) / 4 / 3;
inline constexpr const char* kMaxPixelsVariable = "KERFA_MAX_PIXELS";

// The budget in force; 0 when there is none.
int64_t MaxPixels();

// Throws the too-large failure (TSizeLimit::slPixelBudget) when Width x
// Height pixels exceed the budget.
void CheckPixelBudget(int64_t Width, int64_t Height);

}  // namespace kerfa
