// Kerfa: a desktop image slicer.
#include <QApplication>
#include <cstdio>
#include <cstring>

#include "app/KerfaWindow.h"
#include "codecs/ReadAhead.h"

namespace {

constexpr const char* kHelp =
    R"(Usage: kerfa [IMAGE]
       kerfa --help | --version

Opens Kerfa's window, with the picture IMAGE when one is named: BMP, JPEG,
TIFF, GIF, PCX, TGA, PNG, WebP, WMF or EMF, told by its extension. Draw cut
lines over the picture, lock the grid, select and name the boxes the lines
make, and cut them: every chosen box becomes an image file of its own.
Arguments after IMAGE are ignored. The window's Help button lists its
buttons and mouse gestures.

Options (in place of IMAGE):
  --help              show this help and exit
  --version           show the version and exit
)";

}  // namespace

int main(int argc, char** argv) {
  // Answered before the toolkit starts, so that they need no display.
  if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("kerfa %s\n", KERFA_VERSION);
    return 0;
  }
  // The picture named is read while the toolkit and the window start.
  if (argc >= 2 && argv[1][0] != '-')
    kerfa::StartReadAhead(argv[1], kerfa::clWhite);
  QApplication App(argc, argv);
  kerfa::SetUpApplication();
  // The window's host: its services and renderers, installed as it is made.
  kerfa::TQtServices Services;
  int Result = 0;
  {
    kerfa::TKerfaWindow Window(Services, kerfa::CommandLineParameters());
    Window.Window().show();
    Result = App.exec();
  }
  return Result;
}
