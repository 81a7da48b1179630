#include "KerfaWindow.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QIntValidator>
#include <QKeyEvent>
#include <QPalette>
#include <QPixmap>

#include "app/Skins.h"
#include "codecs/ReadAhead.h"

namespace kerfa {

namespace {

// Every key pressed in the name editor goes to the form first; Tab names
// the box instead of moving the focus.
class TEditKeys : public QObject {
 public:
  explicit TEditKeys(TForm1& Form) : FForm(Form) {}

 protected:
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() != QEvent::KeyPress) return false;
    FForm.Guard([this] { FForm.Edit1KeyDown(); });
    const int Key = static_cast<QKeyEvent*>(Event)->key();
    return Key == Qt::Key_Tab || Key == Qt::Key_Backtab;
  }

 private:
  TForm1& FForm;
};

// Return and Escape in the position editor go to the form.
class TPositionKeys : public QObject {
 public:
  explicit TPositionKeys(TForm1& Form) : FForm(Form) {}

 protected:
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() != QEvent::KeyPress) return false;
    const int Key = VirtualKeyOf(static_cast<QKeyEvent*>(Event)->key());
    if (Key != VK_RETURN && Key != VK_ESCAPE) return false;
    FForm.Guard([this, Key] { FForm.PositionEditKeyDown(Key); });
    return true;
  }

 private:
  TForm1& FForm;
};

// A line edit over the form that follows Box: place, text, visibility;
// hidden, it hands the keyboard back to the form.
void Follow(QLineEdit& Edit, TEditBox& Box, QWidget& Form) {
  Edit.setFrame(false);
  QFont EditFont(QStringLiteral("Liberation Sans"));
  EditFont.setPixelSize(9);
  Edit.setFont(EditFont);
  Edit.setStyleSheet(
      QStringLiteral("background-color: #8c8c8c; border: none;"));
  Edit.hide();
  Box.OnChange = [&Edit, &Box, &Form] {
    const TRect& R = Box.Bounds;
    Edit.setGeometry(R.Left, R.Top, R.Width(), R.Height());
    const QString Text = QString::fromStdString(Box.Text());
    if (Edit.text() != Text) Edit.setText(Text);
    const bool HadFocus = Edit.hasFocus();
    Edit.setVisible(Box.Visible());
    if (HadFocus && !Box.Visible()) Form.setFocus();
  };
  // The whole text is selected, so typing replaces it.
  Box.OnFocus = [&Edit] {
    Edit.setFocus();
    Edit.selectAll();
  };
  QObject::connect(&Edit, &QLineEdit::textEdited, [&Box](const QString& Text) {
    Box.TypedText(Text.toStdString());
  });
}

}  // namespace

void SetUpApplication() {
  QApplication::setApplicationName("Kerfa");
  QApplication::setApplicationVersion(KERFA_VERSION);
  // The installed desktop entry, which names the icon of the window.
  QGuiApplication::setDesktopFileName(KERFA_APP_ID);
  const Bitmap Icon = LoadSkin("Application.Icon");
  QApplication::setWindowIcon(
      QPixmap::fromImage(QImage(Icon.ScanLine(0), Icon.Width(), Icon.Height(),
                                Icon.RowBytes(), QImage::Format_BGR888)));
}

std::vector<std::string> CommandLineParameters() {
  std::vector<std::string> Parameters;
  for (const QString& Arg : QApplication::arguments())
    Parameters.push_back(Arg.toStdString());
  if (!Parameters.empty())
    Parameters[0] = QCoreApplication::applicationFilePath().toStdString();
  return Parameters;
}

TKerfaWindow::TKerfaWindow(TQtServices& Services,
                           const std::vector<std::string>& Parameters)
    : FServices(Services) {
  FServices.SetMainWidget(&FWindow);
  FWindow.setMinimumSize(TForm1::kMinWidth - TForm::kFrameWidth,
                         TForm1::kMinHeight - TForm::kFrameHeight);
  FWindow.OnDropFiles = [this](const std::vector<std::string>& Files) {
    FForm1.WMDropFiles(Files);
  };
  FWindow.OnClose = [this] { FForm1.FormDestroy(); };

  Follow(FEdit1, FForm1.Edit1(), FWindow);
  FEditKeys = std::make_unique<TEditKeys>(FForm1);
  FEdit1.installEventFilter(FEditKeys.get());
  Follow(FPositionEdit, FForm1.PositionEdit(), FWindow);
  FPositionEdit.setValidator(new QIntValidator(&FPositionEdit));
  FPositionKeys = std::make_unique<TPositionKeys>(FForm1);
  FPositionEdit.installEventFilter(FPositionKeys.get());

  // The skins are drawn for the screen's pixel ratio (QT_SCALE_FACTOR and
  // the desktop's scaling), also after a move to another screen, the auto
  // skin after the desktop's palette.
  FForm1.SetPixelRatio(NearestPixelRatio(qApp->devicePixelRatio()));
  FWindow.OnPixelRatio = [this](TPixelRatio Ratio) {
    FForm1.SetPixelRatio(Ratio);
    FForm1.ApplySkins();
  };
  FForm1.DesktopIsDark = [] {
    return QGuiApplication::palette().color(QPalette::Window).lightness() <
           128;
  };
  // The other forms are made while a picture named on the command line is
  // still being read; the main form learns of them once it is made, as
  // before.
  FOptions = std::make_unique<TfrmOptions>(FForm1, &FWindow);
  FHelp = std::make_unique<TfrmHelp>(&FWindow);
  FGridMaker = std::make_unique<TfrmGridMaker>(FForm1, &FWindow);
  // The settings place the window before it is first shown.
  FForm1.Guard([&] { FForm1.FormCreate(Parameters); });
  // A picture read ahead that the form did not open is not kept.
  DropReadAhead();
  FForm1.frmOptions = FOptions.get();
  FForm1.frmHelp = FHelp.get();
  FForm1.frmGridMaker = FGridMaker.get();
}

TKerfaWindow::~TKerfaWindow() {
  FForm1.frmOptions = nullptr;
  FForm1.frmHelp = nullptr;
  FForm1.frmGridMaker = nullptr;
  FForm1.Edit1().OnChange = nullptr;
  FForm1.Edit1().OnFocus = nullptr;
  FForm1.PositionEdit().OnChange = nullptr;
  FForm1.PositionEdit().OnFocus = nullptr;
  FEdit1.removeEventFilter(FEditKeys.get());
  FPositionEdit.removeEventFilter(FPositionKeys.get());
  FServices.SetMainWidget(nullptr);
}

}  // namespace kerfa
