#pragma once
// The press state the scroll bars, the zoom slider and the magnifier share:
// one pointer, so one press at a time for all of them.
#include <cstdint>

#include "controls/KerfaControl.h"
#include "platform/Types.h"

namespace kerfa {

enum class TPressZone {
  pzNone,
  pzSmallBack,
  pzSmallForward,
  pzLargeBack,
  pzLargeForward
};

struct TPressState : TClickPress {
  TPressZone Zone = TPressZone::pzNone;
  // Where the thumb was and where the pointer was on the screen when the
  // thumb was grabbed.
  int32_t GrabOffset = 0;
  TPoint GrabScreen;
};

TPressState& SharedPress();

}  // namespace kerfa
