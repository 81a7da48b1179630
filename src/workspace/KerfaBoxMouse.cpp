// Mouse handling of the workspace: line editing while the grid is unlocked.
#include "workspace/KerfaBox.h"

namespace kerfa {

// Mouse editing arrives in the next change.
void TKerfaBox::WndProc(const TMessage&) {}

}  // namespace kerfa

namespace kerfa {
void TKerfaBox::PanTimerTick() {}
}  // namespace kerfa
