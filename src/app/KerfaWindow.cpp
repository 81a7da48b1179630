#include "KerfaWindow.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QPalette>
#include <QPixmap>

#include "app/Skins.h"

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

  TEditBox& Box1 = FForm1.Edit1();
  FEdit1.setFrame(false);
  QFont EditFont(QStringLiteral("Liberation Sans"));
  EditFont.setPixelSize(9);
  FEdit1.setFont(EditFont);
  FEdit1.setStyleSheet(
      QStringLiteral("background-color: #8c8c8c; border: none;"));
  FEdit1.hide();
  Box1.OnChange = [this, &Box1] {
    const TRect& R = Box1.Bounds;
    FEdit1.setGeometry(R.Left, R.Top, R.Width(), R.Height());
    const QString Text = QString::fromStdString(Box1.Text());
    if (FEdit1.text() != Text) FEdit1.setText(Text);
    FEdit1.setVisible(Box1.Visible());
  };
  Box1.OnFocus = [this] { FEdit1.setFocus(); };
  QObject::connect(
      &FEdit1, &QLineEdit::textEdited,
      [&Box1](const QString& Text) { Box1.TypedText(Text.toStdString()); });
  FEditKeys = std::make_unique<TEditKeys>(FForm1);
  FEdit1.installEventFilter(FEditKeys.get());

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
  // The settings place the window before it is first shown.
  FForm1.Guard([&] { FForm1.FormCreate(Parameters); });
  FOptions = std::make_unique<TfrmOptions>(FForm1, &FWindow);
  FHelp = std::make_unique<TfrmHelp>(&FWindow);
  FForm1.frmOptions = FOptions.get();
  FForm1.frmHelp = FHelp.get();
}

TKerfaWindow::~TKerfaWindow() {
  FForm1.frmOptions = nullptr;
  FForm1.frmHelp = nullptr;
  FForm1.Edit1().OnChange = nullptr;
  FForm1.Edit1().OnFocus = nullptr;
  FEdit1.removeEventFilter(FEditKeys.get());
  FServices.SetMainWidget(nullptr);
}

}  // namespace kerfa
