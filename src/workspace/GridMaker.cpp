#include "workspace/GridMaker.h"

#include <algorithm>
#include <cstdlib>

#include "common/Rounding.h"

namespace kerfa {

namespace {

// A stretch of one axis: a tile, or a gutter between tiles.
struct TPiece {
  int32_t From = 0;
  int32_t To = 0;
  bool Gutter = false;
  int32_t Middle() const { return From + (To - From) / 2; }
};

void Append(TGrid& Grid, const TGridLine& Line) {
  if (!Grid.AddLine(Line))
    throw EGridMaker("the grid needs more than " +
                     std::to_string(TGrid::kMaxLines) + " lines");
}

// A full line at At, the pointer at the middle of the picture along it.
void AppendFull(TGrid& Grid, TLineKind Kind, int32_t At) {
  const TPoint P = Kind == lkHorizontal ? TPoint{Grid.Width() / 2, At}
                                        : TPoint{At, Grid.Height() / 2};
  Append(Grid, Grid.FullLine(Kind, P));
}

// Full lines at every place where one piece meets the next.
void AppendFullLines(TGrid& Grid, TLineKind Kind,
                     const std::vector<TPiece>& Pieces) {
  for (size_t I = 1; I < Pieces.size(); ++I)
    AppendFull(Grid, Kind, Pieces[I].From);
}

// The pieces of [0, Extent) for Tiles, in order: the gaps between the tiles
// and after the last one are gutters.
std::vector<TPiece> Pieces(const std::vector<TPiece>& Tiles, int32_t Extent) {
  std::vector<TPiece> Result;
  int32_t At = 0;
  for (const TPiece& T : Tiles) {
    if (T.From > At) Result.push_back({At, T.From, true});
    Result.push_back(T);
    At = T.To;
  }
  if (At < Extent) Result.push_back({At, Extent, true});
  return Result;
}

std::vector<TPiece> SplitPieces(int32_t Extent, int32_t Count, int32_t Offset,
                                int32_t Gutter, const char* Axis) {
  const int64_t Room =
      int64_t(Extent) - 2 * int64_t(Offset) - int64_t(Count - 1) * Gutter;
  if (Count < 1 || Room < Count)
    throw EGridMaker(std::to_string(Count) + " " + Axis + " with gutters of " +
                     std::to_string(Gutter) + " and margins of " +
                     std::to_string(Offset) + " do not fit in " +
                     std::to_string(Extent) + " pixels");
  auto Share = [&](int32_t K) {
    return Offset + BankersRound(double(K) * double(Room) / Count);
  };
  std::vector<TPiece> Tiles;
  for (int32_t K = 0; K < Count; ++K)
    Tiles.push_back({Share(K) + K * Gutter, Share(K + 1) + K * Gutter});
  return Pieces(Tiles, Extent);
}

std::vector<TPiece> TilePieces(int32_t Extent, int32_t Size, int32_t Offset,
                               int32_t Gutter, const char* Axis) {
  if (Offset >= Extent)
    throw EGridMaker("an offset of " + std::to_string(Offset) +
                     " leaves no " + Axis + " in " + std::to_string(Extent) +
                     " pixels");
  std::vector<TPiece> Tiles;
  for (int64_t At = Offset; At < Extent; At += int64_t(Size) + Gutter)
    Tiles.push_back(
        {int32_t(At), int32_t(std::min<int64_t>(At + Size, Extent))});
  return Pieces(Tiles, Extent);
}

// Rows first, top to bottom, then columns, left to right: the boxes come
// in reading order.
void AppendTiles(TGrid& Grid, const std::vector<TPiece>& Columns,
                 const std::vector<TPiece>& Rows, TGutters& Gutters) {
  AppendFullLines(Grid, lkHorizontal, Rows);
  AppendFullLines(Grid, lkVertical, Columns);
  for (const TPiece& R : Rows)
    if (R.Gutter) Gutters.Add({0, R.From, Grid.Width(), R.To});
  for (const TPiece& C : Columns)
    if (C.Gutter) Gutters.Add({C.From, 0, C.To, Grid.Height()});
}

// ---- Finding cut lines

class TLineFinder {
 public:
  TLineFinder(TGrid& Grid, const Bitmap& Picture, int32_t Tolerance,
              TGutters& Gutters)
      : FGrid(Grid),
        FPicture(Picture),
        FTolerance(Tolerance),
        FGutters(Gutters) {}

  // Draws the lines found in Area and searches each tile they make, Depth
  // levels deep; at depth 0 a tile is only told from a gutter.
  void Find(const TRect& Area, bool Whole, int32_t Depth);

 private:
  // Whether the pixels from (X, Y), Count of them Step apart (3 bytes
  // along a row, a row's bytes down a column), are one colour.
  bool OneColour(int32_t X, int32_t Y, int32_t Count, int32_t Step) const;
  // Area cut across Kind's axis: runs of rows (Kind horizontal) or of
  // columns one colour across the whole area are gutters.
  std::vector<TPiece> Runs(const TRect& Area, TLineKind Kind) const;

  TGrid& FGrid;
  const Bitmap& FPicture;
  int32_t FTolerance;
  TGutters& FGutters;
};

bool TLineFinder::OneColour(int32_t X, int32_t Y, int32_t Count,
                            int32_t Step) const {
  const uint8_t* P = FPicture.ScanLine(Y) + size_t(X) * 3;
  uint8_t Low[3] = {P[0], P[1], P[2]};
  uint8_t High[3] = {P[0], P[1], P[2]};
  for (int32_t I = 1; I < Count; ++I) {
    P += Step;
    for (int C = 0; C < 3; ++C) {
      Low[C] = std::min(Low[C], P[C]);
      High[C] = std::max(High[C], P[C]);
      if (High[C] - Low[C] > FTolerance) return false;
    }
  }
  return true;
}

std::vector<TPiece> TLineFinder::Runs(const TRect& Area, TLineKind Kind) const {
  const bool Rows = Kind == lkHorizontal;
  const int32_t From = Rows ? Area.Top : Area.Left;
  const int32_t To = Rows ? Area.Bottom : Area.Right;
  std::vector<TPiece> Result;
  for (int32_t At = From; At < To; ++At) {
    const bool Gutter =
        Rows ? OneColour(Area.Left, At, Area.Width(), 3)
             : OneColour(At, Area.Top, Area.Height(), FPicture.RowBytes());
    if (Result.empty() || Result.back().Gutter != Gutter)
      Result.push_back({At, At + 1, Gutter});
    else
      Result.back().To = At + 1;
  }
  return Result;
}

void TLineFinder::Find(const TRect& Area, bool Whole, int32_t Depth) {
  const TPiece RowSpan{Area.Top, Area.Bottom};
  const TPiece ColumnSpan{Area.Left, Area.Right};
  // A partial line is drawn with the pointer strictly inside the gap it
  // spans, which needs two pixels along it.
  const std::vector<TPiece> Rows = Whole || Area.Width() >= 2
                                       ? Runs(Area, lkHorizontal)
                                       : std::vector<TPiece>{RowSpan};
  const std::vector<TPiece> Columns = Whole || Area.Height() >= 2
                                          ? Runs(Area, lkVertical)
                                          : std::vector<TPiece>{ColumnSpan};
  if ((Rows.size() == 1 && Rows[0].Gutter) ||
      (Columns.size() == 1 && Columns[0].Gutter)) {
    FGutters.Add(Area);
    return;
  }
  // Past the depth asked for, a tile is only told from a gutter.
  if (Depth < 1 || (Rows.size() == 1 && Columns.size() == 1)) return;

  if (Whole) {
    AppendTiles(FGrid, Columns, Rows, FGutters);
  } else {
    for (size_t I = 1; I < Rows.size(); ++I)
      Append(FGrid, FGrid.PartialLine(lkHorizontal,
                                      {ColumnSpan.Middle(), Rows[I].From}));
    // The columns are drawn band by band: a partial line stops at the
    // nearest crossing lines, which now include the rows just drawn.
    for (const TPiece& R : Rows) {
      if (R.Gutter || R.To - R.From < 2) continue;
      for (size_t I = 1; I < Columns.size(); ++I)
        Append(FGrid,
               FGrid.PartialLine(lkVertical, {Columns[I].From, R.Middle()}));
    }
    for (const TPiece& R : Rows)
      if (R.Gutter) FGutters.Add({Area.Left, R.From, Area.Right, R.To});
    for (const TPiece& C : Columns)
      if (C.Gutter) FGutters.Add({C.From, Area.Top, C.To, Area.Bottom});
  }

  for (const TPiece& R : Rows)
    for (const TPiece& C : Columns)
      if (!R.Gutter && !C.Gutter)
        Find({C.From, R.From, C.To, R.To}, false, Depth - 1);
}

}  // namespace

bool TGutters::Holds(const TSliceBox& Box) const {
  return std::any_of(FAreas.begin(), FAreas.end(), [&](const TRect& A) {
    return A.Left <= Box.Left && Box.Right <= A.Right && A.Top <= Box.Top &&
           Box.Bottom <= A.Bottom;
  });
}

void MakeSplitGrid(TGrid& Grid, int32_t Cols, int32_t Rows,
                   const TTileSpacing& S, TGutters& Gutters) {
  AppendTiles(Grid,
              SplitPieces(Grid.Width(), Cols, S.OffsetX, S.GutterX, "columns"),
              SplitPieces(Grid.Height(), Rows, S.OffsetY, S.GutterY, "rows"),
              Gutters);
}

void MakeTileGrid(TGrid& Grid, int32_t TileWidth, int32_t TileHeight,
                  const TTileSpacing& S, TGutters& Gutters) {
  if (TileWidth < 1 || TileHeight < 1)
    throw EGridMaker("a tile needs at least one pixel each way");
  AppendTiles(
      Grid,
      TilePieces(Grid.Width(), TileWidth, S.OffsetX, S.GutterX, "columns"),
      TilePieces(Grid.Height(), TileHeight, S.OffsetY, S.GutterY, "rows"),
      Gutters);
}

void MakeLineGrid(TGrid& Grid, const std::vector<TLineSpec>& Lines) {
  for (size_t I = 0; I < Lines.size(); ++I) {
    const TLineSpec& L = Lines[I];
    const bool Row = L.Kind == lkHorizontal;
    const std::string Name = (Row ? "h" : "v") + std::to_string(L.At);
    const int32_t Extent = Row ? Grid.Height() : Grid.Width();
    if (L.At <= 0 || L.At >= Extent)
      throw EGridMaker("line " + Name + " is not inside the picture: a " +
                       (Row ? "row" : "column") + " from 1 to " +
                       std::to_string(Extent - 1) + " cuts it");
    for (size_t J = 0; J < I; ++J)
      if (Lines[J].Kind == L.Kind && Lines[J].At == L.At)
        throw EGridMaker("line " + Name + " is given twice");
  }
  for (const TLineSpec& L : Lines) AppendFull(Grid, L.Kind, L.At);
}

void MakeAutoGrid(TGrid& Grid, const Bitmap& Picture, int32_t Tolerance,
                  int32_t Depth, TGutters& Gutters) {
  TLineFinder(Grid, Picture, Tolerance, Gutters)
      .Find({0, 0, Picture.Width(), Picture.Height()}, true, Depth);
}

void MakeGrid(TGrid& Grid, const TGridRecipe& R, const Bitmap& Picture,
              TGutters& Gutters) {
  switch (R.Method) {
    case TGridMethod::gmSplit:
      MakeSplitGrid(Grid, R.Across, R.Down, R.Spacing, Gutters);
      break;
    case TGridMethod::gmTile:
      MakeTileGrid(Grid, R.Across, R.Down, R.Spacing, Gutters);
      break;
    case TGridMethod::gmAuto:
      MakeAutoGrid(Grid, Picture, R.Tolerance, R.Depth, Gutters);
      break;
  }
}

}  // namespace kerfa
