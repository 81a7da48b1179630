#include "DialogFace.h"

#include <QFont>
#include <QPalette>

namespace kerfa {

void SetDialogFace(QDialog& Dialog, const char* Name, const char* Caption,
                   int Width, int Height) {
  Dialog.setObjectName(QString::fromUtf8(Name));
  Dialog.setWindowTitle(QString::fromUtf8(Caption));
  // NOTE: the places and sizes of the controls were made for a narrow
  // face of 11 pixels; at that height the program's stand-in for it,
  // Liberation Sans, cuts captions and clips five digits in X and Y. The
  // narrow cut of the same family fits them all.
  QFont Face(QStringLiteral("Liberation Sans Narrow"));
  Face.setPixelSize(11);
  Dialog.setFont(Face);
  QPalette Colors = Dialog.palette();
  Colors.setColor(QPalette::Window, QColor(192, 192, 192));
  Dialog.setPalette(Colors);
  Dialog.setAutoFillBackground(true);
  Dialog.setFixedSize(Width, Height);
}

}  // namespace kerfa
