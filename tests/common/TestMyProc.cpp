/*
 * Checks the string helpers, which count characters as UTF-8 code points, and rounding of exact
 * halves to the nearest even integer, negative values included.
 */
#include <gtest/gtest.h>

#include "common/MyProc.h"
#include "common/Rounding.h"

namespace kerfa {
namespace {

TEST(MyProc, StringHelpers) {
  EXPECT_EQ(PadLeft("12", 4, "0"), "0012");
  // When the text is already longer than the width, PadLeft keeps the rightmost characters: 12345
  // at width 4 loses its leading 1.
  EXPECT_EQ(PadLeft("12345", 4, "0"), "2345");
  EXPECT_EQ(RightChars("abc", 5), "abc");
  EXPECT_EQ(RightChars("abcdef", 2), "ef");
  EXPECT_EQ(CharString("x", 0), "");
  EXPECT_EQ(CountChar("a.b.c", "."), 2);
  // Characters are code points, not bytes.
  EXPECT_EQ(RightChars("h\xC3\xA9llo", 4), "\xC3\xA9llo");
  EXPECT_EQ(LeftChars("\xC3\xA9t\xC3\xA9", 2), "\xC3\xA9t");
  EXPECT_EQ(Trim(" \t.TGA\n"), ".TGA");
}

TEST(Rounding, HalvesGoToEven) {
  const struct {
    double V;
    int32_t Expected;
  } Cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0},
               {-1.5, -2}, {1.3, 1}, {2.6, 3}, {3.9, 4}, {-2.6, -3}};
  for (const auto& C : Cases) EXPECT_EQ(BankersRound(C.V), C.Expected) << C.V;
}

}  // namespace
}  // namespace kerfa
