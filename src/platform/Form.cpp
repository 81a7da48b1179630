/*
 * Keeps a list of live forms and, for each form, its framebuffers, its control list, its paint
 * cycle and its mouse routing. Size, colour and ratio setters resize the buffers and call
 * Invalidate, which only flags the form and tells the host. The host later calls ProcessPaint,
 * which redraws everything and presents it. Each mouse event first goes through Track, which picks
 * the topmost control under the pointer and sends leave and enter. Send then delivers the event in
 * that control's coordinates, and every handler runs inside Guard.
 */
#include "Form.h"

#include <algorithm>
#include <exception>

#include "platform/Control.h"
#include "platform/Services.h"

namespace kerfa {

namespace {
std::vector<TForm*>& LiveForms() {
  static std::vector<TForm*> Forms;
  return Forms;
}
}  // namespace

void CancelModes() {
  // A copy: a handler may create or destroy a form.
  const std::vector<TForm*> Forms = LiveForms();
  for (TForm* F : Forms) F->CancelMode();
}

TForm::TForm() { LiveForms().push_back(this); }

TForm::~TForm() {
  auto& Forms = LiveForms();
  // Erase-remove drops every entry for this form, so a destroyed form is never reached by
  // CancelModes.
  Forms.erase(std::remove(Forms.begin(), Forms.end(), this), Forms.end());
}

void TForm::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Invalidate();
}

void TForm::SetClientSize(int32_t Width, int32_t Height) {
  // Negative sizes clamp to 0: SetWidth(5) asks for a client width of 5 - 8 = -3, which becomes 0.
  Width = std::max(0, Width);
  Height = std::max(0, Height);
  if (Width == FClientWidth && Height == FClientHeight) return;
  // The framebuffer first: a size it cannot take changes nothing.
  FFramebuffer.SetSize(Width, Height);
  if (!FRatio.IsOne())
    FDeviceFramebuffer.SetSize(FRatio.Device(Width), FRatio.Device(Height));
  FClientWidth = Width;
  FClientHeight = Height;
  // Set directly because Invalidate ignores requests during a paint, and a resize made from a
  // paint handler must still be repainted.
  FNeedsPaint = true;
  if (OnBoundsChanged) OnBoundsChanged();
  // The host hears of the new size before Resize runs; Guard keeps an exception in Resize from
  // skipping the Invalidate below.
  Guard([this] { Resize(); });
  Invalidate();
}

void TForm::SetPixelRatio(TPixelRatio Value) {
  if (Value == FRatio) return;
  FRatio = Value;
  FDeviceFramebuffer.SetSize(FRatio.Device(FClientWidth),
                             FRatio.Device(FClientHeight));
  Invalidate();
}

TCanvas TForm::FramebufferCanvas() {
  TCanvas C(&FFramebuffer);
  C.SetDevice(DeviceFramebuffer(), FRatio);
  return C;
}

void TForm::SetWidth(int32_t Value) {
  // The outer width includes the frame: SetWidth(200) gives a client width of 192.
  SetClientSize(Value - kFrameWidth, FClientHeight);
}

void TForm::SetHeight(int32_t Value) {
  SetClientSize(FClientWidth, Value - kFrameHeight);
}

void TForm::SetBounds(int32_t Left, int32_t Top, int32_t Width,
                      int32_t Height) {
  FLeft = Left;
  FTop = Top;
  // Reported here for the position change; SetClientSize reports again only if the size changes.
  if (OnBoundsChanged) OnBoundsChanged();
  SetClientSize(Width - kFrameWidth, Height - kFrameHeight);
}

void TForm::SetWindowState(TWindowState Value) {
  if (Value == FWindowState) return;
  FWindowState = Value;
  if (OnBoundsChanged) OnBoundsChanged();
}

void TForm::AddControl(TGraphicControl* Control) {
  FControls.push_back(Control);
}

void TForm::RemoveControl(TGraphicControl* Control) {
  FControls.erase(std::remove(FControls.begin(), FControls.end(), Control),
                  FControls.end());
  // Forgetting the control keeps Track from later sending CM_MOUSELEAVE to a control that no
  // longer exists.
  if (FMouseControl == Control) FMouseControl = nullptr;
}

void TForm::Invalidate() {
  // Requests made by paint handlers are dropped, so a paint cannot keep scheduling another one.
  if (FPainting) return;
  FNeedsPaint = true;
  if (OnInvalidate) OnInvalidate();
}

void TForm::Present() {
  if (OnPresent) OnPresent();
}

void TForm::ProcessPaint() {
  FNeedsPaint = false;
  FPainting = true;
  TCanvas Fill = FramebufferCanvas();
  Fill.Brush.Color = FColor;
  Fill.FillRect(TRect{0, 0, FFramebuffer.Width(), FFramebuffer.Height()});
  Guard([this] { Paint(); });
  // A control without area has nothing to show (an empty workspace's
  // scroll bars are 0 pixels long); its painting would spill its end
  // pieces onto its neighbours.
  for (TGraphicControl* C : FControls)
    if (C->Visible() && C->Width() > 0 && C->Height() > 0)
      Guard([C] { C->Paint(); });
  // Cleared before presenting, so code run by OnPresent may request a new paint.
  FPainting = false;
  Present();
}

void TForm::Guard(const std::function<void()>& Handler) {
  try {
    Handler();
  } catch (const std::exception& E) {
    // Only std::exception is caught here; other thrown types propagate to the caller.
    Services().ShowException(E.what());
  }
}

TGraphicControl* TForm::ControlAt(int32_t X, int32_t Y) const {
  // Walks from the last control added, so a later control on top wins; hidden or disabled ones let
  // the pointer reach those below.
  for (auto It = FControls.rbegin(); It != FControls.rend(); ++It) {
    TGraphicControl* C = *It;
    if (C->Visible() && C->Enabled() && C->BoundsRect().Contains(X, Y))
      return C;
  }
  return nullptr;
}

std::string TForm::HintAt(int32_t X, int32_t Y, TRect& Area) const {
  const TGraphicControl* C = ControlAt(X, Y);
  if (!C) return {};
  // A control at (50, 10) asked about point (60, 15) gets (10, 5) and its own rectangle; the area
  // it returns is shifted back by (50, 10) into client coordinates.
  TRect Local{0, 0, C->Width(), C->Height()};
  const std::string Hint = C->HintAt(X - C->Left(), Y - C->Top(), Local);
  Area = {Local.Left + C->Left(), Local.Top + C->Top(), Local.Right + C->Left(),
          Local.Bottom + C->Top()};
  return Hint;
}

void TForm::Send(TGraphicControl* Control, uint32_t Msg, int32_t X, int32_t Y,
                 uint32_t Keys) {
  if (!Control) return;
  TMessage M{Msg, X - Control->Left(), Y - Control->Top(), Keys};
  Guard([Control, &M] { Control->WndProc(M); });
}

TGraphicControl* TForm::Track(int32_t X, int32_t Y) {
  TGraphicControl* Now = ControlAt(X, Y);
  if (Now != FMouseControl) {
    TGraphicControl* Old = FMouseControl;
    // The new control is recorded before the messages go out, so handlers of leave and enter
    // already see it as MouseControl.
    FMouseControl = Now;
    if (Old) Send(Old, CM_MOUSELEAVE, X, Y, 0);
    if (Now) Send(Now, CM_MOUSEENTER, X, Y, 0);
    Services().SetCursor(Now ? Now->Cursor() : crDefault);
  }
  return Now;
}

void TForm::MouseDown(TMouseButton Button, int32_t X, int32_t Y, uint32_t Keys,
                      bool DoubleClick) {
  TGraphicControl* C = Track(X, Y);
  uint32_t Msg = 0;
  switch (Button) {
    case TMouseButton::mbLeft:
      Msg = DoubleClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
      break;
    case TMouseButton::mbRight:
      Msg = DoubleClick ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN;
      break;
    case TMouseButton::mbMiddle:
      Msg = DoubleClick ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN;
      break;
  }
  Send(C, Msg, X, Y, Keys);
}

void TForm::MouseUp(TMouseButton Button, int32_t X, int32_t Y, uint32_t Keys) {
  TGraphicControl* C = Track(X, Y);
  // Any button other than left or right is treated as the middle button.
  const uint32_t Msg = Button == TMouseButton::mbLeft    ? WM_LBUTTONUP
                       : Button == TMouseButton::mbRight ? WM_RBUTTONUP
                                                         : WM_MBUTTONUP;
  Send(C, Msg, X, Y, Keys);
}

void TForm::MouseMove(int32_t X, int32_t Y, uint32_t Keys) {
  TGraphicControl* C = Track(X, Y);
  Send(C, WM_MOUSEMOVE, X, Y, Keys);
  if (C) Services().SetCursor(C->Cursor());
}

void TForm::CancelMode() {
  // A copy, because a handler may create or destroy controls while the list is walked.
  const std::vector<TGraphicControl*> Controls = FControls;
  for (TGraphicControl* C : Controls) {
    TMessage M{WM_CANCELMODE, 0, 0, 0};
    Guard([C, &M] { C->WndProc(M); });
  }
}

void TForm::MouseLeave() {
  if (!FMouseControl) return;
  TGraphicControl* Old = FMouseControl;
  FMouseControl = nullptr;
  // Passing the control's own top-left makes Send deliver the leave at client point (0, 0).
  Send(Old, CM_MOUSELEAVE, Old->Left(), Old->Top(), 0);
  Services().SetCursor(crDefault);
}

}  // namespace kerfa
