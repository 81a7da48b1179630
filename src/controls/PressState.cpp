#include "controls/PressState.h"

namespace kerfa {

// One function-local static state, created on the first call and shared by every caller.
TPressState& SharedPress() {
  static TPressState State;
  return State;
}

}  // namespace kerfa
