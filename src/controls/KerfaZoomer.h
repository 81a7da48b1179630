#pragma once
// The zoom slider: positions 0..Range map onto percentages from MinProc to
// MidProc at the middle position and on to MaxProc, on two linear scales,
// so one half of the slider reduces and the other enlarges. While a press
// repeats or the thumb is dragged only the slider and its counter move; the
// workspace's zoom follows at the press and when the press ends. A right
// press zooms the whole image into the workspace's largest area.
#include "controls/KerfaCounter.h"
#include "controls/KerfaTrack.h"

namespace kerfa {

// Nearest integer to Numerator / Denominator (Denominator > 0), halves to
// the even neighbour; exact for every value.
int32_t NearestRatio(int64_t Numerator, int64_t Denominator);

struct TZoomScale {
  int32_t Range = 200;
  int32_t MinProc = 10;
  int32_t MidProc = 100;
  int32_t MaxProc = 500;

  // The percentage of position P; not yet kept within MinProc..MaxProc.
  int32_t PercentOf(int32_t P) const;
  // The position of percentage Q.
  int32_t PositionOf(int32_t Q) const;
  // What the counter shows while the thumb is dragged to P; a P within 10
  // positions of the middle snaps there (Snapped is set) and reads 100.
  int32_t DragPreview(int32_t P, bool& Snapped) const;
};

class TKerfaZoomer : public TKerfaTrack {
 public:
  explicit TKerfaZoomer(TForm* Owner);
  ~TKerfaZoomer() override;

  const Bitmap& ArrowsPicture() const { return ArrowsBitmap(); }
  void SetArrowsPicture(const Bitmap& Value) { SetArrowsBitmap(Value); }
  const Bitmap& BarPicture() const { return BarBitmap(); }
  void SetBarPicture(const Bitmap& Value) { SetBarBitmap(Value); }
  const Bitmap& ScrollPicture() const { return ScrollBitmap(); }
  void SetScrollPicture(const Bitmap& Value) { SetScrollBitmap(Value); }
  TKerfaBox* KerfaBox() const { return FKerfaBox; }
  void SetKerfaBox(TKerfaBox* Value) { FKerfaBox = Value; }
  TKerfaCounter* KerfaCounter() const { return FKerfaCounter; }
  void SetKerfaCounter(TKerfaCounter* Value);
  int32_t MaxProc() const { return FMaxProc; }
  void SetMaxProc(int32_t Value);
  int32_t MidProc() const { return FMidProc; }
  void SetMidProc(int32_t Value);
  int32_t MinProc() const { return FMinProc; }
  void SetMinProc(int32_t Value);
  int32_t Proc() const { return FProc; }
  // Stores the percentage within MinProc..MaxProc; nothing else.
  void SetProc(int32_t Value);
  // Always runs, also for the present position: the counter and the
  // workspace's zoom follow.
  void SetPosition(int32_t Value) override;
  // What a right press does: the percentage at which the whole picture
  // fits the workspace's largest area.
  void FitPicture();
  // Moves to the position of Percent and zooms to it.
  void SetPercent(int32_t Percent);
  // Moves by Steps positions (back when negative) within the slider, as
  // its arrows do, and zooms.
  void StepBy(int32_t Steps);

 protected:
  void RepeatStep() override;
  void DragStep() override;
  void RightPress() override;
  void EndPress() override;
  void LeaveDuringRepeat() override { SetPosition(FPosition); }

 private:
  TZoomScale Scale() const { return {FRange, FMinProc, FMidProc, FMaxProc}; }
  int32_t Bounded(int32_t Percent) const;

  TKerfaBox* FKerfaBox = nullptr;
  TKerfaCounter* FKerfaCounter = nullptr;
  int32_t FMaxProc = 500;
  int32_t FMidProc = 100;
  int32_t FMinProc = 10;
  int32_t FProc = 0;
};

}  // namespace kerfa
