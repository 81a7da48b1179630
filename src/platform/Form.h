#pragma once
// The host side of a form: its framebuffer (the client area), its
// windowless controls, the paint cycle and mouse routing. The routing has
// no capture: every message goes to the topmost visible, enabled control
// under the pointer; when that control changes, the old one gets
// CM_MOUSELEAVE and the new one CM_MOUSEENTER; a release over no control
// reaches nobody. An exception that escapes a handler is shown by the
// default handler and the program goes on.
#include <functional>
#include <string>
#include <vector>

#include "common/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Types.h"

namespace kerfa {

class TGraphicControl;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// Every live form's CancelMode: called before a modal dialog, a popup menu
// or a drag loop takes the mouse.
void CancelModes();

enum class TWindowState { wsNormal, wsMinimized, wsMaximized };

class TForm {
 public:
  // Width and Height are the outer size: client plus this frame.
  static constexpr int32_t kFrameWidth = 8;
  static constexpr int32_t kFrameHeight = 27;

  TForm();
  virtual ~TForm();
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  std::string Caption;

  TColor Color() const { return FColor; }
  void SetColor(TColor Value);

  int32_t Left() const { return FLeft; }
  int32_t Top() const { return FTop; }
  int32_t Width() const { return FClientWidth + kFrameWidth; }
  int32_t Height() const { return FClientHeight + kFrameHeight; }
  int32_t ClientWidth() const { return FClientWidth; }
  int32_t ClientHeight() const { return FClientHeight; }
  void SetLeft(int32_t Value) { FLeft = Value; }
  void SetTop(int32_t Value) { FTop = Value; }
  // Outer size; runs Resize() when the size changes.
  void SetWidth(int32_t Value);
  void SetHeight(int32_t Value);
  void SetBounds(int32_t Left, int32_t Top, int32_t Width, int32_t Height);
  void SetClientSize(int32_t Width, int32_t Height);
  // While minimised or maximised, the bounds are those the host gives the
  // window; the host follows a change and reports the user's changes.
  TWindowState WindowState() const { return FWindowState; }
  void SetWindowState(TWindowState Value);

  Bitmap& Framebuffer() { return FFramebuffer; }
  // The screen's device pixels per pixel. Above 1 the form keeps a second
  // framebuffer at the screen's resolution, which the host shows and every
  // canvas of the form draws on too; the framebuffer above stays the
  // layout's, in which the program reads its pixels.
  TPixelRatio PixelRatio() const { return FRatio; }
  void SetPixelRatio(TPixelRatio Value);
  // Null at a ratio of 1.
  Bitmap* DeviceFramebuffer() {
    return FRatio.IsOne() ? nullptr : &FDeviceFramebuffer;
  }
  // A canvas on the whole framebuffer, drawing on both.
  TCanvas FramebufferCanvas();
  const std::vector<TGraphicControl*>& Controls() const { return FControls; }

  // Paint cycle: Invalidate marks the form; ProcessPaint fills it with its
  // colour, runs the form's own Paint and paints every visible control in
  // order.
  void Invalidate();
  bool NeedsPaint() const { return FNeedsPaint; }
  void ProcessPaint();

  // Input from the host, in client coordinates.
  void MouseDown(TMouseButton Button, int32_t X, int32_t Y, uint32_t Keys,
                 bool DoubleClick = false);
  void MouseUp(TMouseButton Button, int32_t X, int32_t Y, uint32_t Keys);
  void MouseMove(int32_t X, int32_t Y, uint32_t Keys);
  // The pointer left the form.
  void MouseLeave();
  // Sends WM_CANCELMODE to every control.
  void CancelMode();
  // A key pressed while the window has the keyboard (not an edit box):
  // Key is a virtual key code (VK_, letters and digits as 'Z' and '0'),
  // Shift holds ssShift, ssCtrl and ssAlt. Nothing by default.
  virtual void KeyDown(int Key, TShiftState Shift) {
    (void)Key;
    (void)Shift;
  }
  // The wheel turned over client point (X, Y), by eighths of a degree
  // (120 a notch; positive away from the user, or to the right); Keys are
  // the MK_ bits. Nothing by default.
  virtual void MouseWheel(int32_t X, int32_t Y, int32_t DeltaX, int32_t DeltaY,
                          uint32_t Keys) {
    (void)X;
    (void)Y;
    (void)DeltaX;
    (void)DeltaY;
    (void)Keys;
  }
  TGraphicControl* MouseControl() const { return FMouseControl; }
  // The tooltip at client point (X, Y): the hint of the control that a
  // press there would reach, and the client rectangle it holds for; empty
  // over no control or one without a hint.
  std::string HintAt(int32_t X, int32_t Y, TRect& Area) const;

  // Runs Handler; an exception it throws goes to the default handler.
  void Guard(const std::function<void()>& Handler);

  // Called by the host when the framebuffer changed and must be shown.
  std::function<void()> OnPresent;
  // Called when a repaint was requested.
  std::function<void()> OnInvalidate;
  // Called when the program changed the form's size, position or window
  // state, so that the host can follow.
  std::function<void()> OnBoundsChanged;

  // For controls.
  void AddControl(TGraphicControl* Control);
  void RemoveControl(TGraphicControl* Control);
  void Present();

 protected:
  // The form's own resize handler.
  virtual void Resize() {}
  // Draws on the form's colour, under the controls.
  virtual void Paint() {}

 private:
  TGraphicControl* ControlAt(int32_t X, int32_t Y) const;
  // Moves the pointer's control to the one under (X, Y), sending leave and
  // enter; returns it.
  TGraphicControl* Track(int32_t X, int32_t Y);
  void Send(TGraphicControl* Control, uint32_t Msg, int32_t X, int32_t Y,
            uint32_t Keys);

  TColor FColor = RGB(192, 192, 192);
  int32_t FLeft = 0;
  int32_t FTop = 0;
  int32_t FClientWidth = 0;
  int32_t FClientHeight = 0;
  TWindowState FWindowState = TWindowState::wsNormal;
  Bitmap FFramebuffer;
  TPixelRatio FRatio;
  Bitmap FDeviceFramebuffer;
  std::vector<TGraphicControl*> FControls;
  TGraphicControl* FMouseControl = nullptr;
  bool FNeedsPaint = true;
  bool FPainting = false;
};

}  // namespace kerfa
