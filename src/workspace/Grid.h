#pragma once
// The grid model: cut lines over a picture of W x H pixels, their crossings
// (cells), the slice boxes they make, the ten grid banks and the grid files.
// It draws nothing and knows no canvas, timer or services: whoever shows the
// lines is told of every line the model moves by itself (IGridView).
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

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

// Told before and after the model changes a line on its own (snapping, the
// lines that rest on a dragged line), so that a view drawing lines with an
// inverting pen can erase each line where it was and draw it where it is.
class IGridView {
 public:
  virtual ~IGridView() = default;
  virtual void LineChanging(int32_t Index) = 0;
  virtual void LineChanged(int32_t Index) = 0;
};

// One grid block of a grid file: the empty flag (1 byte), the line count
// (int32) and, for a stored grid, 33 bytes a line; integers little-endian.
// DecodeGridBlock reads the block at the start of Data into Bank and gives
// back where the next block starts: 5 + 33 x the line count read. A block
// the data cuts short, a count beyond the bank's capacity or an unknown line
// kind throws "Grid file <FileName> is damaged" before the bank is touched.
// No data at all reads as a stored grid of no lines.
int64_t DecodeGridBlock(std::span<const uint8_t> Data, TGridBank& Bank,
                        const std::string& FileName);
std::vector<uint8_t> EncodeGridBlock(const TGridBank& Bank);

class TGrid {
 public:
  static constexpr int32_t kMaxLines = TGridBank::kCapacity;
  static constexpr int32_t kMaxCells = 20000;
  static constexpr int32_t kMaxBoxes = 10000;
  static constexpr int32_t kNameCapacity = 80;
  static constexpr int32_t kBankCount = 10;

  TGrid();
  ~TGrid();
  TGrid(const TGrid&) = delete;
  TGrid& operator=(const TGrid&) = delete;

  // The picture the lines cut; lines and boxes are in its pixels.
  void SetImageSize(int32_t Width, int32_t Height);
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  // The view told of the lines the model moves; none by default.
  void SetView(IGridView* View) { FView = View; }

  // ---- Lines, cells, boxes
  void ComputeCells();
  // Merges identical lines (MergeIdenticalLines), then builds the boxes.
  void BuildBoxes();
  void SnapLines();
  bool IsEndAnchored(int32_t X, int32_t Y, TLineKind Kind) const;
  void ExtendLineEnd(int32_t Index, TLineEnd Which);
  // Removes every line; a locked grid is left with its one box.
  void ClearGrid();
  void ClearSelection();
  void RenameBox(int32_t Index, const std::string& Text);
  int32_t BoxAt(int32_t X, int32_t Y) const;
  bool LockGrid() const { return FLockGrid; }
  // False when Value is the present state (nothing happens).
  bool SetLockGrid(bool Value);

  int32_t LineCount() const { return FLineCount; }
  int32_t CellCount() const { return FCellCount; }
  int32_t BoxCount() const { return FBoxCount; }
  const TGridLine& Line(int32_t Index) const { return (*FLines)[Index]; }
  const TGridCell& Cell(int32_t Index) const { return (*FCells)[Index]; }
  const TSliceBox& Box(int32_t Index) const { return (*FBoxes)[Index]; }
  TSliceBox& Box(int32_t Index) { return (*FBoxes)[Index]; }
  // Appends a line; false (and nothing changes) when the table is full.
  bool AddLine(const TGridLine& Line);
  void RemoveLastLine() { --FLineCount; }

  // ---- Line editing
  // A full line of Kind through P: from edge to edge, both ends on the
  // edges.
  TGridLine FullLine(TLineKind Kind, TPoint P) const;
  // A partial line of Kind through P spanning the gap between the nearest
  // crossing lines that strictly span P.
  TGridLine PartialLine(TLineKind Kind, TPoint P) const;
  // Moves line Index across to P; with Stretch, its ends also reach the
  // gap around P when that lies beyond the extent it was drawn with. The
  // lines resting on it follow, then every loose end is snapped.
  void DragLine(int32_t Index, TPoint P, bool Stretch);
  // Closes the gap of line Index and renumbers every reference to the lines
  // after it; a reference to the deleted line itself becomes -1.
  void DeleteLine(int32_t Index);
  // The first line within 2 pixels of P across it and within its extent
  // along it, or -1.
  int32_t LineAt(TPoint P) const;
  // Removes every line identical to an earlier one: the same kind at the
  // same row (or column), from the same start to the same end. Such a line
  // adds nothing but the same crossings and boxes again. The view is told
  // of each line before it goes (LineChanging); a reference to it passes to
  // the line it repeated, and later lines are renumbered. The lines left,
  // their order and so the numbers of the boxes are those of the grid
  // without the repeats. False when there was none.
  bool MergeIdenticalLines();

  // ---- Banks and grid files
  void StoreBank(int32_t N);
  // False when the bank is empty or N is no bank: nothing happened.
  bool RecallBank(int32_t N);
  void ClearBanks();
  void SaveGridFile(const std::string& FileName) const;
  void LoadGridFile(const std::string& FileName);
  void SaveBankFile(const std::string& FileName, int32_t N) const;
  void LoadBankFile(const std::string& FileName, int32_t N);
  void SaveAllBanksFile(const std::string& FileName) const;
  void LoadAllBanksFile(const std::string& FileName);
  const TGridBank& Bank(int32_t N) const { return (*FBanks)[N]; }
  // The lines of Bank become the grid's: they are snapped to this picture
  // and the boxes of a locked grid are built again, all unselected.
  void ReplaceLines(const TGridBank& Bank);

 private:
  // The image's extent along a line of Kind.
  int32_t Extent(TLineKind Kind) const {
    return Kind == lkHorizontal ? FWidth : FHeight;
  }
  void Changing(int32_t Index) {
    if (FView) FView->LineChanging(Index);
  }
  void Changed(int32_t Index) {
    if (FView) FView->LineChanged(Index);
  }
  // Closes the gap of line Index; every reference to it becomes
  // Replacement, references to later lines are renumbered.
  void RemoveLine(int32_t Index, int32_t Replacement);

  std::unique_ptr<std::array<TGridLine, kMaxLines>> FLines;
  std::unique_ptr<std::array<TGridCell, kMaxCells>> FCells;
  std::unique_ptr<std::array<TSliceBox, kMaxBoxes>> FBoxes;
  std::unique_ptr<std::array<TGridBank, kBankCount>> FBanks;
  int32_t FLineCount = 0;
  int32_t FCellCount = 0;
  int32_t FBoxCount = 0;
  bool FLockGrid = false;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  IGridView* FView = nullptr;
};

}  // namespace kerfa
