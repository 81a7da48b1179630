#pragma once
// The events of the skinned controls. Sender is the control that fires.
#include <cstdint>
#include <functional>

#include "platform/Control.h"
#include "platform/Services.h"
#include "platform/Types.h"

namespace kerfa {

using TMouseEnterEvent = std::function<void(TGraphicControl* Sender)>;
using TMouseLeaveEvent = std::function<void(TGraphicControl* Sender)>;
// Press position (X, Y), then release position (X1, Y1).
using TMouseClickEvent = std::function<void(TGraphicControl* Sender, int32_t X,
                                            int32_t Y, int32_t X1, int32_t Y1)>;
using TMouseDownEvent = std::function<void(TGraphicControl* Sender, int32_t X,
                                           int32_t Y, TShiftState Keys)>;
using TMouseUpEvent = TMouseDownEvent;
// The bars', the slider's, the counter's, the magnifier's and the info
// panel's mouse move; the action button's carries the shift state too.
using TControlMouseMoveEvent =
    std::function<void(TGraphicControl* Sender, int32_t X, int32_t Y)>;
using TButtonMouseMoveEvent = std::function<void(
    TGraphicControl* Sender, int32_t X, int32_t Y, TShiftState Keys)>;
using TChangeEvent =
    std::function<void(TGraphicControl* Sender, int32_t OldPosition)>;
using TInfoChangeEvent =
    std::function<void(TGraphicControl* Sender, bool IsUp)>;

// The shift state of a mouse message's key bits; Alt from the keyboard.
inline TShiftState ShiftOf(uint32_t Keys) {
  TShiftState S = 0;
  if (Keys & MK_SHIFT) S |= ssShift;
  if (Keys & MK_CONTROL) S |= ssCtrl;
  if (Keys & MK_LBUTTON) S |= ssLeft;
  if (Keys & MK_RBUTTON) S |= ssRight;
  if (Keys & MK_MBUTTON) S |= ssMiddle;
  if (IsKeyDown(VK_MENU)) S |= ssAlt;
  return S;
}

// A glyph's hot rectangle from (Left, Top) to (Right, Bottom), edges
// included: whether it holds (X, Y), and then, in Area, the client rectangle
// of the glyph (for its tooltip).
inline bool InGlyph(int32_t X, int32_t Y, int32_t Left, int32_t Top,
                    int32_t Right, int32_t Bottom, TRect& Area) {
  if (X < Left || X > Right || Y < Top || Y > Bottom) return false;
  Area = {Left, Top, Right + 1, Bottom + 1};
  return true;
}

}  // namespace kerfa
