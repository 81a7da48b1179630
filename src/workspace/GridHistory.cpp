#include "workspace/GridHistory.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "common/MyProc.h"
#include "workspace/Grid.h"

namespace kerfa {

void TGridHistory::Record(TGridState Before, TGridState After) {
  FSteps.erase(FSteps.begin() + std::ptrdiff_t(FDone), FSteps.end());
  FSteps.push_back({std::move(Before), std::move(After)});
  if (FSteps.size() > kDepth) FSteps.pop_front();
  FDone = FSteps.size();
}

const TGridState* TGridHistory::Undo() {
  if (!CanUndo()) return nullptr;
  return &FSteps[--FDone].Before;
}

const TGridState* TGridHistory::Redo() {
  if (!CanRedo()) return nullptr;
  return &FSteps[FDone++].After;
}

void TGridHistory::Clear() {
  FSteps.clear();
  FDone = 0;
}

// ---- The grid's side: its state, its marks and its edits.

std::vector<TBoxMark> TGrid::Marks() const {
  std::vector<TBoxMark> Marks;
  if (!FLockGrid) {
    if (std::equal(FLines->begin(), FLines->begin() + FLineCount,
                   FPendingLines.begin(), FPendingLines.end()))
      Marks = FPendingMarks;
    return Marks;
  }
  for (int32_t I = 0; I < FBoxCount; ++I) {
    const TSliceBox& B = FBoxes[I];
    if (!B.Selected && !B.UserNamed) continue;
    Marks.push_back(
        {I, B.Selected, B.UserNamed, B.UserNamed ? B.Name : std::string()});
  }
  return Marks;
}

void TGrid::ApplyMarks(const std::vector<TBoxMark>& Marks) {
  // NOTE: marks are given by box number; a number the grid does not reach
  // (a grid file read onto a picture that makes fewer boxes) is dropped.
  for (const TBoxMark& M : Marks) {
    if (M.Index < 0 || M.Index >= FBoxCount) continue;
    TSliceBox& B = FBoxes[M.Index];
    B.Selected = M.Selected;
    if (!M.UserNamed) continue;
    B.Name = LeftChars(M.Name, kNameCapacity);
    B.UserNamed = true;
  }
}

void TGrid::GiveMarks(std::vector<TBoxMark> Marks) {
  TEdit Edit(*this);
  if (FLockGrid) {
    ApplyMarks(Marks);
    return;
  }
  FPendingMarks = std::move(Marks);
  FPendingLines.assign(FLines->begin(), FLines->begin() + FLineCount);
}

TGridState TGrid::State() const {
  TGridState S;
  S.Lines.assign(FLines->begin(), FLines->begin() + FLineCount);
  S.Locked = FLockGrid;
  S.Marks = Marks();
  return S;
}

void TGrid::PutBack(const TGridState& S) {
  std::copy(S.Lines.begin(), S.Lines.end(), FLines->begin());
  FLineCount = int32_t(S.Lines.size());
  // The picture may have changed since: ends come to its edges.
  SnapLines();
  FPendingMarks.clear();
  FPendingLines.clear();
  if (S.Locked) {
    // Locked or not, the boxes are those of the lines put back.
    FLockGrid = true;
    BuildBoxes();
    ApplyMarks(S.Marks);
  } else {
    FLockGrid = false;
    if (!S.Marks.empty()) {
      FPendingMarks = S.Marks;
      FPendingLines.assign(FLines->begin(), FLines->begin() + FLineCount);
    }
  }
}

void TGrid::KeepHistory(bool Value) {
  FKeepHistory = Value;
  FHistory.Clear();
}

void TGrid::BeginEdit() {
  if (FEditDepth++ == 0 && FKeepHistory) FEditBefore = State();
}

void TGrid::EndEdit() {
  if (FEditDepth == 0 || --FEditDepth > 0 || !FKeepHistory) return;
  TGridState After = State();
  if (After != FEditBefore)
    FHistory.Record(std::move(FEditBefore), std::move(After));
  FEditBefore = TGridState();
}

bool TGrid::Undo() {
  if (FEditDepth > 0) return false;
  const TGridState* S = FHistory.Undo();
  if (S) PutBack(*S);
  return S != nullptr;
}

bool TGrid::Redo() {
  if (FEditDepth > 0) return false;
  const TGridState* S = FHistory.Redo();
  if (S) PutBack(*S);
  return S != nullptr;
}

void TGrid::MoveLineTo(int32_t Index, int32_t Position) {
  if (Index < 0 || Index >= FLineCount) return;
  const TGridLine& L = (*FLines)[Index];
  if (!IsLine(L)) return;
  // Across the line only: a row for a horizontal line, a column for a
  // vertical one; the place along it stays.
  const int32_t To = std::clamp(Position, 0, Extent(CrossingKind(L.Kind)));
  if (To == LinePosition(L)) return;
  const TPoint P = L.Kind == lkHorizontal ? TPoint{L.X, To} : TPoint{To, L.Y};
  TEdit Edit(*this);
  DragLine(Index, P, false);
  // As at the end of a drag, a line moved onto an identical one becomes one
  // with it.
  MergeIdenticalLines();
}

void TGrid::NudgeLine(int32_t Index, int32_t DX, int32_t DY) {
  if (Index < 0 || Index >= FLineCount) return;
  const TGridLine& L = (*FLines)[Index];
  if (!IsLine(L)) return;
  const int64_t By = L.Kind == lkHorizontal ? DY : DX;
  if (By == 0) return;
  const int64_t To = int64_t(LinePosition(L)) + By;
  MoveLineTo(Index, int32_t(std::clamp<int64_t>(To, INT32_MIN, INT32_MAX)));
}

}  // namespace kerfa
