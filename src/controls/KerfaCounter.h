#pragma once
// A numeric read-out drawn from one strip: ten digit glyphs 0..9, each
// NumberWidth wide, then the percent glyph in the strip's last ProcWidth
// columns.
#include <cstdint>
#include <string>

#include "common/Bitmap.h"
#include "controls/ControlEvents.h"
#include "platform/Control.h"

namespace kerfa {

class TKerfaCounter : public TGraphicControl {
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

  TControlMouseMoveEvent OnMouseMove;
  TMouseLeaveEvent OnMouseLeave;
  TMouseEnterEvent OnMouseEnter;
  // Never fired: the counter takes no clicks.
  TMouseClickEvent OnClick;
  TMouseDownEvent OnMouseDown;
  TMouseUpEvent OnMouseUp;

  virtual void DrawDigits();
  void Paint() override { DrawDigits(); }
  void WndProc(const TMessage& Message) override;

 private:
  // NOTE: the strip has no minus sign; a negative value shows its digits.
  std::string Digits() const;
  void FitWidth();

  int32_t FCounterValue = 100;
  int32_t FNumberWidth = 9;
  Bitmap FPicture;
  int32_t FProcWidth = 13;
};

}  // namespace kerfa
