/*
 * Integer points and rectangles whose Right and Bottom edges lie just outside them, with an
 * intersection that gives the all-zero rectangle when nothing overlaps.
 */
#pragma once
// Points and rectangles in pixels.
#include <cstdint>

namespace kerfa {

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  bool Empty() const { return Right <= Left || Bottom <= Top; }
  bool Contains(int32_t X, int32_t Y) const {
    return X >= Left && X < Right && Y >= Top && Y < Bottom;
  }
  friend bool operator==(const TRect&, const TRect&) = default;
};

inline TRect Intersect(const TRect& A, const TRect& B) {
  TRect R{A.Left > B.Left ? A.Left : B.Left, A.Top > B.Top ? A.Top : B.Top,
          A.Right < B.Right ? A.Right : B.Right,
          A.Bottom < B.Bottom ? A.Bottom : B.Bottom};
  // Disjoint rectangles give {0,0,0,0}, not an inverted one: {0,0,10,10} and {20,20,30,30} would
  // otherwise yield Left 20 and Right 10.
  if (R.Empty()) return TRect{};
  return R;
}

}  // namespace kerfa
