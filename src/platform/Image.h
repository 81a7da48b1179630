#pragma once
// A control that shows a picture at its own size from its top-left corner.
#include "common/Bitmap.h"
#include "platform/Control.h"

namespace kerfa {

class TImage : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;

  const Bitmap& Picture() const { return FPicture; }
  void SetPicture(const Bitmap& Value);
  void Paint() override;

 private:
  Bitmap FPicture;
};

}  // namespace kerfa
