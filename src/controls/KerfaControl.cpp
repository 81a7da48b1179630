/*
 * Records presses of each mouse button for the click rule and turns the mouse messages of every
 * skinned control into their published events and hooks. Mouse moves go through FireMouseMove,
 * which the template fills in by the event's signature. A cancel-mode message reaches CancelMode,
 * so a control can drop a press whose release will not come.
 */
#include "controls/KerfaControl.h"

namespace kerfa {

// Each button has its own flag and position, so a left press followed by a right release completes
// nothing; a repeated press overwrites the stored position.
void TClickPress::Record(TMouseButton Button, int32_t X, int32_t Y) {
  const bool IsLeft = Button == TMouseButton::mbLeft;
  (IsLeft ? LeftPressed : RightPressed) = true;
  (IsLeft ? Left : Right) = TPoint{X, Y};
}

bool TClickPress::Take(TMouseButton Button, TPoint& At) {
  const bool IsLeft = Button == TMouseButton::mbLeft;
  bool& Pressed = IsLeft ? LeftPressed : RightPressed;
  // The flag is cleared before returning, so a second release with no new press completes no
  // click.
  if (!Pressed) return false;
  Pressed = false;
  At = IsLeft ? Left : Right;
  return true;
}

void TKerfaControlBase::WndProc(const TMessage& M) {
  // The shift state asks the keyboard for Alt: only where an event has it.
  const auto Shift = [&M] { return ShiftOf(M.Keys); };
  switch (M.Msg) {
    case CM_MOUSEENTER:
      if (OnMouseEnter) OnMouseEnter(this);
      MouseEntered();
      break;
    case CM_MOUSELEAVE:
      if (OnMouseLeave) OnMouseLeave(this);
      MouseLeft();
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      const bool Left = M.Msg == WM_LBUTTONDOWN;
      // The message's button is ORed into the shift state, so a handler can tell which button it
      // was from the state alone.
      if (OnMouseDown)
        OnMouseDown(this, M.X, M.Y, Shift() | (Left ? ssLeft : ssRight));
      MousePressed(Left ? TMouseButton::mbLeft : TMouseButton::mbRight, M.X,
                   M.Y);
      break;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      const bool Left = M.Msg == WM_LBUTTONUP;
      if (OnMouseUp)
        OnMouseUp(this, M.X, M.Y, Shift() | (Left ? ssLeft : ssRight));
      MouseReleased(Left ? TMouseButton::mbLeft : TMouseButton::mbRight, M.X,
                    M.Y);
      break;
    }
    case WM_MOUSEMOVE:
      FireMouseMove(M.X, M.Y, M.Keys);
      break;
    case WM_CANCELMODE:
      CancelMode();
      break;
    default:
      // Double clicks and the middle button start nothing here.
      break;
  }
}

}  // namespace kerfa
