#pragma once
// The program's window as it runs: the main form hosted in a Qt window, the
// line edit in which boxes are named, the options dialog and the help
// window, wired together. main() and the random-input run build the same
// window through it.
#include <QLineEdit>
#include <memory>
#include <string>
#include <vector>

#include "app/KerfaGridMaker.h"
#include "app/KerfaHelp.h"
#include "app/KerfaNew.h"
#include "app/KerfaOptions.h"
#include "platform/qt/QtFormWidget.h"
#include "platform/qt/QtServices.h"

namespace kerfa {

// The application's name and window icon.
void SetUpApplication();

// The command line as the main form takes it, the program's own full path
// first (for the file manager's "Open in kerfa").
std::vector<std::string> CommandLineParameters();

class TKerfaWindow {
 public:
  // Builds the window over Services (which must be installed), reads the
  // settings and opens the picture of Parameters; errors while doing so are
  // shown like any other. The window is not shown yet.
  TKerfaWindow(TQtServices& Services,
               const std::vector<std::string>& Parameters);
  ~TKerfaWindow();
  TKerfaWindow(const TKerfaWindow&) = delete;
  TKerfaWindow& operator=(const TKerfaWindow&) = delete;

  TForm1& Form1() { return FForm1; }
  TQtFormWidget& Window() { return FWindow; }
  QLineEdit& Edit1() { return FEdit1; }
  QLineEdit& PositionEdit() { return FPositionEdit; }
  TfrmOptions& frmOptions() { return *FOptions; }
  TfrmHelp& frmHelp() { return *FHelp; }
  TfrmGridMaker& frmGridMaker() { return *FGridMaker; }

 private:
  TQtServices& FServices;
  TForm1 FForm1;
  TQtFormWidget FWindow{&FForm1};
  // The name editor: a borderless line edit over the form.
  QLineEdit FEdit1{&FWindow};
  std::unique_ptr<QObject> FEditKeys;
  // The position editor of a line, over the form beside the pointer.
  QLineEdit FPositionEdit{&FWindow};
  std::unique_ptr<QObject> FPositionKeys;
  // Created after the settings are read: the options dialog fills its
  // controls from them.
  std::unique_ptr<TfrmOptions> FOptions;
  std::unique_ptr<TfrmHelp> FHelp;
  std::unique_ptr<TfrmGridMaker> FGridMaker;
};

}  // namespace kerfa
