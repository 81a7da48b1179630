#pragma once
// What the program's dialogs share: a small fixed-size tool window in the
// main window's grey, the narrow face of 11 pixels, and controls at fixed
// places.
#include <QDialog>

namespace kerfa {

// The window flags of such a dialog: a title and a close button.
constexpr Qt::WindowFlags kDialogFlags = Qt::Tool | Qt::WindowTitleHint |
                                         Qt::WindowCloseButtonHint |
                                         Qt::MSWindowsFixedSizeDialogHint;

// Gives Dialog its name, caption, face, colour and fixed size.
void SetDialogFace(QDialog& Dialog, const char* Name, const char* Caption,
                   int Width, int Height);

// Control at Left, Top; at its own size unless Width and Height are given.
template <typename T>
T* Place(T* Control, int Left, int Top, int Width = -1, int Height = -1) {
  if (Width < 0) {
    Control->adjustSize();
    Control->move(Left, Top);
  } else {
    Control->setGeometry(Left, Top, Width, Height);
  }
  return Control;
}

}  // namespace kerfa
