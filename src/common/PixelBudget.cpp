/*
 * Reads the KERFA_MAX_PIXELS budget and the physical memory and throws the too-large failure when
 * a picture's pixels pass the budget or its bytes pass half of memory. An explicit budget always
 * takes precedence, and a picture read in bands is bounded by nothing else.
 */
#include "PixelBudget.h"

#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace kerfa {

std::optional<int64_t> ExplicitMaxPixels() {
  const char* Text = std::getenv(kMaxPixelsVariable);
  if (!Text || !*Text) return std::nullopt;
  int64_t Value = 0;
  const char* End = Text + std::strlen(Text);
  const auto [Ptr, Ec] = std::from_chars(Text, End, Value);
  // NOTE: a value that is not a number leaves the default in force rather
  // than lifting the bound.
  if (Ec != std::errc() || Ptr != End || Value < 0) return std::nullopt;
  return Value;
}

int64_t PictureMemoryLimit() {
  const long Pages = sysconf(_SC_PHYS_PAGES);
  const long PageSize = sysconf(_SC_PAGESIZE);
  // NOTE: where the system cannot tell, a machine of 2 GiB is assumed.
  if (Pages <= 0 || PageSize <= 0) return int64_t(1) << 30;
  return int64_t(Pages) * PageSize / 2;
}

int64_t MaxPixels() {
  if (const std::optional<int64_t> Budget = ExplicitMaxPixels()) return *Budget;
  // Without a budget, half of memory at 3 bytes a pixel: with 8 GiB of memory, 4 GiB / 3 is
  // 1431655765 pixels.
  return PictureMemoryLimit() / 3;
}

void CheckPixelBudget(int64_t Width, int64_t Height, TPictureHeld Held) {
  if (Held == TPictureHeld::phWhole) return CheckPixelBudget(Width, Height);
  const std::optional<int64_t> Budget = ExplicitMaxPixels();
  // Dividing the budget by Height keeps Width * Height from overflowing; a budget of 0 skips the
  // check.
  if (Budget && *Budget > 0 && Width > 0 && Height > 0 &&
      Width > *Budget / Height)
    throw ECodecFailure::TooLarge(Width, Height, TSizeLimit::slPixelBudget,
                                  *Budget);
}

void CheckPixelBudget(int64_t Width, int64_t Height, TAlphaPlane Alpha) {
  if (Width <= 0 || Height <= 0) return;
  if (ExplicitMaxPixels())
    return CheckPixelBudget(Width, Height, TPictureHeld::phInBands);
  const int64_t Limit = PictureMemoryLimit();
  // With a limit of 8 GiB and the alpha plane kept, 8589934592 / 7 / 40000 is 30678, so a 40000 x
  // 40000 picture is refused.
  const int64_t BytesPerPixel = Alpha == TAlphaPlane::apKept ? 7 : 3;
  if (Width > Limit / BytesPerPixel / Height)
    throw ECodecFailure::TooLarge(Width, Height, TSizeLimit::slMemory, Limit);
}

}  // namespace kerfa
