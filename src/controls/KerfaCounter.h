#pragma once
// A numeric read-out drawn from one strip: ten digit glyphs 0..9, each
// NumberWidth wide, then the percent glyph in the strip's last ProcWidth
// columns.
#include <cstdint>
#include <string>

#include "common/Bitmap.h"
#include "controls/KerfaControl.h"

namespace kerfa {

// It takes no clicks: OnClick is never fired.
class TKerfaCounter : public TKerfaControl<TControlMouseMoveEvent> {
 public:
  explicit TKerfaCounter(TForm* Owner);

  int32_t CounterValue() const { return FCounterValue; }
  void SetCounterValue(int32_t Value);
  int32_t NumberWidth() const { return FNumberWidth; }
  void SetNumberWidth(int32_t Value);
  const Bitmap& Picture() const { return FPicture; }
  void SetPicture(const Bitmap& Value);
  int32_t ProcWidth() const { return FProcWidth; }
  void SetProcWidth(int32_t Value);

  virtual void DrawDigits();
  void Paint() override { DrawDigits(); }

 private:
  // NOTE: the strip has no minus sign; a negative value shows its digits.
  std::string Digits() const;
  void FitWidth();
  // The value set, the width follows it and the digits are drawn at once.
  void SetAndDraw(int32_t& Field, int32_t Value);

  int32_t FCounterValue = 100;
  int32_t FNumberWidth = 9;
  Bitmap FPicture;
  int32_t FProcWidth = 13;
};

}  // namespace kerfa
