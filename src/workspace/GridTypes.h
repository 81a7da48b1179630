#pragma once
// The records of the grid model: lines, their crossings (cells), slice
// boxes and grid banks, with the axis helpers every part of it uses.
#include <array>
#include <cstdint>
#include <string>

#include "common/Geometry.h"

namespace kerfa {

enum class TLineKind : uint8_t { lkHorizontal = 0, lkVertical = 1, lkNone = 2 };
using enum TLineKind;

struct TGridLine {
  TLineKind Kind = lkNone;
  int32_t Start = 0;
  int32_t End = 0;
  int32_t DrawnStart = 0;
  int32_t DrawnEnd = 0;
  int32_t X = 0;
  int32_t Y = 0;
  int32_t StartLine = -1;
  int32_t EndLine = -1;
  bool operator==(const TGridLine&) const = default;
};

enum class TCrossingKind : uint8_t {
  ckVerticalEnds = 0,
  ckHorizontalEnds = 1,
  ckThrough = 2
};
using enum TCrossingKind;

struct TGridCell {
  int32_t X = 0;
  int32_t Y = 0;
  bool Terminal = false;
  TCrossingKind Kind = ckThrough;
};

struct TSliceBox {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  bool Selected = false;
  std::string Name;  // at most 80 characters
  bool UserNamed = false;
};

enum class TLineEnd { leStart, leEnd };

struct TGridBank {
  static constexpr int32_t kCapacity = 1000;
  std::array<TGridLine, kCapacity> Lines;
  bool Empty = true;
  int32_t LineCount = 0;
};

// The axis helpers: a horizontal line runs along x and sits at a row, a
// vertical one runs along y and sits at a column.
inline bool IsLine(const TGridLine& L) {
  return L.Kind == lkHorizontal || L.Kind == lkVertical;
}
inline TLineKind CrossingKind(TLineKind Kind) {
  return Kind == lkHorizontal ? lkVertical : lkHorizontal;
}
// The row of a horizontal line, the column of a vertical one.
inline int32_t LinePosition(const TGridLine& L) {
  return L.Kind == lkHorizontal ? L.Y : L.X;
}
// P's coordinate along a line of Kind (x for a horizontal line) and across
// it.
inline int32_t Along(TLineKind Kind, TPoint P) {
  return Kind == lkHorizontal ? P.X : P.Y;
}
inline int32_t Across(TLineKind Kind, TPoint P) {
  return Kind == lkHorizontal ? P.Y : P.X;
}

}  // namespace kerfa
