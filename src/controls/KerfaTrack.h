#pragma once
// What the scroll bar and the zoom slider share: a control drawn from three
// skins (two arrow cells side by side, a track texture stretched along the
// axis, a thumb at its own size), the geometry that ties the position to
// the thumb, the press zones, and the repeat and drag timers. The two differ
// in what a position change, a repeat tick, a drag tick and the end of a
// press do.
#include <cstdint>

#include "common/Bitmap.h"
#include "controls/KerfaControl.h"
#include "controls/PressState.h"
#include "platform/Services.h"
#include "workspace/WorkspaceLinks.h"

namespace kerfa {

class TKerfaTrack : public TKerfaControl<TControlMouseMoveEvent> {
 public:
  explicit TKerfaTrack(TForm* Owner);
  ~TKerfaTrack() override;

  // Track texture, stretched along the track.
  const Bitmap& BarBitmap() const { return FBar; }
  void SetBarBitmap(const Bitmap& Value);
  // The thumb, drawn at its own size.
  const Bitmap& ScrollBitmap() const { return FScroll; }
  void SetScrollBitmap(const Bitmap& Value);
  // Back arrow in the left half, forward arrow in the right half. Sets the
  // control's thickness first.
  const Bitmap& ArrowsBitmap() const { return FArrows; }
  void SetArrowsBitmap(const Bitmap& Value);
  TKerfaBarOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TKerfaBarOrientation Value);
  int32_t Range() const { return FRange; }
  // 0 disables the control and hides the thumb.
  void SetRange(int32_t Value);
  int32_t Position() const { return FPosition; }
  virtual void SetPosition(int32_t Value) = 0;
  int32_t SmallStep = 1;
  int32_t LargeStep = 5;

  TChangeEvent OnChange;

  // Pixels from the end of the back arrow to the thumb.
  int32_t ThumbOffset() const { return FThumbOffset; }
  // How far the thumb can move; recomputed by every paint.
  int32_t Travel() const { return FTravel; }
  const TTimer& RepeatTimer() const { return FRepeatTimer; }
  const TTimer& DragTimer() const { return FDragTimer; }

  void Paint() override;

 protected:
  // A drag goes on outside the control; a repeat ends when the pointer
  // leaves.
  void MouseLeft() override { ForgetPress(); }
  void MousePressed(TMouseButton Button, int32_t X, int32_t Y) override;
  void MouseReleased(TMouseButton Button, int32_t X, int32_t Y) override;
  // NOTE: a dialog or another window took the mouse, so no release will
  // come: a repeat ends here as when the pointer leaves, instead of
  // stepping on behind the dialog. A drag ends by itself once its tick
  // finds the button up.
  void CancelMode() override { ForgetPress(); }

  bool Horizontal() const {
    return FOrientation == TKerfaBarOrientation::boHorizontal;
  }
  int32_t ArrowLength() const;
  int32_t ThumbLength() const;
  int32_t Length() const { return Horizontal() ? Width() : Height(); }
  int32_t SmallestLength() const;
  int32_t ComputeTravel() const;

  // Moves the thumb to Offset (nothing when it is there already), covering
  // the old place with the track texture.
  void MoveThumb(int32_t Offset);
  // Covers the thumb and draws it at Offset, even when it is unchanged.
  void PlaceThumb(int32_t Offset);
  // The thumb offset of the present position.
  int32_t ThumbOfPosition() const;
  // Thumb offset after the pointer, from the grab, clamped to the travel.
  int32_t DraggedOffset() const;
  // The position a step of Zone leads to, within 0..Range.
  int32_t StepTarget(TPressZone Zone) const;
  // Both timers stopped; true when either was running.
  bool StopTimers();
  // Repeat timer at its first interval.
  void StartRepeat();
  // The ticks after the first come faster.
  void QuickenRepeat() { FRepeatTimer.SetInterval(20); }

  virtual void RepeatStep() = 0;
  virtual void DragStep() = 0;
  // After the event of a right press, before its flag is set.
  virtual void RightPress() {}
  // A left release that ends a press of this control.
  virtual void EndPress() = 0;
  // The pointer left while the repeat timer ran; the timer is stopped.
  virtual void LeaveDuringRepeat() {}

  int32_t FRange = 10;
  int32_t FPosition = 0;

 private:
  void DrawThumb(int32_t Offset, const Bitmap& Source, int32_t W, int32_t H);
  void LeftPress(int32_t X, int32_t Y);
  // Both pressed flags cleared, a repeat ended, no zone.
  void ForgetPress();

  Bitmap FBar;
  Bitmap FScroll;
  Bitmap FArrows;
  TKerfaBarOrientation FOrientation = TKerfaBarOrientation::boHorizontal;
  int32_t FThumbOffset = 0;
  int32_t FTravel = 100;
  TTimer FRepeatTimer;
  TTimer FDragTimer;
};

}  // namespace kerfa
