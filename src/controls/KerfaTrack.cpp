/*
 * Implements the geometry, painting and press handling shared by the skinned track controls. Paint
 * grows the control to fit its skins, recomputes the travel, then draws the arrows, the stretched
 * track and the thumb. Positions and thumb offsets convert into each other through the travel and
 * the range. A left press is sorted by where it lands along the axis. An arrow or track zone steps
 * once and starts the repeat timer, while a press on the thumb records the grab and starts the
 * drag timer. Press state lives in the process-wide SharedPress record, and the subclass's hooks
 * decide what steps, ticks and releases do.
 */
#include "controls/KerfaTrack.h"

#include <algorithm>

namespace kerfa {

namespace {

// Every skin is stored in 24-bit pixel format, whatever format the caller's bitmap had.
Bitmap Copy24(const Bitmap& Value) {
  Bitmap B = Value;
  B.SetPixelFormat(PixelFormat::pf24bit);
  return B;
}

}  // namespace

TKerfaTrack::TKerfaTrack(TForm* Owner) : TKerfaControl(Owner) {
  // Default size is 100 by 30. The repeat first fires after 200 ms, and the drag timer polls the
  // pointer every 2 ms.
  SetBounds(Left(), Top(), 100, 30);
  FRepeatTimer.SetInterval(200);
  FRepeatTimer.OnTimer = [this] { RepeatStep(); };
  FDragTimer.SetInterval(2);
  FDragTimer.OnTimer = [this] { DragStep(); };
}

TKerfaTrack::~TKerfaTrack() = default;

void TKerfaTrack::SetBarBitmap(const Bitmap& Value) {
  FBar = Copy24(Value);
  Invalidate();
}

void TKerfaTrack::SetScrollBitmap(const Bitmap& Value) {
  FScroll = Copy24(Value);
  Invalidate();
}

void TKerfaTrack::SetArrowsBitmap(const Bitmap& Value) {
  // The thickness follows the arrows skin. A horizontal track takes the skin's height; a vertical
  // one takes the width of one arrow cell, which is half the skin.
  if (Horizontal()) {
    if (Height() != Value.Height()) SetHeight(Value.Height());
  } else if (Width() != Value.Width() / 2) {
    SetWidth(Value.Width() / 2);
  }
  FArrows = Copy24(Value);
  Invalidate();
}

void TKerfaTrack::SetOrientation(TKerfaBarOrientation Value) {
  SetAndRedraw(FOrientation, Value);
}

void TKerfaTrack::SetRange(int32_t Value) {
  if (Value == FRange) return;
  FRange = Value;
  if (Enabled() != (Value != 0)) {
    SetEnabled(Value != 0);
    Invalidate();
  }
  // The position is pulled down to the new range. The thumb is placed only for a positive range,
  // which keeps ThumbOfPosition from dividing by zero.
  if (FRange < FPosition) FPosition = FRange;
  if (FRange > 0) MoveThumb(ThumbOfPosition());
}

int32_t TKerfaTrack::ArrowLength() const {
  return Horizontal() ? FArrows.Width() / 2 : FArrows.Height();
}

int32_t TKerfaTrack::ThumbLength() const {
  return Horizontal() ? FScroll.Width() : FScroll.Height();
}

int32_t TKerfaTrack::SmallestLength() const {
  return Horizontal() ? FArrows.Width() + FScroll.Width()
                      : 2 * FArrows.Height() + FScroll.Height();
}

int32_t TKerfaTrack::ComputeTravel() const {
  return Length() - SmallestLength();
}

// The product is taken in 64 bits so travel times position cannot overflow. For example, travel
// 60, position 5 and range 10 give offset 30. The shown callers call it only with a positive
// range.
int32_t TKerfaTrack::ThumbOfPosition() const {
  return int32_t(int64_t(FTravel) * FPosition / FRange);
}

void TKerfaTrack::DrawThumb(int32_t Offset, const Bitmap& Source, int32_t W,
                            int32_t H) {
  const int32_t At = ArrowLength() + Offset;
  TCanvas& C = Canvas();
  if (Horizontal())
    C.BitBlt(At, 0, W, H, &Source, 0, 0);
  else
    C.BitBlt(0, At, W, H, &Source, 0, 0);
}

void TKerfaTrack::PlaceThumb(int32_t Offset) {
  // The piece of track that covers the old thumb is as large as the thumb.
  DrawThumb(FThumbOffset, FBar, FScroll.Width(), FScroll.Height());
  FThumbOffset = Offset;
  DrawThumb(FThumbOffset, FScroll, FScroll.Width(), FScroll.Height());
}

void TKerfaTrack::MoveThumb(int32_t Offset) {
  if (Offset == FThumbOffset) return;
  // The clamp keeps the thumb within 0..Travel, and a negative travel pins it at 0. The early
  // return compares the offset before it is clamped.
  PlaceThumb(std::clamp(Offset, 0, std::max(0, FTravel)));
}

int32_t TKerfaTrack::DraggedOffset() const {
  const TPressState& P = SharedPress();
  // Screen coordinates are used, so a drag keeps tracking after the pointer leaves the control.
  const TPoint Now = Services().GetCursorPos();
  const int32_t Moved =
      Horizontal() ? Now.X - P.GrabScreen.X : Now.Y - P.GrabScreen.Y;
  return std::clamp(P.GrabOffset + Moved, 0, std::max(0, FTravel));
}

int32_t TKerfaTrack::StepTarget(TPressZone Zone) const {
  switch (Zone) {
    case TPressZone::pzSmallBack:
      // Back steps stop at 0 and forward steps stop at Range. Position 3 with LargeStep 5 goes to
      // 0.
      return FPosition - SmallStep > 0 ? FPosition - SmallStep : 0;
    case TPressZone::pzLargeBack:
      return FPosition - LargeStep > 0 ? FPosition - LargeStep : 0;
    case TPressZone::pzSmallForward:
      return std::min(FPosition + SmallStep, FRange);
    case TPressZone::pzLargeForward:
      return std::min(FPosition + LargeStep, FRange);
    case TPressZone::pzNone:
      break;
  }
  return FPosition;
}

bool TKerfaTrack::StopTimers() {
  const bool Running = FRepeatTimer.Enabled() || FDragTimer.Enabled();
  FRepeatTimer.SetEnabled(false);
  FDragTimer.SetEnabled(false);
  return Running;
}

void TKerfaTrack::StartRepeat() {
  FRepeatTimer.SetInterval(200);
  FRepeatTimer.SetEnabled(true);
}

void TKerfaTrack::Paint() {
  if (Length() < SmallestLength()) {
    if (Horizontal())
      SetWidth(SmallestLength());
    else
      SetHeight(SmallestLength());
  }
  FTravel = ComputeTravel();
  // The offset is refreshed before the background is drawn. The background then covers the thumb,
  // and the final DrawThumb puts it back on top.
  if (FRange > 0) MoveThumb(ThumbOfPosition());
  TCanvas& C = Canvas();
  const int32_t Half = FArrows.Width() / 2;
  C.BitBlt(0, 0, Half, FArrows.Height(), &FArrows, 0, 0);
  if (Horizontal()) {
    C.StretchBlt(Half, 0, Width() - Half, FBar.Height(), FBar, 0, 0,
                 FBar.Width(), FBar.Height());
    C.BitBlt(Width() - Half, 0, Half, FArrows.Height(), &FArrows, Half, 0);
  } else {
    C.StretchBlt(0, FArrows.Height(), FBar.Width(), Height() - FArrows.Height(),
                 FBar, 0, 0, FBar.Width(), FBar.Height());
    C.BitBlt(0, Height() - FArrows.Height(), Half, FArrows.Height(), &FArrows,
             Half, 0);
  }
  if (FRange > 0 && Length() > SmallestLength())
    DrawThumb(FThumbOffset, FScroll, FScroll.Width(), FScroll.Height());
}

void TKerfaTrack::LeftPress(int32_t X, int32_t Y) {
  TPressState& S = SharedPress();
  S.Record(TMouseButton::mbLeft, X, Y);
  S.Zone = TPressZone::pzNone;
  // Example: arrows 15 long on a length of 100 give a back arrow at 1..14 and a forward arrow at
  // 86..99. A press exactly on the thumb's first pixel does nothing.
  const int32_t P = Horizontal() ? X : Y;
  const int32_t A = ArrowLength();
  const int32_t L = Length();
  const int32_t Thumb = A + FThumbOffset;
  // Strict bounds: the first pixel of the control is track, and so is the
  // first pixel of the forward arrow.
  if (0 < P && P < A) {
    S.Zone = TPressZone::pzSmallBack;
  } else if (L - A < P && P < L) {
    S.Zone = TPressZone::pzSmallForward;
  } else if (Thumb < P && P < Thumb + ThumbLength()) {
    // A thumb grab moves nothing yet. DragStep follows the pointer from this offset and this
    // screen point.
    S.GrabOffset = FThumbOffset;
    S.GrabScreen = Services().GetCursorPos();
    FDragTimer.SetEnabled(true);
    return;
  } else if (P < Thumb) {
    S.Zone = TPressZone::pzLargeBack;
  } else if (P > Thumb) {
    S.Zone = TPressZone::pzLargeForward;
  } else {
    return;
  }
  // Every other zone steps once right away, then repeats after the timer's first 200 ms.
  SetPosition(StepTarget(S.Zone));
  StartRepeat();
}

void TKerfaTrack::MousePressed(TMouseButton Button, int32_t X, int32_t Y) {
  if (Button == TMouseButton::mbLeft) {
    LeftPress(X, Y);
    return;
  }
  // The right button never scrolls; the slider fits the picture before
  // the press is recorded.
  RightPress();
  SharedPress().Record(Button, X, Y);
}

void TKerfaTrack::MouseReleased(TMouseButton Button, int32_t X, int32_t Y) {
  TPressState& S = SharedPress();
  TPoint At;
  // Take fails when no press of this button was recorded, so a release without its press is
  // ignored.
  if (!S.Take(Button, At)) return;
  if (Button == TMouseButton::mbLeft)
    EndPress();
  else
    FRepeatTimer.SetEnabled(false);
  S.Zone = TPressZone::pzNone;
  // OnClick gets both the press point and the release point.
  if (OnClick) OnClick(this, At.X, At.Y, X, Y);
}

void TKerfaTrack::ForgetPress() {
  TPressState& S = SharedPress();
  S.Forget();
  if (FRepeatTimer.Enabled()) {
    FRepeatTimer.SetEnabled(false);
    LeaveDuringRepeat();
  }
  S.Zone = TPressZone::pzNone;
}

}  // namespace kerfa
