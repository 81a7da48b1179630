/*
 * Measures and draws the program's text with Qt fonts. QtFont turns a program font into a QFont,
 * with a face chosen by FaceFor and a pixel size. DrawText copies the cell's pixels into an RGB32
 * image, paints the text over them in the font's colour, then copies every pixel back, so the text
 * lands on whatever the cell already held.
 */
#include "platform/qt/QtTextRenderer.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>

namespace kerfa {

namespace {

// The installed face that stands in for a font name of the program.
QString FaceFor(const std::string& Name) {
  if (Name == "Courier New") return QStringLiteral("Liberation Mono");
  if (Name == "Arial" || Name == "MS Sans Serif")
    return QStringLiteral("Liberation Sans");
  // Names not listed pass through unchanged, leaving the choice of face to Qt.
  return QString::fromStdString(Name);
}

}  // namespace

QFont QtFont(const TFont& Font) {
  QFont Result(FaceFor(Font.Name));
  // Both signs become a pixel size: -12 gives 12, 12 stays 12, and 0 becomes 1.
  Result.setPixelSize(Font.Height < 0 ? -Font.Height
                                      : std::max(1, Font.Height));
  Result.setBold(Font.Bold);
  return Result;
}

TPoint TQtTextRenderer::TextExtent(const TFont& Font, const std::string& Text) {
  const QFontMetrics Metrics(QtFont(Font));
  // The width is the advance of the whole string; the height is the font's line height, whatever
  // the text.
  return {Metrics.horizontalAdvance(QString::fromStdString(Text)),
          Metrics.height()};
}

void TQtTextRenderer::DrawText(const TFont& Font, const std::string& Text,
                               Bitmap& Cell) {
  const QFont Face = QtFont(Font);
  QImage Image(Cell.Width(), Cell.Height(), QImage::Format_RGB32);
  for (int32_t Y = 0; Y < Cell.Height(); ++Y)
    for (int32_t X = 0; X < Cell.Width(); ++X) {
      const TColor C = Cell.Pixel(X, Y);
      Image.setPixel(X, Y, qRgb(GetRValue(C), GetGValue(C), GetBValue(C)));
    }
  {
    // The painter lives in its own block so drawing is finished before the pixels are read back.
    QPainter Painter(&Image);
    Painter.setFont(Face);
    Painter.setPen(QColor(GetRValue(Font.Color), GetGValue(Font.Color),
                          GetBValue(Font.Color)));
    // The baseline sits at the ascent, so the tallest glyphs start at the cell's top row.
    Painter.drawText(0, QFontMetrics(Face).ascent(),
                     QString::fromStdString(Text));
  }
  for (int32_t Y = 0; Y < Cell.Height(); ++Y)
    for (int32_t X = 0; X < Cell.Width(); ++X) {
      const QRgb P = Image.pixel(X, Y);
      Cell.SetPixel(X, Y, RGB(qRed(P), qGreen(P), qBlue(P)));
    }
}

}  // namespace kerfa
