// Mouse handling of the workspace: the message frame, and drawing,
// dragging, stretching and deleting lines while the grid is unlocked. The
// workspace has no mouse capture: once the pointer leaves, no button or move
// reaches it until it returns.
#include "workspace/KerfaBox.h"

namespace kerfa {

namespace {
bool AltDown() { return IsKeyDown(VK_MENU); }
}  // namespace

TPoint TKerfaBox::ImagePoint(int32_t X, int32_t Y) const {
  return {ToImage(X) + FStartLeft, ToImage(Y) + FStartTop};
}

void TKerfaBox::WndProc(const TMessage& M) {
  // Client positions arrive as signed 16-bit values.
  const int32_t X = int16_t(M.X);
  const int32_t Y = int16_t(M.Y);
  switch (M.Msg) {
    case WM_LBUTTONDOWN:
      LeftPress(X, Y, M.Keys);
      break;
    case WM_RBUTTONDOWN:
      RightPress(X, Y, M.Keys);
      break;
    case WM_MBUTTONDOWN:
      StartPan(X, Y);
      break;
    case WM_LBUTTONUP:
      EndGesture();
      if (FPanning) PanEnd(false);
      break;
    case WM_RBUTTONUP:
      EndGesture();
      break;
    case WM_MBUTTONUP:
      PanEnd(true);
      break;
    case WM_LBUTTONDBLCLK:
      LineDoubleClick(X, Y);
      break;
    case WM_MOUSEMOVE:
      MouseMoved(X, Y, M.Keys);
      break;
    case CM_MOUSELEAVE:
      MouseLeft();
      break;
    case CM_MOUSEENTER:
      MouseEntered();
      break;
    default:
      // Other double clicks start nothing: their second press is no press.
      break;
  }
}

void TKerfaBox::OpenEdit() {
  if (FEditOpen) return;
  FGrid.BeginEdit();
  FEditOpen = true;
}

void TKerfaBox::CloseEdit() {
  if (!FEditOpen) return;
  FEditOpen = false;
  FGrid.EndEdit();
}

void TKerfaBox::EndGesture() {
  // A line drawn or dragged onto an identical one becomes one with it.
  if (FGesture && !FGrid.LockGrid()) FGrid.MergeIdenticalLines();
  FGesture = false;
  CloseEdit();
}

void TKerfaBox::LineDoubleClick(int32_t X, int32_t Y) {
  // The second press of a double click starts no gesture; on a line of the
  // unlocked grid it asks for the line's position to be typed.
  if (FGrid.LockGrid() || !OnLineDblClick) return;
  const int32_t Line = FGrid.LineAt(ImagePoint(X, Y));
  if (Line != -1) OnLineDblClick(this, Line, X, Y);
}

void TKerfaBox::LeftPress(int32_t X, int32_t Y, uint32_t Keys) {
  FDragPending = false;
  if (Keys & MK_SHIFT) {
    StartPan(X, Y);
    return;
  }
  if (FGrid.LockGrid()) {
    LockedLeftPress(X, Y, Keys & MK_CONTROL);
    return;
  }
  if (FOverLine) {
    if (AltDown()) {
      DeleteLine();
    } else {
      OpenEdit();
      FGesture = true;
      FAppendedLine = false;
      FLastLine = FEditLine;
    }
    return;
  }
  AppendLine(lkHorizontal, X, Y, Keys & MK_CONTROL);
}

void TKerfaBox::RightPress(int32_t X, int32_t Y, uint32_t Keys) {
  if (FGrid.LockGrid()) {
    LockedRightPress(X, Y, Keys & MK_CONTROL);
    return;
  }
  AppendLine(lkVertical, X, Y, Keys & MK_CONTROL);
}

void TKerfaBox::AppendLine(TLineKind Kind, int32_t X, int32_t Y, bool Partial) {
  const TPoint P = ImagePoint(X, Y);
  OpenEdit();
  // NOTE: with the line table full, a press that would add a line does
  // nothing.
  if (!FGrid.AddLine(Partial ? FGrid.PartialLine(Kind, P)
                             : FGrid.FullLine(Kind, P)))
    return;
  FEditLine = FGrid.LineCount() - 1;
  FLastLine = FEditLine;
  FGesture = true;
  FAppendedLine = true;
  DrawLine(FEditLine);
}

void TKerfaBox::MouseMoved(int32_t X, int32_t Y, uint32_t Keys) {
  const TPoint P = ImagePoint(X, Y);
  if (OnMouseMove) OnMouseMove(this, X, Y);
  if (OnMouseMoveInBitmap) OnMouseMoveInBitmap(this, P.X, P.Y);
  if (FKerfaLookUp) FKerfaLookUp->ShowPoint(P.X, P.Y);
  FLastMouseX = X;
  FLastMouseY = Y;
  FPointerInside = true;
  if (FKerfaInfoPanel && !FKerfaInfoPanel->IsPanelUp())
    FKerfaInfoPanel->ShowPosition(P.X, P.Y);

  const bool Shift = Keys & MK_SHIFT;
  const bool ButtonHeld = Keys & (MK_LBUTTON | MK_RBUTTON);
  if (FPanning && (Shift || (Keys & MK_MBUTTON))) {
    PanMove(X, Y);
  } else if (FGrid.LockGrid()) {
    // NOTE: a box gesture whose button was released outside the workspace
    // ends when the pointer comes back with no button held.
    if (FLeftDuringGesture) {
      FLeftDuringGesture = false;
      if (!ButtonHeld) {
        FGesture = false;
        FDragPending = false;
        CloseEdit();
      }
    }
    LockedMove(X, Y, Keys & MK_CONTROL);
  } else if (!FLeftDuringGesture || ButtonHeld) {
    FLeftDuringGesture = false;
    if (FGesture)
      FGrid.DragLine(FEditLine, P, Keys & MK_CONTROL);
    else if (Shift)
      SetCursor(crHandPoint);
    else
      HoverTest(P);
  } else {
    // Back after the gesture's button was released outside: a line the
    // gesture drew is discarded.
    FGesture = false;
    FLeftDuringGesture = false;
    // NOTE: a line that was only dragged stays where it was last drawn.
    if (FAppendedLine && FEditLine == FGrid.LineCount() - 1) {
      DrawLine(FEditLine);
      FGrid.RemoveLastLine();
    }
    FAppendedLine = false;
    FGrid.MergeIdenticalLines();
    CloseEdit();
  }
}

void TKerfaBox::DeleteLine() {
  // One step, with the snapping and merging it brings.
  TGrid::TEdit Edit(FGrid);
  FLastLine = -1;
  DrawAllLines();
  FGrid.DeleteLine(FEditLine);
  DrawAllLines();
  FGrid.SnapLines();
  FGrid.MergeIdenticalLines();
  SetCursor(crDefault);
  FOverLine = false;
}

void TKerfaBox::HoverTest(TPoint P) {
  const int32_t I = FGrid.LineAt(P);
  if (I == -1) {
    SetCursor(crDefault);
    FOverLine = false;
    return;
  }
  FEditLine = I;
  const bool Alt = AltDown();
  if (FGrid.Line(I).Kind == lkHorizontal)
    SetCursor(Alt ? crKerfaHLineDelete : crVSplit);
  else
    SetCursor(Alt ? crKerfaVLineDelete : crHSplit);
  FOverLine = true;
}

}  // namespace kerfa
