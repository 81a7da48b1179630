/*
 * A scroll track tied to a workspace box: its range is how far the source picture is wider or
 * taller than what the box shows, and each change of position scrolls the box to that pixel.
 * Assigning a box links it back to the bar, and the repeat and drag steps of the shared press move
 * the position.
 */
#include "controls/KerfaBar.h"

#include "workspace/KerfaBox.h"

namespace kerfa {

TKerfaBar::TKerfaBar(TForm* Owner) : TKerfaTrack(Owner) {}

TKerfaBar::~TKerfaBar() { FKerfaBox = nullptr; }

int32_t TKerfaBar::WorkspaceRange() const {
  if (Horizontal())
    return FKerfaBox->SourceBitmap().Width() -
           FKerfaBox->ToImage(FKerfaBox->Width());
  return FKerfaBox->SourceBitmap().Height() -
         FKerfaBox->ToImage(FKerfaBox->Height());
}

void TKerfaBar::ScrollWorkspace() {
  if (Horizontal())
    FKerfaBox->SetStartLeft(FPosition);
  else
    FKerfaBox->SetStartTop(FPosition);
}

void TKerfaBar::SetKerfaBox(TKerfaBox* Value) {
  if (!Value) {
    FKerfaBox = nullptr;
    return;
  }
  FKerfaBox = Value;
  const int32_t R = WorkspaceRange();
  // A range of zero or less, when the picture fits the box, leaves the old range in place.
  if (R != FRange && R > 0) FRange = R;
  ScrollWorkspace();
  if (Horizontal() && !Value->HorizontalBar()) Value->SetHorizontalBar(this);
  if (!Horizontal() && !Value->VerticalBar()) Value->SetVerticalBar(this);
}

void TKerfaBar::SetPosition(int32_t Value) {
  if (Value == FPosition) return;
  if (OnChange) OnChange(this, FPosition);
  FPosition = Value;
  if (FPosition > FRange) FPosition = FRange;
  if (FPosition < 0) FPosition = 0;
  if (FRange == 0) return;
  if (FKerfaBox) {
    ScrollWorkspace();
    // The range follows the workspace's size, which a zoom may have changed.
    const int32_t R = WorkspaceRange();
    if (R != FRange && R > 0) FRange = R;
  }
  if (FRange > 0) MoveThumb(ThumbOfPosition());
}

void TKerfaBar::RepeatStep() {
  QuickenRepeat();
  const TPressZone Zone = SharedPress().Zone;
  if (Zone != TPressZone::pzNone) SetPosition(StepTarget(Zone));
}

void TKerfaBar::DragStep() {
  if (!IsKeyDown(VK_LBUTTON)) {
    SharedPress().LeftPressed = false;
    StopTimers();
    return;
  }
  PlaceThumb(DraggedOffset());
  // The thumb is mapped back to a position: with range 300 and travel 100, a thumb offset of 40
  // gives position 120.
  if (Travel() > 0)
    FPosition = int32_t(int64_t(FRange) * ThumbOffset() / Travel());
  if (FKerfaBox) ScrollWorkspace();
}

}  // namespace kerfa
