#pragma once
// The press state the scroll bars, the zoom slider and the magnifier share:
// one pointer, so one press at a time for all of them.
#include <cstdint>

#include "platform/Types.h"

namespace kerfa {

enum class TPressZone {
  pzNone,
  pzSmallBack,
  pzSmallForward,
  pzLargeBack,
  pzLargeForward
};

struct TPressState {
  bool LeftPressed = false;
  bool RightPressed = false;
  // Client positions of the last presses.
  TPoint Left;
  TPoint Right;
  TPressZone Zone = TPressZone::pzNone;
  // Where the thumb was and where the pointer was on the screen when the
  // thumb was grabbed.
  int32_t GrabOffset = 0;
  TPoint GrabScreen;
};

TPressState& SharedPress();

}  // namespace kerfa
