/*
 * Binds a form to a Qt widget: Qt's mouse, key, wheel, drop and close events become calls on the
 * form, and the form's invalidate, present and bounds callbacks become repaints and FollowForm.
 * Size, position and window state flow both ways, and FFollowing keeps a change being applied on
 * one side from echoing back from the other. Painting wraps the form's framebuffer in an image.
 */
#include "QtFormWidget.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QUrl>
#include <QWheelEvent>

namespace kerfa {

// Left button plus Shift gives 0x0005; Alt has no MK_ bit and is left out.
uint32_t KeysOf(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Mods) {
  uint32_t Keys = 0;
  if (Buttons & Qt::LeftButton) Keys |= MK_LBUTTON;
  if (Buttons & Qt::RightButton) Keys |= MK_RBUTTON;
  if (Buttons & Qt::MiddleButton) Keys |= MK_MBUTTON;
  if (Mods & Qt::ShiftModifier) Keys |= MK_SHIFT;
  if (Mods & Qt::ControlModifier) Keys |= MK_CONTROL;
  return Keys;
}

// Qt's codes for letters and digits equal their ASCII codes, so they pass through; any other
// unmapped key gives 0, which keyPressEvent hands back to QWidget.
int VirtualKeyOf(int Key) {
  if ((Key >= Qt::Key_A && Key <= Qt::Key_Z) ||
      (Key >= Qt::Key_0 && Key <= Qt::Key_9))
    return Key;  // the same ASCII codes
  switch (Key) {
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Plus:
    case Qt::Key_Equal: return VK_OEM_PLUS;
    case Qt::Key_Minus: return VK_OEM_MINUS;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    default: return 0;
  }
}

namespace {

// False for buttons other than left, right and middle; the mouse handlers then ignore the event.
bool ButtonOf(Qt::MouseButton Button, TMouseButton& Result) {
  switch (Button) {
    case Qt::LeftButton: Result = TMouseButton::mbLeft; return true;
    case Qt::RightButton: Result = TMouseButton::mbRight; return true;
    case Qt::MiddleButton: Result = TMouseButton::mbMiddle; return true;
    default: return false;
  }
}

// Normal, and any other state, maps to no state flag.
Qt::WindowStates StateOf(TWindowState State) {
  switch (State) {
    case TWindowState::wsMinimized: return Qt::WindowMinimized;
    case TWindowState::wsMaximized: return Qt::WindowMaximized;
    default: return Qt::WindowNoState;
  }
}

}  // namespace

TQtFormWidget::TQtFormWidget(TForm* Form, QWidget* Parent)
    : QWidget(Parent), FForm(Form) {
  setMouseTracking(true);
  setAcceptDrops(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Keys reach the form when no edit box has them.
  setFocusPolicy(Qt::StrongFocus);
  setWindowTitle(QString::fromStdString(Form->Caption));
  // Invalidate and present both only schedule a Qt repaint; paintEvent then renders whatever the
  // form has pending.
  FForm->OnInvalidate = [this] { update(); };
  FForm->OnPresent = [this] { update(); };
  FForm->OnBoundsChanged = [this] { FollowForm(); };
  FollowForm();
}

void TQtFormWidget::FollowForm() {
  // Guards against reentry: resize, move and setWindowState raise Qt events whose handlers would
  // otherwise push the same values back into the form.
  if (FFollowing) return;
  FFollowing = true;
  setWindowTitle(QString::fromStdString(FForm->Caption));
  if (width() != FForm->ClientWidth() || height() != FForm->ClientHeight())
    resize(FForm->ClientWidth(), FForm->ClientHeight());
  // The position is taken from the form only before the window is shown; after that, moveEvent
  // keeps the form in step with the window.
  if (!isVisible()) move(FForm->Left(), FForm->Top());
  // Only a state the program set is pushed to the window; the window's own
  // changes come in through changeEvent.
  if (FForm->WindowState() != FShownState) {
    FShownState = FForm->WindowState();
    // Clears only the minimized and maximized bits, keeping other flags such as full screen, then
    // adds the form's state.
    setWindowState(
        (windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)) |
        StateOf(FShownState));
  }
  FFollowing = false;
}

void TQtFormWidget::changeEvent(QEvent* Event) {
  // Losing activation ends any pressed state in the form.
  if (Event->type() == QEvent::ActivationChange && !isActiveWindow())
    FForm->CancelMode();
  QWidget::changeEvent(Event);
  // A state change that FollowForm made itself is not fed back.
  if (Event->type() != QEvent::WindowStateChange || FFollowing) return;
  FFollowing = true;
  const Qt::WindowStates State = windowState();
  FShownState = State & Qt::WindowMinimized   ? TWindowState::wsMinimized
                : State & Qt::WindowMaximized ? TWindowState::wsMaximized
                                              : TWindowState::wsNormal;
  FForm->SetWindowState(FShownState);
  FFollowing = false;
}

bool TQtFormWidget::event(QEvent* Event) {
  if (Event->type() != QEvent::ToolTip) return QWidget::event(Event);
  const auto* Help = static_cast<QHelpEvent*>(Event);
  TRect Area;
  const std::string Hint = FForm->HintAt(Help->x(), Help->y(), Area);
  // With no hint, any tooltip shown is hidden and the event is marked ignored, yet reported as
  // handled.
  if (Hint.empty()) {
    QToolTip::hideText();
    Event->ignore();
    return true;
  }
  // Shown until the pointer leaves the part the hint is about.
  QToolTip::showText(Help->globalPos(), QString::fromStdString(Hint), this,
                     QRect(Area.Left, Area.Top, Area.Width(), Area.Height()));
  return true;
}

void TQtFormWidget::paintEvent(QPaintEvent*) {
  const TPixelRatio Wanted = NearestPixelRatio(devicePixelRatioF());
  // When the screen's pixel ratio differs from the form's, OnPixelRatio runs inside Guard before
  // the frame is processed and drawn.
  if (!(Wanted == FForm->PixelRatio()) && OnPixelRatio)
    FForm->Guard([this, Wanted] { OnPixelRatio(Wanted); });
  if (FForm->NeedsPaint()) FForm->ProcessPaint();
  // At the screen's resolution when the form keeps a framebuffer for it.
  const TPixelRatio Ratio = FForm->PixelRatio();
  Bitmap* Device = FForm->DeviceFramebuffer();
  Bitmap& Frame = Device ? *Device : FForm->Framebuffer();
  QPainter Painter(this);
  if (Frame.Empty()) return;
  // The image wraps the framebuffer's bytes without copying them; Format_BGR888 matches its blue,
  // green, red rows, and RowBytes gives the stride.
  QImage Image(Frame.ScanLine(0), Frame.Width(), Frame.Height(),
               Frame.RowBytes(), QImage::Format_BGR888);
  // With a ratio of 2/1, a device frame 200 pixels wide is drawn 100 logical pixels wide.
  if (Device) Image.setDevicePixelRatio(double(Ratio.Num) / Ratio.Den);
  Painter.drawImage(0, 0, Image);
}

void TQtFormWidget::resizeEvent(QResizeEvent*) {
  if (FFollowing) return;
  FFollowing = true;
  // FFollowing keeps the form's bounds callback from resizing the widget in the middle of this
  // event.
  FForm->SetClientSize(width(), height());
  FFollowing = false;
  // The form may have refused the size (a minimum size).
  FollowForm();
}

void TQtFormWidget::moveEvent(QMoveEvent*) {
  FForm->SetLeft(x());
  FForm->SetTop(y());
}

void TQtFormWidget::mousePressEvent(QMouseEvent* Event) {
  TMouseButton Button;
  if (!ButtonOf(Event->button(), Button)) return;
  const QPoint P = Event->position().toPoint();
  // On a press, Qt's buttons() already includes the pressed button, so its MK_ bit is set.
  FForm->MouseDown(Button, P.x(), P.y(),
                   KeysOf(Event->buttons(), Event->modifiers()));
}

void TQtFormWidget::mouseDoubleClickEvent(QMouseEvent* Event) {
  TMouseButton Button;
  if (!ButtonOf(Event->button(), Button)) return;
  const QPoint P = Event->position().toPoint();
  // A double click reaches the form as a press whose last argument is true.
  FForm->MouseDown(Button, P.x(), P.y(),
                   KeysOf(Event->buttons(), Event->modifiers()), true);
}

void TQtFormWidget::mouseReleaseEvent(QMouseEvent* Event) {
  TMouseButton Button;
  if (!ButtonOf(Event->button(), Button)) return;
  const QPoint P = Event->position().toPoint();
  FForm->MouseUp(Button, P.x(), P.y(),
                 KeysOf(Event->buttons(), Event->modifiers()));
}

void TQtFormWidget::mouseMoveEvent(QMouseEvent* Event) {
  const QPoint P = Event->position().toPoint();
  FForm->MouseMove(P.x(), P.y(), KeysOf(Event->buttons(), Event->modifiers()));
}

void TQtFormWidget::leaveEvent(QEvent*) { FForm->MouseLeave(); }

void TQtFormWidget::keyPressEvent(QKeyEvent* Event) {
  const int Key = VirtualKeyOf(Event->key());
  if (Key == 0) {
    QWidget::keyPressEvent(Event);
    return;
  }
  const Qt::KeyboardModifiers Mods = Event->modifiers();
  TShiftState Shift = 0;
  if (Mods & Qt::ShiftModifier) Shift |= ssShift;
  if (Mods & Qt::ControlModifier) Shift |= ssCtrl;
  if (Mods & Qt::AltModifier) Shift |= ssAlt;
  FForm->Guard([&] { FForm->KeyDown(Key, Shift); });
}

void TQtFormWidget::wheelEvent(QWheelEvent* Event) {
  const QPoint P = Event->position().toPoint();
  const QPoint Delta = Event->angleDelta();
  FForm->Guard([&] {
    FForm->MouseWheel(P.x(), P.y(), Delta.x(), Delta.y(),
                      KeysOf(Event->buttons(), Event->modifiers()));
  });
}

void TQtFormWidget::dragEnterEvent(QDragEnterEvent* Event) {
  // Any drag carrying URLs is accepted on entry; non-local ones are only filtered out on drop.
  if (Event->mimeData()->hasUrls()) Event->acceptProposedAction();
}

void TQtFormWidget::dropEvent(QDropEvent* Event) {
  std::vector<std::string> Files;
  for (const QUrl& Url : Event->mimeData()->urls())
    if (Url.isLocalFile()) Files.push_back(Url.toLocalFile().toStdString());
  // With no local file, the drop is not accepted and OnDropFiles is not called.
  if (Files.empty()) return;
  Event->acceptProposedAction();
  if (OnDropFiles) FForm->Guard([this, &Files] { OnDropFiles(Files); });
}

void TQtFormWidget::closeEvent(QCloseEvent* Event) {
  if (OnClose) FForm->Guard([this] { OnClose(); });
  // The window closes in every case, whatever OnClose does.
  Event->accept();
}

}  // namespace kerfa
