// The Qt host's side of hints and file dialogs, in real Qt widgets on the
// offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QTimer>
#include <QToolTip>
#include <filesystem>

#include "platform/Control.h"
#include "platform/Form.h"
#include "platform/qt/QtFormWidget.h"
#include "platform/qt/QtServices.h"
#include "support/TestData.h"

namespace kerfa {
namespace {

QApplication& Application() {
  static int Argc = 1;
  static char Name[] = "qt-window";
  static char* Argv[] = {Name, nullptr};
  static QApplication App(Argc, Argv);
  return App;
}

// A control with a second hint over its right half, as the magnifier has
// over its glyphs.
class THalves : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  std::string HintAt(int32_t X, int32_t, TRect& Area) const override {
    if (X < Width() / 2) return Hint;
    Area.Left = Width() / 2;
    return "right half: left does more";
  }
};

struct QtWindow : ::testing::Test {
  QtWindow() {
    Form.SetClientSize(300, 200);
    Plain.SetBounds(10, 10, 100, 50);
    Plain.Hint = "Plain: left does it";
    Halves.SetBounds(150, 10, 100, 50);
    Halves.Hint = "left half: left does less";
    Silent.SetBounds(10, 100, 100, 50);
  }

  // What the window does with a tooltip request at (X, Y): the tooltip it
  // shows, or "(none)" when it lets the request go.
  std::string TooltipAt(int X, int Y) {
    QHelpEvent Event(QEvent::ToolTip, QPoint(X, Y),
                     Window.mapToGlobal(QPoint(X, Y)));
    QApplication::sendEvent(&Window, &Event);
    if (!Event.isAccepted()) return "(none)";
    return QToolTip::text().toStdString();
  }

  QApplication& App = Application();  // before the window
  TForm Form;
  TGraphicControl Plain{&Form};
  THalves Halves{&Form};
  TGraphicControl Silent{&Form};
  TQtFormWidget Window{&Form};
};

TEST_F(QtWindow, ShowsTheHintOfThePartUnderThePointer) {
  TRect Area;
  EXPECT_EQ(Form.HintAt(20, 20, Area), "Plain: left does it");
  EXPECT_EQ(Area, (TRect{10, 10, 110, 60}));
  EXPECT_EQ(Form.HintAt(160, 20, Area), "left half: left does less");
  EXPECT_EQ(Area, (TRect{150, 10, 250, 60}));
  EXPECT_EQ(Form.HintAt(240, 20, Area), "right half: left does more");
  EXPECT_EQ(Area, (TRect{200, 10, 250, 60}));
  EXPECT_EQ(Form.HintAt(20, 120, Area), "");   // a control without a hint
  EXPECT_EQ(Form.HintAt(200, 150, Area), "");  // no control

  Window.show();
  EXPECT_EQ(TooltipAt(20, 20), "Plain: left does it");
  EXPECT_EQ(TooltipAt(240, 20), "right half: left does more");
  EXPECT_EQ(TooltipAt(20, 120), "(none)");
  // A hidden or disabled control is not under the pointer for its hint, as
  // for a press.
  Plain.SetEnabled(false);
  EXPECT_EQ(TooltipAt(20, 20), "(none)");
}

// The file dialog as it opens: its folder and its chosen filter; it is
// cancelled at once.
// A note lies at the bottom left of the window, over its controls, and
// takes no click from them; a long one gives up its middle to fit, and a
// new note takes the old one's place.
TEST_F(QtWindow, ANoteShowsAtTheBottomAndLetsThePointerThrough) {
  Window.resize(300, 200);
  TQtServices Services;
  Services.SetMainWidget(&Window);
  Services.ShowNote("3 files written to /tmp/out");
  const QList<QLabel*> Notes = Window.findChildren<QLabel*>();
  ASSERT_EQ(Notes.size(), 1);
  const QLabel* Note = Notes[0];
  EXPECT_TRUE(Note->isVisibleTo(&Window));
  EXPECT_EQ(Note->text().toStdString(), "3 files written to /tmp/out");
  EXPECT_TRUE(Window.rect().contains(Note->geometry()));
  EXPECT_GT(Note->geometry().top(), Window.height() / 2);
  EXPECT_TRUE(Note->testAttribute(Qt::WA_TransparentForMouseEvents));

  const std::string Long = "12 files written to /" + std::string(200, 'x');
  Services.ShowNote(Long);
  EXPECT_EQ(Window.findChildren<QLabel*>().size(), 1);
  EXPECT_TRUE(Window.rect().contains(Note->geometry()));
  EXPECT_TRUE(Note->text().startsWith("12 files"));
  EXPECT_TRUE(Note->text().endsWith("xxxx"));
  EXPECT_TRUE(Note->text().contains(QChar(0x2026)));
}

struct TOpened {
  std::string Folder;
  std::string Filter;
};
TOpened OpenSaveDialog(TQtServices& Services,
                       const TFileDialogRequest& Request) {
  TOpened Seen;
  QTimer::singleShot(0, [&Seen] {
    auto* Dialog =
        qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!Dialog) return;
    Seen.Folder = Dialog->directory().absolutePath().toStdString();
    Seen.Filter = Dialog->selectedNameFilter().toStdString();
    Dialog->reject();
  });
  EXPECT_FALSE(Services.SaveDialog(Request).Confirmed);
  return Seen;
}

TEST(QtDialogs, OpenInTheFolderAndFormatAsked) {
  Application();
  TQtServices Services;
  test::TempDir Dir;
  const std::string Folder = std::filesystem::canonical(Dir.Path()).string();
  TFileDialogRequest Request;
  Request.Filter = "Bitmap|*.bmp|PNG|*.png";
  Request.FilterIndex = 2;
  Request.InitialDir = Folder;
  const TOpened Seen = OpenSaveDialog(Services, Request);
  EXPECT_EQ(Seen.Folder, Folder);
  EXPECT_EQ(Seen.Filter, "PNG (*.png)");
  // A folder that is gone leaves the dialog where it would open anyway.
  Request.InitialDir = Folder + "/gone";
  const std::string Elsewhere = OpenSaveDialog(Services, Request).Folder;
  EXPECT_NE(Elsewhere, Request.InitialDir);
  EXPECT_TRUE(QDir(QString::fromStdString(Elsewhere)).exists()) << Elsewhere;
}

}  // namespace
}  // namespace kerfa
