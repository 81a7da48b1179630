#pragma once
// The largest picture a decoder builds.
//
// A picture's storage is committed as its rows are decoded, so a file that
// declares a picture far larger than the data it holds costs what its data
// fills, not what its header says. What remains is a bound on what the
// machine can hold at all: a picture whose bytes (3 a pixel, 4 more for an
// alpha plane) would take more than half of the physical memory is refused
// before anything is allocated.
//
// The environment variable KERFA_MAX_PIXELS replaces that bound with a
// number of pixels: a decimal number, or 0 for no bound beyond the bitmap's
// own limits.
#include <cstdint>
#include <optional>
#include <string>

#include "CodecFailure.h"

namespace kerfa {

inline constexpr const char* kMaxPixelsVariable = "KERFA_MAX_PIXELS";

// Whether a picture keeps an alpha plane beside its 24-bit pixels.
enum class TAlphaPlane { apNone, apKept };

// The budget KERFA_MAX_PIXELS sets (0 for none); nothing when it is not set.
std::optional<int64_t> ExplicitMaxPixels();

// Half of the physical memory, in bytes.
int64_t PictureMemoryLimit();

// The most pixels a 24-bit picture may have: the explicit budget, else as
// many as half of the memory holds; 0 when there is no bound.
int64_t MaxPixels();

// Throws the too-large failure when a Width x Height picture is beyond the
// explicit budget (TSizeLimit::slPixelBudget) or, without one, when its
// bytes are more than half of the memory (TSizeLimit::slMemory).
void CheckPixelBudget(int64_t Width, int64_t Height,
                      TAlphaPlane Alpha = TAlphaPlane::apNone);

// How a picture is read: whole into memory, or in bands that are written
// out and dropped.
enum class TPictureHeld { phWhole, phInBands };

// CheckPixelBudget for a picture held whole; for one read in bands, only
// an explicit budget bounds it.
void CheckPixelBudget(int64_t Width, int64_t Height, TPictureHeld Held);

}  // namespace kerfa
