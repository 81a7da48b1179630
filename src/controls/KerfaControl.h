#pragma once
// The base of the skinned controls: it turns the platform's mouse messages
// into the controls' published events, once for all of them, and then lets
// the control add its own behaviour through a hook. Every event fires
// before the control reacts, so a handler sees the state before the press,
// release or leave. The second press of a double click is no press.
#include <cstdint>
#include <type_traits>

#include "controls/ControlEvents.h"
#include "platform/Control.h"
#include "platform/Form.h"

namespace kerfa {

// The press half of a click: a click needs a press and a release of the
// same button on one control, without the pointer leaving it in between.
struct TClickPress {
  bool LeftPressed = false;
  bool RightPressed = false;
  // Client positions of the last presses.
  TPoint Left;
  TPoint Right;

  void Record(TMouseButton Button, int32_t X, int32_t Y);
  // Clears the flag of Button; true, with the press position in At, when it
  // was set, so that this release completes a click.
  bool Take(TMouseButton Button, TPoint& At);
  void Forget() { LeftPressed = RightPressed = false; }
};

class TKerfaControlBase : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;

  TMouseLeaveEvent OnMouseLeave;
  TMouseEnterEvent OnMouseEnter;
  TMouseClickEvent OnClick;
  TMouseDownEvent OnMouseDown;
  TMouseUpEvent OnMouseUp;

  void WndProc(const TMessage& Message) final;

 protected:
  // The hooks, each called after the event of its message. X and Y are
  // client coordinates as the form sends them: 32-bit values, never packed
  // into 16 bits, so a position far off the control stays what it is.
  virtual void MouseEntered() {}
  virtual void MouseLeft() {}
  virtual void MousePressed(TMouseButton Button, int32_t X, int32_t Y) {
    (void)Button, (void)X, (void)Y;
  }
  virtual void MouseReleased(TMouseButton Button, int32_t X, int32_t Y) {
    (void)Button, (void)X, (void)Y;
  }
  // A dialog, a menu or a drag loop took the mouse: no release will come.
  virtual void CancelMode() {}

  // Stores Value in Field when the two differ and says whether it did.
  template <typename T>
  static bool Changed(T& Field, const T& Value) {
    if (Field == Value) return false;
    Field = Value;
    return true;
  }
  // Set, and redraw if it changed: the control repaints at the form's next
  // paint.
  template <typename T>
  void SetAndRedraw(T& Field, const T& Value) {
    if (Changed(Field, Value)) Invalidate();
  }

 private:
  // Keys: the message's MK_ bits.
  virtual void FireMouseMove(int32_t X, int32_t Y, uint32_t Keys) = 0;
};

// TMoveEvent is the control's mouse-move event: the action button's carries
// the shift state, the other controls' only the position.
template <typename TMoveEvent>
class TKerfaControl : public TKerfaControlBase {
 public:
  using TKerfaControlBase::TKerfaControlBase;

  TMoveEvent OnMouseMove;

 private:
  void FireMouseMove(int32_t X, int32_t Y, uint32_t Keys) final {
    if (!OnMouseMove) return;
    if constexpr (std::is_invocable_v<TMoveEvent, TGraphicControl*, int32_t,
                                      int32_t, TShiftState>)
      OnMouseMove(this, X, Y, ShiftOf(Keys));
    else
      OnMouseMove(this, X, Y);
  }
};

}  // namespace kerfa
