// The grid model as the workspace shows it: the operations that change how
// the grid looks ask for a repaint; lines the model moves by itself are
// redrawn as it moves them (LineChanging, LineChanged).
#include <algorithm>
#include <memory>

#include "workspace/KerfaBox.h"

namespace kerfa {

void TKerfaBox::ClearGrid() {
  FGrid.ClearGrid();
  Invalidate();
}

void TKerfaBox::ClearSelection() {
  FGrid.ClearSelection();
  Invalidate();
}

void TKerfaBox::SetLockGrid(bool Value) {
  if (FGrid.SetLockGrid(Value)) Invalidate();
}

void TKerfaBox::RecallBank(int32_t N) {
  if (FGrid.RecallBank(N)) Invalidate();
}

void TKerfaBox::LoadGridFile(const std::string& FileName) {
  // The grid is cleared before the file is read, so the view shows an empty
  // grid when the file fails.
  Invalidate();
  FGrid.LoadGridFile(FileName);
}

void TKerfaBox::ShowPreview(std::vector<TGridLine> Lines) {
  FPreviewLines = std::move(Lines);
  FPreviewing = true;
  Invalidate();
}

void TKerfaBox::EndPreview() {
  if (!FPreviewing) return;
  FPreviewing = false;
  FPreviewLines.clear();
  Invalidate();
}

void TKerfaBox::ReplaceGrid(const TGrid& Made) {
  auto Bank = std::make_unique<TGridBank>();
  std::copy_n(&Made.Line(0), Made.LineCount(), Bank->Lines.begin());
  Bank->LineCount = Made.LineCount();
  Bank->Empty = false;
  FGrid.ReplaceLines(*Bank);
  Invalidate();
}

}  // namespace kerfa
