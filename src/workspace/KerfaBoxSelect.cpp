// Mouse handling of the locked grid (selecting, naming, cutting and dragging
// boxes out) and panning in either grid state.
#include <cstdlib>

#include "common/ByteStream.h"
#include "platform/Form.h"
#include "workspace/KerfaBox.h"

namespace kerfa {

// Pointer positions and the scroll origin are kept in screen pixels, and PanStep moves the view by
// their difference; FPanByTimer false means pointer moves drive the pan, not the timer.
void TKerfaBox::StartPan(int32_t X, int32_t Y) {
  SetCursor(crHandPoint);
  FPanning = true;
  FPanAnchorX = X;
  FPanAnchorY = Y;
  FPanOriginX = ToScreen(FStartLeft);
  FPanOriginY = ToScreen(FStartTop);
  FPanByTimer = false;
}

// With Ctrl, the drag files are written at the press, but the drag starts only when LockedMove
// sees enough movement. Without Ctrl, the box is toggled and its new state is remembered, so that
// later moves paint the same state onto the boxes they cross.
void TKerfaBox::LockedLeftPress(int32_t X, int32_t Y, bool Ctrl) {
  const TPoint P = ImagePoint(X, Y);
  const int32_t B = BoxAt(P.X, P.Y);
  if (B == -1) return;
  if (Ctrl) {
    // Kept in image units so LockedMove can compare it with ToImage of later pointer positions.
    FDragOriginX = ToImage(X);
    FDragOriginY = ToImage(Y);
    FDragPending = true;
    FDragFiles.clear();
    // From a selected box every selected box goes out with it, one file
    // each; from another box that box alone.
    if (FGrid.Box(B).Selected) {
      for (int32_t I = 0; I < FGrid.BoxCount(); ++I)
        if (FGrid.Box(I).Selected) FDragFiles.push_back(WriteDragFile(I));
    } else {
      FDragFiles.push_back(WriteDragFile(B));
    }
  } else {
    // The boxes this press and the moves after it select are one step.
    OpenEdit();
    DrawAllLines();
    TSliceBox& Box = FGrid.Box(B);
    if (Box.Selected)
      DrawBoxPlain(B);
    else
      DrawBoxTinted(B);
    // Flipped after drawing, since the draw chose plain or tinted from the old state.
    Box.Selected = !Box.Selected;
    FPaintBox = B;
    FPaintState = Box.Selected;
    DrawAllLines();
  }
  // Marks a press in progress; LockedMove paints or drags only while it is set.
  FGesture = true;
}

void TKerfaBox::LockedRightPress(int32_t X, int32_t Y, bool Ctrl) {
  const TPoint P = ImagePoint(X, Y);
  if (Ctrl) {
    // The name edit opens only when there is an edit, an info panel exists and that panel is not
    // up; its tag carries the box index.
    if (!Edit || !FKerfaInfoPanel || FKerfaInfoPanel->IsPanelUp()) return;
    const int32_t B = BoxAt(P.X, P.Y);
    if (B == -1) return;
    Edit->SetText(FGrid.Box(B).Name);
    Edit->SetTag(B);
    Edit->SetVisible(true);
    Edit->SetFocus();
    return;
  }
  const TPoint Screen = Services().GetCursorPos();
  const int32_t B = BoxAt(P.X, P.Y);
  // Remembered for item 2, which is hidden when no box lies under the pointer.
  FBoxMenuTag = B;
  FBoxMenu[2].Visible = B != -1;
  FBoxMenu[2].Caption = B == -1 ? std::string("Cut &this box ...")
                                : "Cut &box " + FGrid.Box(B).Name + " ...";
  BoxMenuClick(Services().PopupMenu(FBoxMenu, Screen));
}

// Indices follow the order of FBoxMenu built in the constructor; 3 is the separator, and it and
// any other value do nothing.
void TKerfaBox::BoxMenuClick(int32_t Item) {
  switch (Item) {
    case 0:
      ChooseTargetFile();
      // An empty target name after the dialog means nothing is cut.
      if (!FFileName.empty()) CutUnselectedBoxes();
      break;
    case 1:
      ChooseTargetFile();
      if (!FFileName.empty()) CutSelectedBoxes();
      break;
    case 2:
      CutBox(FBoxMenuTag);
      break;
    case 4:
      ChooseImageFile();
      break;
    case 5:
      ClearSelection();
      break;
    case 6:
      ClearGrid();
      break;
    default:
      break;
  }
}

void TKerfaBox::PanEnd(bool Middle) {
  // A middle-button release always ends the pan; any other release ends it only while panning.
  if (!Middle && !FPanning) return;
  FPanning = false;
  ComposeView();
}

void TKerfaBox::PanMove(int32_t X, int32_t Y) {
  // After a pan driven by the timer, the anchor held screen coordinates from GetCursorPos, so it
  // is taken again from this pointer position before stepping.
  if (FPanByTimer) {
    FPanTimer.SetEnabled(false);
    FPanAnchorX = X;
    FPanAnchorY = Y;
    FPanOriginX = ToScreen(FStartLeft);
    FPanOriginY = ToScreen(FStartTop);
    FPanByTimer = false;
  }
  PanStep(X, Y);
}

void TKerfaBox::PanStep(int32_t PX, int32_t PY) {
  // Example at 200 %: screen origin 100, anchor 50, pointer 30 give ToImage(120) = 60; moving the
  // pointer 20 screen pixels left moves the view 10 image pixels right.
  FStartLeft = ToImage(FPanOriginX + FPanAnchorX - PX);
  FStartTop = ToImage(FPanOriginY + FPanAnchorY - PY);
  // At a limit the anchor moves with the pointer, so the view follows again
  // as soon as the pointer turns back.
  if (ToScreen(FStartLeft) > ViewExtent(TAxis::X) - Width()) {
    FStartLeft = ToImage(ViewExtent(TAxis::X) - Width());
    FPanOriginX = ToScreen(FStartLeft);
    FPanAnchorX = PX;
  }
  if (ToScreen(FStartTop) > ViewExtent(TAxis::Y) - Height()) {
    FStartTop = ToImage(ViewExtent(TAxis::Y) - Height());
    FPanOriginY = ToScreen(FStartTop);
    FPanAnchorY = PY;
  }
  // Checked after the upper limit, so a picture narrower than the control ends at 0, not at a
  // negative start.
  if (FStartLeft < 0) {
    FStartLeft = 0;
    FPanOriginX = 0;
    FPanAnchorX = PX;
  }
  if (FStartTop < 0) {
    FStartTop = 0;
    FPanOriginY = 0;
    FPanAnchorY = PY;
  }
  if (FHorizontalBar) {
    FHorizontalBar->SetPositionValue(FStartLeft);
    FHorizontalBar->PaintNow();
  }
  if (FVerticalBar) {
    FVerticalBar->SetPositionValue(FStartTop);
    FVerticalBar->PaintNow();
  }
  DrawImage();
  DrawAllLines();
}

void TKerfaBox::MouseLeft() {
  FPointerInside = false;
  // Records that the pointer left during a press, except while panning, where the timer takes over
  // the pan outside the control.
  FLeftDuringGesture = FGesture;
  if (!FPanning) return;
  FPanTimer.SetEnabled(true);
  const TPoint Screen = Services().GetCursorPos();
  FPanAnchorX = Screen.X;
  FPanAnchorY = Screen.Y;
  FPanOriginX = ToScreen(FStartLeft);
  FPanOriginY = ToScreen(FStartTop);
  FPanByTimer = true;
  FLeftDuringGesture = false;
}

void TKerfaBox::MouseEntered() {
  FPointerInside = true;
  // Only the timer stops here; FPanByTimer stays set, so the next PanMove re-anchors.
  if (FPanning && FGesture) FPanTimer.SetEnabled(false);
}

void TKerfaBox::PanTimerTick() {
  const TPoint Screen = Services().GetCursorPos();
  // The pan and gesture end once neither Shift with the left button nor the middle button is held.
  const bool Held =
      (IsKeyDown(VK_LBUTTON) && IsKeyDown(VK_SHIFT)) || IsKeyDown(VK_MBUTTON);
  if (!Held) {
    FPanTimer.SetEnabled(false);
    FPanning = false;
    FGesture = false;
    CloseEdit();
    ComposeView();
  } else if (FPanning) {
    PanStep(Screen.X, Screen.Y);
  }
}

void TKerfaBox::LockedMove(int32_t X, int32_t Y, bool Ctrl) {
  // The threshold is more than 2 image pixels on either axis: at 200 % a move of 6 screen pixels
  // (3 image pixels) starts the drag.
  if (Ctrl && FDragPending && FGesture &&
      (std::abs(FDragOriginX - ToImage(X)) > 2 ||
       std::abs(FDragOriginY - ToImage(Y)) > 2)) {
    if (DragSource) {
      CancelModes();
      DragSource->StartDrag(FDragFiles);
    }
    // Cleared even without a drag source, so one press starts at most one drag.
    FDragPending = false;
    FGesture = false;
    CloseEdit();
    return;
  }
  const TPoint P = ImagePoint(X, Y);
  const int32_t B = BoxAt(P.X, P.Y);
  // The edit follows the box under the pointer only while hidden, so a name being typed is not
  // replaced.
  if (Edit && !Edit->Visible() && B != -1) Edit->SetText(FGrid.Box(B).Name);
  // NOTE: with no box under the pointer the info panel is left as it is.
  if (FKerfaInfoPanel && !FKerfaInfoPanel->IsPanelUp() && B != -1) {
    const TSliceBox& Box = FGrid.Box(B);
    FKerfaInfoPanel->ShowBoxInfo(P.X, P.Y, Box.Left, Box.Top,
                                 Box.Right - Box.Left, Box.Bottom - Box.Top,
                                 Box.Name);
  }
  SetCursor(crDefault);
  // FPaintBox keeps a box from being repainted while the pointer stays inside it.
  if (FGesture && B != -1 && B != FPaintBox) {
    DrawAllLines();
    FGrid.Box(B).Selected = FPaintState;
    if (FPaintState)
      DrawBoxTinted(B);
    else
      DrawBoxPlain(B);
    FPaintBox = B;
    DrawAllLines();
  }
}

}  // namespace kerfa

namespace kerfa {

void TKerfaBox::ChooseImageFile() {
  TFileDialogRequest Request;
  Request.Filter = OpenDialogFilter();
  Request.InitialDir = PictureFolder;
  const TFileDialogAnswer Answer = Services().OpenDialog(Request);
  // A cancelled dialog changes neither the remembered folder nor the picture.
  if (!Answer.Confirmed) return;
  PictureFolder = FolderOf(Answer.FileName);
  LoadImage(Answer.FileName);
}

}  // namespace kerfa
