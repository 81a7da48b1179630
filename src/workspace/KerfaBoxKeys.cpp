// Beyond the mouse: undo and redo, lines moved by the arrow keys or to a
// typed position, and scrolling by the wheel. The model does the editing
// and keeps the steps; the workspace shows the result.
#include <algorithm>

#include "workspace/KerfaBox.h"

namespace kerfa {

bool TKerfaBox::Undo() {
  // A key can come in the middle of a gesture: the gesture ends first.
  EndGesture();
  if (!FGrid.Undo()) return false;
  // The line under the pointer is found again by the next move.
  FOverLine = false;
  Invalidate();
  return true;
}

bool TKerfaBox::Redo() {
  EndGesture();
  if (!FGrid.Redo()) return false;
  FOverLine = false;
  Invalidate();
  return true;
}

int32_t TKerfaBox::NudgeTarget() const {
  if (FGrid.LockGrid()) return -1;
  if (FPointerInside) {
    const int32_t Under = FGrid.LineAt(ImagePoint(FLastMouseX, FLastMouseY));
    if (Under != -1) return Under;
  }
  return FLastLine >= 0 && FLastLine < FGrid.LineCount() ? FLastLine : -1;
}

void TKerfaBox::NudgeLine(int32_t DX, int32_t DY) {
  // NOTE: keys do nothing while a mouse gesture is under way.
  if (FGesture) return;
  const int32_t Line = NudgeTarget();
  if (Line == -1) return;
  FLastLine = Line;
  FGrid.NudgeLine(Line, DX, DY);
  if (Line >= FGrid.LineCount()) return;
  const TGridLine& L = FGrid.Line(Line);
  if (FKerfaInfoPanel && !FKerfaInfoPanel->IsPanelUp())
    FKerfaInfoPanel->ShowPosition(L.X, L.Y);
}

void TKerfaBox::MoveLineTo(int32_t Index, int32_t Position) {
  if (FGesture || FGrid.LockGrid() || Index < 0 || Index >= FGrid.LineCount())
    return;
  FLastLine = Index;
  FGrid.MoveLineTo(Index, Position);
}

void TKerfaBox::ScrollBy(int32_t DX, int32_t DY) {
  SetStartLeft(std::max(0, FStartLeft + DX));
  SetStartTop(std::max(0, FStartTop + DY));
}

void TKerfaBox::ScrollPointTo(TPoint P, int32_t X, int32_t Y) {
  SetStartLeft(std::max(0, P.X - ToImage(X)));
  SetStartTop(std::max(0, P.Y - ToImage(Y)));
}

}  // namespace kerfa
