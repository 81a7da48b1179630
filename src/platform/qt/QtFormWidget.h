#pragma once
// A top-level Qt window that hosts a form: shows its framebuffer, passes
// mouse input and dropped files to it, shows its controls' hints as
// tooltips, and follows its size.
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "platform/Form.h"

namespace kerfa {

// The MK_ key state of the buttons and modifier keys held.
uint32_t KeysOf(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Mods);
// The virtual key code of a Qt key, 0 for the keys the forms do not take.
int VirtualKeyOf(int Key);

class TQtFormWidget : public QWidget {
 public:
  explicit TQtFormWidget(TForm* Form, QWidget* Parent = nullptr);

  // Files dropped from the file manager, as local paths.
  std::function<void(const std::vector<std::string>&)> OnDropFiles;
  // The window is closing.
  std::function<void()> OnClose;
  // The window came onto a screen of another device pixel ratio (the
  // nearest drawn set: 1, 1.5 or 2); called before it is painted there.
  std::function<void(TPixelRatio)> OnPixelRatio;

 protected:
  bool event(QEvent* Event) override;
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void moveEvent(QMoveEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void leaveEvent(QEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void changeEvent(QEvent* Event) override;

 private:
  void FollowForm();

  TForm* FForm;
  bool FFollowing = false;
  TWindowState FShownState = TWindowState::wsNormal;
};

}  // namespace kerfa
