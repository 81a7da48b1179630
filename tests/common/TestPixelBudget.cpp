// The largest picture read: by default as many bytes of picture and alpha
// plane as half of the memory holds, none for a picture read in bands; an
// explicit KERFA_MAX_PIXELS in pixels instead, in bands too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "common/PixelBudget.h"

namespace kerfa {
namespace {

// KERFA_MAX_PIXELS set (or, with nothing, unset) while it lives.
class TBudgetVariable {
 public:
  explicit TBudgetVariable(const std::optional<std::string>& Value) {
    if (const char* Old = std::getenv(kMaxPixelsVariable)) FOld = Old;
    if (Value)
      setenv(kMaxPixelsVariable, Value->c_str(), 1);
    else
      unsetenv(kMaxPixelsVariable);
  }
  ~TBudgetVariable() {
    if (FOld)
      setenv(kMaxPixelsVariable, FOld->c_str(), 1);
    else
      unsetenv(kMaxPixelsVariable);
  }

 private:
  std::optional<std::string> FOld;
};

// Half of the memory, as the system tells it.
int64_t HalfTheMemory() {
  return int64_t(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE) / 2;
}

// The limit a picture of Width x Height is refused by; nothing when it is
// accepted.
std::optional<TSizeLimit> RefusedBy(int64_t Width, int64_t Height,
                                    TAlphaPlane Alpha = TAlphaPlane::apNone) {
  try {
    CheckPixelBudget(Width, Height, Alpha);
  } catch (const ECodecFailure& E) {
    EXPECT_EQ(E.Reason(), TCodecFailure::cfTooLarge);
    return E.Limit();
  }
  return std::nullopt;
}

std::optional<TSizeLimit> RefusedInBands(int64_t Width, int64_t Height) {
  try {
    CheckPixelBudget(Width, Height, TPictureHeld::phInBands);
  } catch (const ECodecFailure& E) {
    return E.Limit();
  }
  return std::nullopt;
}

TEST(PixelBudget, APictureHeldWholeMayTakeHalfOfTheMemory) {
  const TBudgetVariable Unset(std::nullopt);
  const int64_t Half = HalfTheMemory();
  ASSERT_GT(Half, 0);
  EXPECT_EQ(PictureMemoryLimit(), Half);
  EXPECT_EQ(MaxPixels(), Half / 3);

  // The tallest picture 10000 pixels wide that fits, at 3 bytes a pixel
  // and at 7 with an alpha plane, and one row more.
  constexpr int64_t Width = 10000;
  const int64_t Opaque = Half / 3 / Width;
  const int64_t Transparent = Half / 7 / Width;
  EXPECT_EQ(RefusedBy(Width, Opaque), std::nullopt);
  EXPECT_EQ(RefusedBy(Width, Opaque + 1), TSizeLimit::slMemory);
  EXPECT_EQ(RefusedBy(Width, Transparent, TAlphaPlane::apKept), std::nullopt);
  EXPECT_EQ(RefusedBy(Width, Transparent + 1, TAlphaPlane::apKept),
            TSizeLimit::slMemory);
  EXPECT_EQ(RefusedBy(Width, Transparent + 1), std::nullopt);
  // Read in bands, a picture has no limit.
  EXPECT_EQ(RefusedInBands(Width, Opaque * 1000), std::nullopt);

  try {
    CheckPixelBudget(Width, Opaque + 1);
  } catch (const ECodecFailure& E) {
    EXPECT_EQ(std::string(E.what()),
              "image too large: 10000 x " + std::to_string(Opaque + 1) +
                  " pixels, over half of this machine's memory (" +
                  std::to_string(Half >> 20) +
                  " MiB; KERFA_MAX_PIXELS sets another limit)");
  }
}

TEST(PixelBudget, CameraPhotosAndPanoramasOpenWithoutTheVariable) {
  const TBudgetVariable Unset(std::nullopt);
  // 16000 x 12000 pixels with an alpha plane take 1.3 GB.
  if (HalfTheMemory() < int64_t(16000) * 12000 * 7)
    GTEST_SKIP() << "a machine of less than 2.7 GB";
  for (const auto& [Width, Height] :
       {std::pair{12000, 9000}, {16000, 12000}, {20000, 15000}}) {
    EXPECT_EQ(RefusedBy(Width, Height), std::nullopt) << Width;
    EXPECT_EQ(RefusedBy(Width, Height, TAlphaPlane::apKept), std::nullopt)
        << Width;
  }
}

TEST(PixelBudget, TheVariableSetsALimitInPixelsEverywhere) {
  const struct {
    const char* Value;
    int64_t Width, Height;
    std::optional<TSizeLimit> Whole, Bands;
  } Cases[] = {
      {"1200", 40, 30, std::nullopt, std::nullopt},
      {"1200", 41, 30, TSizeLimit::slPixelBudget, TSizeLimit::slPixelBudget},
      // 0: no limit at all, whatever the memory.
      {"0", 65535, 65535, std::nullopt, std::nullopt},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.Value) + " " + std::to_string(C.Width));
    const TBudgetVariable Set(std::string(C.Value));
    EXPECT_EQ(RefusedBy(C.Width, C.Height), C.Whole);
    EXPECT_EQ(RefusedBy(C.Width, C.Height, TAlphaPlane::apKept), C.Whole);
    EXPECT_EQ(RefusedInBands(C.Width, C.Height), C.Bands);
  }
  {
    const TBudgetVariable Set(std::string("1199"));
    EXPECT_EQ(MaxPixels(), 1199);
  }
  // Not a number: the default stays.
  const TBudgetVariable NotANumber(std::string("many"));
  EXPECT_EQ(ExplicitMaxPixels(), std::nullopt);
  EXPECT_EQ(MaxPixels(), HalfTheMemory() / 3);
}

}  // namespace
}  // namespace kerfa
