// Kerfa: a desktop image slicer.
#include <QApplication>

#include "app/KerfaNew.h"
#include "platform/qt/QtFormWidget.h"
#include "platform/qt/QtServices.h"

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  QApplication::setApplicationName("Kerfa");
  kerfa::TQtServices Services;
  kerfa::SetServices(&Services);

  std::vector<std::string> Parameters;
  for (const QString& Arg : QApplication::arguments())
    Parameters.push_back(Arg.toStdString());

  kerfa::TForm1 Form1;
  kerfa::TQtFormWidget Window(&Form1);
  Services.SetMainWidget(&Window);
  Window.setMinimumSize(kerfa::TForm1::kMinWidth - kerfa::TForm::kFrameWidth,
                        kerfa::TForm1::kMinHeight - kerfa::TForm::kFrameHeight);
  Window.OnDropFiles = [&Form1](const std::vector<std::string>& Files) {
    Form1.WMDropFiles(Files);
  };
  Window.OnClose = [&Form1] { Form1.FormDestroy(); };
  Window.show();
  // Errors while opening the command-line image are shown like any other.
  Form1.Guard([&] { Form1.FormCreate(Parameters); });
  const int Result = App.exec();
  kerfa::SetServices(nullptr);
  return Result;
}
