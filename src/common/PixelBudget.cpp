#include "PixelBudget.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace kerfa {

int64_t MaxPixels() {
  const char* Text = std::getenv(kMaxPixelsVariable);
  if (!Text || !*Text) return kDefaultMaxPixels;
  int64_t Value = 0;
  const char* End = Text + std::strlen(Text);
  const auto [Ptr, Ec] = std::from_chars(Text, End, Value);
  // NOTE: a value that is not a number leaves the default in force rather
  // than lifting the bound.
  if (Ec != std::errc() || Ptr != End || Value < 0) return kDefaultMaxPixels;
  return Value;
}

void CheckPixelBudget(int64_t Width, int64_t Height) {
  const int64_t Budget = MaxPixels();
  if (Budget > 0 && Width > 0 && Height > 0 && Width > Budget / Height)
    throw ECodecFailure::TooLarge(Width, Height, TSizeLimit::slPixelBudget,
                                  Budget);
}

}  // namespace kerfa
