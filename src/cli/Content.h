#pragma once
// Which pixels of a picture hold something: the ones that are not fully
// transparent and, where a background colour is given, differ from it by
// more than a tolerance. Trimming a slice to its content, leaving out
// empty slices and finding the sprites of a sheet all ask this one
// question.
#include <cstdint>
#include <optional>
#include <vector>

#include "common/Bitmap.h"
#include "common/Color.h"
#include "common/Geometry.h"

namespace kerfa {

class TContentTest {
 public:
  // Picture must be 24 bits; Alpha, when given, is its alpha plane (32
  // bits, alpha the fourth byte). A pixel is empty when its alpha is 0, or
  // when each of its red, green and blue values lies within Tolerance of
  // Background's.
  TContentTest(const Bitmap& Picture, const Bitmap* Alpha,
               std::optional<TColor> Background, int32_t Tolerance);

  bool Empty(int32_t X, int32_t Y) const;
  // The smallest rectangle inside Area that holds every pixel of Area that
  // is not empty; an empty rectangle when there is none.
  TRect ContentBounds(const TRect& Area) const;
  int32_t Width() const { return FPicture.Width(); }
  int32_t Height() const { return FPicture.Height(); }

 private:
  bool RowEmpty(int32_t Y, int32_t Left, int32_t Right) const;
  bool ColumnEmpty(int32_t X, int32_t Top, int32_t Bottom) const;

  const Bitmap& FPicture;
  const Bitmap* FAlpha;
  bool FByColour;
  uint8_t FLow[3] = {};  // blue, green, red
  uint8_t FHigh[3] = {};
};

// The bounding rectangles of the picture's regions of pixels that are not
// empty, pixels touching at an edge or a corner being one region. Regions
// whose rectangles lie at most Merge pixels apart across and down are one
// region (a negative Merge merges nothing). In reading order: rows of
// rectangles whose spans down overlap, top down, each left to right.
std::vector<TRect> FindSprites(const TContentTest& Content, int32_t Merge);

}  // namespace kerfa
