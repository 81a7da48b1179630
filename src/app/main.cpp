// Kerfa: a desktop image slicer.
#include <QApplication>

#include "app/KerfaWindow.h"

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  kerfa::SetUpApplication();
  kerfa::TQtServices Services;
  kerfa::SetServices(&Services);
  int Result = 0;
  {
    kerfa::TKerfaWindow Window(Services, kerfa::CommandLineParameters());
    Window.Window().show();
    Result = App.exec();
  }
  kerfa::SetServices(nullptr);
  return Result;
}
