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
#include "workspace/GridHistory.h"
#include "workspace/GridTypes.h"

namespace kerfa {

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

// The names block that follows the grid block of a one-block grid file
// whose boxes carry names or a selection: the 8 characters KRFNAMES, the
// number of marked boxes (int32), then for each box its number (int32),
// flags (1 byte: 1 selected, 2 named) and, for a named box, the name's
// length in bytes (uint16, at most 320) and its UTF-8 bytes. A reader that
// knows only grid blocks reads the first block and stops there.
std::vector<uint8_t> EncodeBoxMarks(const std::vector<TBoxMark>& Marks);
// Whether Data starts with a names block.
bool IsBoxMarks(std::span<const uint8_t> Data);
// The marks of the names block at the start of Data; a block cut short or
// holding what no grid has throws "Grid file <FileName> is damaged".
std::vector<TBoxMark> DecodeBoxMarks(std::span<const uint8_t> Data,
                                     const std::string& FileName);

// What a grid file keeps of the boxes besides the lines.
enum class TMarksSaved { msNamesAndSelection, msNamesOnly };

class TGrid {
 public:
  static constexpr int32_t kMaxLines = TGridBank::kCapacity;
  // The most boxes lines can make: every box has a crossing of its own at
  // its top-left corner, and kMaxLines lines, half of them across and half
  // down, with the picture's edges make (kMaxLines / 2 + 2) squared
  // crossings. The cells and boxes are kept in tables that grow to what the
  // lines make.
  static constexpr int32_t kMaxBoxes = (kMaxLines / 2 + 2) * (kMaxLines / 2 + 2);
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
  const TGridCell& Cell(int32_t Index) const { return FCells[size_t(Index)]; }
  const TSliceBox& Box(int32_t Index) const { return FBoxes[size_t(Index)]; }
  TSliceBox& Box(int32_t Index) { return FBoxes[size_t(Index)]; }
  // Appends a line; false (and nothing changes) when the table is full.
  bool AddLine(const TGridLine& Line);
  void RemoveLastLine();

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
  // Also writes the names block when a box is named (or selected, unless
  // What says names only); a grid without either is a plain grid block.
  void SaveGridFile(const std::string& FileName,
                    TMarksSaved What = TMarksSaved::msNamesAndSelection) const;
  void LoadGridFile(const std::string& FileName);
  void SaveBankFile(const std::string& FileName, int32_t N) const;
  void LoadBankFile(const std::string& FileName, int32_t N);
  void SaveAllBanksFile(const std::string& FileName) const;
  void LoadAllBanksFile(const std::string& FileName);
  const TGridBank& Bank(int32_t N) const { return (*FBanks)[N]; }
  // The lines of Bank become the grid's: they are snapped to this picture
  // and the boxes of a locked grid are built again, all unselected.
  void ReplaceLines(const TGridBank& Bank);

  // ---- Box marks: selection and names that survive a grid file
  // The boxes selected or named by the user; unlocked, the marks a grid
  // file left for the next lock.
  std::vector<TBoxMark> Marks() const;
  // Locked: the marks are given to the boxes now. Unlocked: the next lock
  // gives them, as long as the lines are the present ones until then.
  void GiveMarks(std::vector<TBoxMark> Marks);

  // ---- Undo and redo
  // The window keeps a history of edits; kerfa-cut and a grid made by
  // hand keep none. Switching it on or off forgets every step.
  void KeepHistory(bool Value);
  // Every edit between the first BeginEdit and the matching EndEdit is one
  // step (one mouse gesture); an edit made outside one is a step of its
  // own. A step that changed nothing is not kept.
  void BeginEdit();
  void EndEdit();
  // An edit for as long as it lives.
  class TEdit {
   public:
    explicit TEdit(TGrid& Grid) : FGrid(Grid) { FGrid.BeginEdit(); }
    ~TEdit() { FGrid.EndEdit(); }
    TEdit(const TEdit&) = delete;
    TEdit& operator=(const TEdit&) = delete;

   private:
    TGrid& FGrid;
  };
  bool EditOpen() const { return FEditDepth > 0; }
  // Puts back the grid as it was before the last step done (Undo) or after
  // the last one undone (Redo): its lines, its lock as it was when the step
  // was made, and its boxes' selection and names. False when there is no
  // such step or an edit is open.
  bool Undo();
  bool Redo();
  bool CanUndo() const { return FHistory.CanUndo(); }
  bool CanRedo() const { return FHistory.CanRedo(); }
  // Moves line Index by DX, DY pixels as a drag would, within the picture:
  // one step.
  void NudgeLine(int32_t Index, int32_t DX, int32_t DY);
  // Moves line Index to Position (its row, or its column) as a drag would,
  // within the picture: one step.
  void MoveLineTo(int32_t Index, int32_t Position);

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
  TGridState State() const;
  void PutBack(const TGridState& State);
  void ApplyMarks(const std::vector<TBoxMark>& Marks);

  std::unique_ptr<std::array<TGridLine, kMaxLines>> FLines;
  std::vector<TGridCell> FCells;
  std::vector<TSliceBox> FBoxes;
  std::unique_ptr<std::array<TGridBank, kBankCount>> FBanks;
  int32_t FLineCount = 0;
  int32_t FCellCount = 0;
  int32_t FBoxCount = 0;
  bool FLockGrid = false;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  IGridView* FView = nullptr;
  // Marks a grid file left for the next lock, and the lines they go with.
  std::vector<TBoxMark> FPendingMarks;
  std::vector<TGridLine> FPendingLines;
  bool FKeepHistory = false;
  int32_t FEditDepth = 0;
  TGridState FEditBefore;
  TGridHistory FHistory;
};

}  // namespace kerfa
