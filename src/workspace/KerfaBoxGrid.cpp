// The grid model as the workspace shows it: the operations that change how
// the grid looks ask for a repaint; lines the model moves by itself are
// redrawn as it moves them (LineChanging, LineChanged).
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

}  // namespace kerfa
