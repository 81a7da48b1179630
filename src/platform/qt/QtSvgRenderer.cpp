#include "platform/qt/QtSvgRenderer.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>
#include <cstdlib>

namespace kerfa {
namespace {

// Qt's own notices (about the session it runs in, fonts, ...) mean nothing
// to the user of a tool that only draws a metafile; they are dropped, and
// only Qt's fatal errors remain.
void QuietQtMessages(QtMsgType Type, const QMessageLogContext&,
                     const QString& Message) {
  if (Type == QtFatalMsg) {
    std::fprintf(stderr, "%s\n", Message.toLocal8Bit().constData());
    std::abort();
  }
}

// Qt draws text only while a QGuiApplication exists and aborts the process
// otherwise. Nothing is shown, so one made here runs on the offscreen
// platform unless another is asked for.
void EnsureGuiApplication() {
  if (QCoreApplication::instance()) return;
  static int Argc = 1;
  static char Name[] = "kerfa";
  static char* Argv[] = {Name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietQtMessages);
  static QGuiApplication* Application = new QGuiApplication(Argc, Argv);
  (void)Application;
}

}  // namespace

bool DrawSvg(std::string_view Svg, int32_t Width, int32_t Height,
             uint8_t* Pixels, int32_t TargetWidth, int32_t TargetHeight,
             int32_t RowBytes) {
  EnsureGuiApplication();
  QSvgRenderer Renderer(
      QByteArray::fromRawData(Svg.data(), qsizetype(Svg.size())));
  if (!Renderer.isValid()) return false;
  if (TargetWidth <= 0 || TargetHeight <= 0) return true;
  // Qt paints straight into the target's rows, which have its BGR888
  // layout.
  QImage Canvas(Pixels, TargetWidth, TargetHeight, RowBytes,
                QImage::Format_BGR888);
  QPainter Painter(&Canvas);
  Renderer.render(&Painter, QRectF(0, 0, Width, Height));
  return true;
}

bool TQtSvgRenderer::Render(std::string_view Svg, int32_t Width, int32_t Height,
                            Bitmap& Target) {
  return DrawSvg(Svg, Width, Height,
                 Target.Empty() ? nullptr : Target.ScanLine(0), Target.Width(),
                 Target.Height(), Target.RowBytes());
}

}  // namespace kerfa
