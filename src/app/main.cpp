// Kerfa: a desktop image slicer.
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>

#include "app/KerfaHelp.h"
#include "app/KerfaNew.h"
#include "app/KerfaOptions.h"
#include "app/Skins.h"
#include "platform/qt/QtFormWidget.h"
#include "platform/qt/QtServices.h"

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  QApplication::setApplicationName("Kerfa");
  const kerfa::Bitmap Icon = kerfa::LoadSkin("Application.Icon");
  QApplication::setWindowIcon(
      QPixmap::fromImage(QImage(Icon.ScanLine(0), Icon.Width(), Icon.Height(),
                                Icon.RowBytes(), QImage::Format_BGR888)));
  kerfa::TQtServices Services;
  kerfa::SetServices(&Services);

  std::vector<std::string> Parameters;
  for (const QString& Arg : QApplication::arguments())
    Parameters.push_back(Arg.toStdString());
  // The program's own full path, for the file manager's "Open in kerfa".
  if (!Parameters.empty())
    Parameters[0] = QCoreApplication::applicationFilePath().toStdString();

  kerfa::TForm1 Form1;
  kerfa::TQtFormWidget Window(&Form1);
  Services.SetMainWidget(&Window);
  Window.setMinimumSize(kerfa::TForm1::kMinWidth - kerfa::TForm::kFrameWidth,
                        kerfa::TForm1::kMinHeight - kerfa::TForm::kFrameHeight);
  Window.OnDropFiles = [&Form1](const std::vector<std::string>& Files) {
    Form1.WMDropFiles(Files);
  };
  Window.OnClose = [&Form1] { Form1.FormDestroy(); };

  // The name editor: a borderless line edit over the form.
  QLineEdit Edit1(&Window);
  kerfa::TEditBox& Box1 = Form1.Edit1();
  Edit1.setFrame(false);
  QFont EditFont(QStringLiteral("Liberation Sans"));
  EditFont.setPixelSize(9);
  Edit1.setFont(EditFont);
  Edit1.setStyleSheet(
      QStringLiteral("background-color: #8c8c8c; border: none;"));
  Edit1.hide();
  Box1.OnChange = [&] {
    const kerfa::TRect& R = Box1.Bounds;
    Edit1.setGeometry(R.Left, R.Top, R.Width(), R.Height());
    const QString Text = QString::fromStdString(Box1.Text());
    if (Edit1.text() != Text) Edit1.setText(Text);
    Edit1.setVisible(Box1.Visible());
  };
  Box1.OnFocus = [&] { Edit1.setFocus(); };
  QObject::connect(&Edit1, &QLineEdit::textEdited, [&](const QString& Text) {
    Box1.TypedText(Text.toStdString());
  });
  struct KeyFilter : QObject {
    kerfa::TForm1* Form;
    bool eventFilter(QObject*, QEvent* Event) override {
      if (Event->type() == QEvent::KeyPress) {
        Form->Guard([this] { Form->Edit1KeyDown(); });
        const int Key = static_cast<QKeyEvent*>(Event)->key();
        // Tab names the box instead of moving the focus.
        return Key == Qt::Key_Tab || Key == Qt::Key_Backtab;
      }
      return false;
    }
  } Filter;
  Filter.Form = &Form1;
  Edit1.installEventFilter(&Filter);
  // The settings place the window before it is first shown. Errors while
  // reading them or opening the command-line image are shown like any
  // other.
  Form1.Guard([&] { Form1.FormCreate(Parameters); });
  kerfa::TfrmOptions frmOptions(Form1, &Window);
  kerfa::TfrmHelp frmHelp(&Window);
  Form1.frmOptions = &frmOptions;
  Form1.frmHelp = &frmHelp;
  Window.show();
  const int Result = App.exec();
  kerfa::SetServices(nullptr);
  return Result;
}
