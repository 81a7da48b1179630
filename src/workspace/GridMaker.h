#pragma once
// Whole grids made at once, by the window's grid maker and by kerfa-cut:
// equal splits, fixed tiles, lines at given places and the cut lines found
// in a sprite sheet. Every line is made as
// the window's mouse makes it (a full line, or a partial line spanning the
// gap around the pointer), with the pointer at the middle of the line's
// span, so a grid made here is the grid a user gets by drawing the same
// lines in the same order, line table and boxes alike.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/Bitmap.h"
#include "common/Geometry.h"
#include "workspace/Grid.h"

namespace kerfa {

// A grid that cannot be made for this picture: tiles that do not fit, a
// line outside it, more lines than the grid holds.
struct EGridMaker : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The strips between the tiles: boxes inside them hold no tile and are not
// written unless asked for by number.
class TGutters {
 public:
  void Add(const TRect& Area) {
    if (!Area.Empty()) FAreas.push_back(Area);
  }
  bool Holds(const TSliceBox& Box) const;
  const std::vector<TRect>& Areas() const { return FAreas; }

 private:
  std::vector<TRect> FAreas;
};

struct TLineSpec {
  TLineKind Kind = lkHorizontal;
  int32_t At = 0;  // the row of a horizontal line, the column of a vertical
};

// Each maker appends lines to Grid, whose picture size is set, and records
// its gutters in Gutters.

// Where the tiles of a split or tiled grid lie: the margin before the first
// column and row, and the gutters between columns and between rows.
struct TTileSpacing {
  int32_t OffsetX = 0;
  int32_t OffsetY = 0;
  int32_t GutterX = 0;
  int32_t GutterY = 0;
};

// Cols x Rows tiles of equal size, a margin of the offset on both sides of
// the picture and the gutters between them. What is left is shared as the
// window rounds: tile k starts at the offset plus round(k x room / count)
// plus k gutters, halves to the even neighbour.
void MakeSplitGrid(TGrid& Grid, int32_t Cols, int32_t Rows,
                   const TTileSpacing& Spacing, TGutters& Gutters);

// Tiles of TileWidth x TileHeight from the offset, a gutter apart; the
// last column and row take what is left.
void MakeTileGrid(TGrid& Grid, int32_t TileWidth, int32_t TileHeight,
                  const TTileSpacing& Spacing, TGutters& Gutters);

// Full lines at the given places, in the given order. A line on the edge
// of the picture or given twice is refused.
void MakeLineGrid(TGrid& Grid, const std::vector<TLineSpec>& Lines);

// Cut lines found in Picture (24 bits): runs of rows that are one colour
// across the whole picture, and runs of columns that are one colour down
// it, become full lines at both sides of each run; inside each tile so
// made the same search is repeated across that tile alone, with partial
// lines, Depth searches deep in all (1: the whole picture's only). One
// colour means that in each of red, green and blue the values differ by at
// most Tolerance. The runs are the gutters; a tile that is one colour
// throughout is a gutter too.
void MakeAutoGrid(TGrid& Grid, const Bitmap& Picture, int32_t Tolerance,
                  int32_t Depth, TGutters& Gutters);

// The settings of a split, tiled or found grid, as the window's grid maker
// and kerfa-cut's options give them.
enum class TGridMethod { gmSplit, gmTile, gmAuto };

struct TGridRecipe {
  TGridMethod Method = TGridMethod::gmSplit;
  int32_t Across = 1;     // columns of a split, the width of a tile
  int32_t Down = 1;       // rows of a split, the height of a tile
  TTileSpacing Spacing;   // a split's and a tile's
  int32_t Tolerance = 0;  // a found grid's
  int32_t Depth = 1;
};

// The ranges the settings are taken from.
constexpr int32_t kMaxSpacing = 65535;
constexpr int32_t kMaxTolerance = 255;
constexpr int32_t kMaxDepth = 100;

// The maker of Recipe's method; Picture (24 bits) is read by the search
// for cut lines only.
void MakeGrid(TGrid& Grid, const TGridRecipe& Recipe, const Bitmap& Picture,
              TGutters& Gutters);

}  // namespace kerfa
