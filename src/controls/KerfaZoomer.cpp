/*
 * Maps zoom-slider positions to percentages and drives the workspace and the counter from them.
 * TZoomScale computes on a snapshot of the range and the three percentages, rounding through
 * NearestRatio, while FProc holds the percentage bounded to MinProc..MaxProc. Only SetPosition
 * zooms the KerfaBox. Repeat and drag ticks move only FPosition and the counter, and the end of a
 * press calls SetPosition once.
 */
#include "controls/KerfaZoomer.h"

#include <algorithm>

#include "workspace/KerfaBox.h"

namespace kerfa {

// Division is floored first: C++ truncates, so a negative remainder is moved up by one
// Denominator. Then halves round to even, so 7/2 gives 4, 5/2 gives 2 and -7/2 gives -4.
int32_t NearestRatio(int64_t Numerator, int64_t Denominator) {
  int64_t Q = Numerator / Denominator;
  int64_t R = Numerator % Denominator;
  if (R < 0) {
    Q -= 1;
    R += Denominator;
  }
  if (2 * R > Denominator || (2 * R == Denominator && Q % 2 != 0)) Q += 1;
  return int32_t(Q);
}

// NOTE: a range below 2 has no middle to divide by: every position then
// reads 100 and every percentage lies at the middle.
int32_t TZoomScale::PercentOf(int32_t P) const {
  const int32_t H = Range / 2;
  if (H == 0 || P == H) return 100;
  if (P < H) return NearestRatio(int64_t(MidProc - MinProc) * (P + MinProc), H);
  // Upper half example: range 200, MidProc 100, MaxProc 500 and P 150 give 100 + 400*50/100 = 300.
  return MidProc + NearestRatio(int64_t(MaxProc - MidProc) * (P - H), H);
}

int32_t TZoomScale::PositionOf(int32_t Q) const {
  const int32_t H = Range / 2;
  if (Q == MidProc) return H;
  if (Q < MidProc)
    return MidProc > MinProc
               ? NearestRatio(int64_t(H) * Q, MidProc - MinProc) - MinProc
               : H;
  return MaxProc > MidProc
             ? NearestRatio(int64_t(Q - MidProc) * H, MaxProc - MidProc) + H
             : H;
}

int32_t TZoomScale::DragPreview(int32_t P, bool& Snapped) const {
  const int32_t H = Range / 2;
  Snapped = false;
  // With range 200, positions 90..110 snap to the middle.
  if (P < H - 10)
    return NearestRatio(int64_t(MidProc - MinProc) * (P + MinProc), H - 10);
  if (P > H + 10)
    return MidProc + NearestRatio(int64_t(MaxProc - MidProc) * (P - H), H + 10);
  Snapped = true;
  return 100;
}

TKerfaZoomer::TKerfaZoomer(TForm* Owner) : TKerfaTrack(Owner) {
  FRange = 200;
  FPosition = 100;
}

TKerfaZoomer::~TKerfaZoomer() {
  FKerfaBox = nullptr;
  FKerfaCounter = nullptr;
}

int32_t TKerfaZoomer::Bounded(int32_t Percent) const {
  // If MinProc exceeds MaxProc, MinProc wins because it is applied last.
  if (Percent > FMaxProc) Percent = FMaxProc;
  if (Percent < FMinProc) Percent = FMinProc;
  return Percent;
}

void TKerfaZoomer::SetKerfaCounter(TKerfaCounter* Value) {
  FKerfaCounter = Value;
  if (Value) Value->SetCounterValue(FProc);
}

void TKerfaZoomer::SetProc(int32_t Value) {
  if (Value == FProc) return;
  FProc = Bounded(Value);
}

void TKerfaZoomer::SetMaxProc(int32_t Value) {
  if (Value == FMaxProc) return;
  FMaxProc = Value;
  // Lowering the maximum below FProc pulls FProc down with it; SetMinProc pushes it up the same
  // way.
  if (Value < FProc) FProc = Value;
}

void TKerfaZoomer::SetMinProc(int32_t Value) {
  if (Value == FMinProc) return;
  FMinProc = Value;
  if (FProc < Value) FProc = Value;
}

void TKerfaZoomer::SetMidProc(int32_t Value) {
  if (Value == FMidProc) return;
  FMidProc = Bounded(Value);
}

void TKerfaZoomer::SetPosition(int32_t Value) {
  FPosition = Value;
  if (OnChange) OnChange(this, Value);
  SetProc(Scale().PercentOf(FPosition));
  if (FKerfaCounter) FKerfaCounter->SetCounterValue(FProc);
  if (FPosition > FRange) FPosition = FRange;
  if (FPosition < 0) FPosition = 0;
  if (FRange == 0) return;
  if (FKerfaBox) FKerfaBox->SetZoom(FProc);
  if (FRange > 0) MoveThumb(ThumbOfPosition());
}

void TKerfaZoomer::RepeatStep() {
  // After the first tick at 200 ms, later ticks come every 20 ms.
  QuickenRepeat();
  // Only the ends apply the zoom; in between the slider runs ahead.
  switch (SharedPress().Zone) {
    case TPressZone::pzSmallBack:
    case TPressZone::pzLargeBack: {
      const int32_t Step =
          SharedPress().Zone == TPressZone::pzSmallBack ? SmallStep : LargeStep;
      // Reaching an end goes through SetPosition, which clamps, zooms and moves the thumb. Steps
      // short of the end change only FPosition.
      if (FPosition - Step <= 0)
        SetPosition(0);
      else
        FPosition -= Step;
      break;
    }
    case TPressZone::pzSmallForward:
    case TPressZone::pzLargeForward: {
      const int32_t Step = SharedPress().Zone == TPressZone::pzSmallForward
                               ? SmallStep
                               : LargeStep;
      if (FPosition + Step < FRange)
        FPosition += Step;
      else
        SetPosition(FRange);
      break;
    }
    case TPressZone::pzNone:
      break;
  }
  if (FKerfaCounter)
    FKerfaCounter->SetCounterValue(Bounded(Scale().PercentOf(FPosition)));
}

void TKerfaZoomer::DragStep() {
  // The drag ends on the first tick that finds the left button up. The position is applied only if
  // StopTimers reports a running timer.
  if (!IsKeyDown(VK_LBUTTON)) {
    SharedPress().LeftPressed = false;
    if (StopTimers()) SetPosition(FPosition);
    return;
  }
  PlaceThumb(DraggedOffset());
  if (Travel() > 0)
    FPosition = int32_t(int64_t(FRange) * ThumbOffset() / Travel());
  if (!FKerfaCounter) return;
  bool Snapped;
  FKerfaCounter->SetCounterValue(Scale().DragPreview(FPosition, Snapped));
  // A snap only resets FPosition to the middle; the thumb stays where it was dragged.
  if (Snapped) FPosition = FRange / 2;
}

void TKerfaZoomer::RightPress() { FitPicture(); }

void TKerfaZoomer::FitPicture() {
  if (!FKerfaBox) return;
  const int64_t W = FKerfaBox->SourceBitmap().Width();
  const int64_t H = FKerfaBox->SourceBitmap().Height();
  // NOTE: with no image there is nothing to fit; the press only counts as
  // a press.
  if (W == 0 || H == 0) return;
  const int64_t MaxW = FKerfaBox->MaxWidth();
  const int64_t MaxH = FKerfaBox->MaxHeight();
  // The largest percentage at which the whole image fits.
  const int32_t Q = MaxH * W >= MaxW * H ? NearestRatio(MaxW * 100, W)
                                         : NearestRatio(MaxH * 100, H);
  SetPercent(Q);
}

void TKerfaZoomer::SetPercent(int32_t Percent) {
  SetProc(Percent);
  SetPosition(Scale().PositionOf(FProc));
}

void TKerfaZoomer::StepBy(int32_t Steps) {
  SetPosition(std::clamp(FPosition + Steps, 0, FRange));
}

void TKerfaZoomer::EndPress() {
  if (StopTimers()) SetPosition(FPosition);
}

}  // namespace kerfa
