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

EImageTooLarge::EImageTooLarge(const std::string& Format, int64_t Width,
                               int64_t Height)
    : EInvalidGraphic(Format + " image too large: " + std::to_string(Width) +
                      " x " + std::to_string(Height) +
                      " pixels, over the limit of " +
                      std::to_string(MaxPixels()) + " pixels (" +
                      kMaxPixelsVariable + ")") {}

void CheckPixelBudget(const char* Format, int64_t Width, int64_t Height) {
  const int64_t Budget = MaxPixels();
  if (Budget > 0 && Width > 0 && Height > 0 && Width > Budget / Height)
    throw EImageTooLarge(Format, Width, Height);
}

}  // namespace kerfa
