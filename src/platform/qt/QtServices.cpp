/*
 * Implements the program's services on Qt: message boxes, file dialogs, popup menus, a passing
 * note, cursors, progress in the caption, screen facts and timers. The constructor installs this
 * object as an event filter on the whole application and, with its text and SVG renderers, as the
 * host; the destructor puts the previous host back. Each modal call runs CancelModes first and
 * opens over FMainWidget, and ShowNote, SetCursor and ShowProgress do nothing until SetMainWidget
 * has given one. The event filter fills FKeysDown, which GetKeyState reads for keys that have no
 * modifier flag.
 */
#include "QtServices.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include "platform/Form.h"

namespace kerfa {

namespace {

// Reads the text as name and pattern pairs, so "Name|*.a;*.b|Other|*.c" gives "Name (*.a *.b)" and
// "Other (*.c)"; a last name with no pattern part after it is dropped because the loop needs I + 1
// in range.
QStringList FilterList(const std::string& Filter) {
  const QStringList Parts = QString::fromStdString(Filter).split('|');
  QStringList Result;
  for (int I = 0; I + 1 < Parts.size(); I += 2) {
    QString Patterns = Parts[I + 1];
    Patterns.replace(';', ' ');
    Result << Parts[I].trimmed() + " (" + Patterns + ")";
  }
  return Result;
}

TFileDialogAnswer RunDialog(QWidget* Parent, const TFileDialogRequest& Request,
                            QFileDialog::AcceptMode Mode) {
  CancelModes();
  QFileDialog Dialog(Parent, QString::fromStdString(Request.Title));
  Dialog.setAcceptMode(Mode);
  Dialog.setFileMode(Request.FileMustExist ? QFileDialog::ExistingFile
                                           : QFileDialog::AnyFile);
  Dialog.setOption(QFileDialog::DontConfirmOverwrite, !Request.OverwritePrompt);
  const QStringList Filters = FilterList(Request.Filter);
  Dialog.setNameFilters(Filters);
  // FilterIndex counts from 1; zero or an index past the list leaves Qt's own choice of filter.
  if (Request.FilterIndex >= 1 && Request.FilterIndex <= Filters.size())
    Dialog.selectNameFilter(Filters[Request.FilterIndex - 1]);
  const QString Folder = QString::fromStdString(Request.InitialDir);
  // A folder that does not exist leaves the dialog in its default directory.
  if (!Folder.isEmpty() && QFileInfo(Folder).isDir())
    Dialog.setDirectory(Folder);
  if (!Request.FileName.empty())
    Dialog.selectFile(QString::fromStdString(Request.FileName));
  TFileDialogAnswer Answer;
  // A cancelled dialog returns the answer as default-constructed, without Confirmed set here.
  if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
    return Answer;
  Answer.Confirmed = true;
  Answer.FileName = Dialog.selectedFiles().first().toStdString();
  // A confirmed file dialog makes its folder the current one, so a relative
  // name used later (a box the user named) lands where the user last looked.
  QDir::setCurrent(QFileInfo(Dialog.selectedFiles().first()).absolutePath());
  // indexOf gives -1 for a filter not in the list, so the answer then carries 0; the second filter
  // gives 2.
  Answer.FilterIndex = int32_t(Filters.indexOf(Dialog.selectedNameFilter())) + 1;
  return Answer;
}

int KeyCode(int QtKey) {
  switch (QtKey) {
    case Qt::Key_Tab:
    // Shift+Tab arrives as Backtab, so it also counts as Tab held.
    case Qt::Key_Backtab:
      return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VK_RETURN;
    case Qt::Key_Escape:
      return VK_ESCAPE;
    default:
      return 0;
  }
}

}  // namespace

QString QtFilter(const std::string& Filter) {
  return FilterList(Filter).join(";;");
}

TQtServices::TQtServices() {
  // Installed on the application, the filter sees key events for every object, whichever widget
  // has the focus.
  qApp->installEventFilter(this);
  FPrevious = InstallHost({this, &FTextRenderer, &FSvgRenderer});
}

TQtServices::~TQtServices() {
  InstallHost(FPrevious);
  // Only timers still running are in the map; StopTimer has already removed and released the
  // others.
  for (auto& [Timer, QtTimer] : FTimers) delete QtTimer;
}

bool TQtServices::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::KeyPress || Event->type() == QEvent::KeyRelease) {
    auto* Key = static_cast<QKeyEvent*>(Event);
    if (const int Vk = KeyCode(Key->key())) {
      if (Event->type() == QEvent::KeyPress)
        FKeysDown.insert(Vk);
      else if (!Key->isAutoRepeat())
        FKeysDown.erase(Vk);
    }
  }
  // The event is passed on in every case; the filter only watches.
  return QObject::eventFilter(Watched, Event);
}

void TQtServices::ShowMessage(const std::string& Text) {
  CancelModes();
  QMessageBox Box(QMessageBox::NoIcon, QApplication::applicationName(),
                  QString::fromStdString(Text), QMessageBox::Ok, FMainWidget);
  Box.exec();
}

void TQtServices::ShowException(const std::string& Message) {
  CancelModes();
  QMessageBox Box(QMessageBox::Critical, QApplication::applicationName(),
                  QString::fromStdString(Message), QMessageBox::Ok,
                  FMainWidget);
  Box.exec();
}

void TQtServices::ShowNote(const std::string& Text) {
  if (!FMainWidget) return;
  // The label is made once, as a child of the main window, and reused; its single-shot timer is
  // its child and hides it when it fires.
  if (!FNote) {
    FNote = new QLabel(FMainWidget);
    FNote->setObjectName(QStringLiteral("Note"));
    FNote->setAttribute(Qt::WA_TransparentForMouseEvents);
    FNote->setStyleSheet(QStringLiteral(
        "QLabel { background: rgba(32, 32, 32, 220); color: white; "
        "padding: 4px 8px; border-radius: 3px; }"));
    FNoteTimer = new QTimer(FNote);
    FNoteTimer->setSingleShot(true);
    connect(FNoteTimer, &QTimer::timeout, FNote.data(), &QWidget::hide);
  }
  constexpr int kMargin = 6;
  constexpr int kShownMs = 6000;
  // The style sheet's horizontal padding: 8 pixels on each side.
  constexpr int kPadding = 2 * 8;
  // A long folder name gives up its middle rather than its end.
  const QString Shown = FNote->fontMetrics().elidedText(
      QString::fromStdString(Text), Qt::ElideMiddle,
      FMainWidget->width() - 2 * kMargin - kPadding);
  FNote->setText(Shown);
  FNote->adjustSize();
  FNote->move(kMargin, FMainWidget->height() - FNote->height() - kMargin);
  FNote->raise();
  FNote->show();
  // Starting the timer again restarts the countdown, so each new note stays the full six seconds.
  FNoteTimer->start(kShownMs);
}

bool TQtServices::AskYesNo(const std::string& Question) {
  CancelModes();
  QMessageBox Box(QMessageBox::Question, QApplication::applicationName(),
                  QString::fromStdString(Question),
                  QMessageBox::Yes | QMessageBox::No, FMainWidget);
  // No is the default, so pressing Enter answers no.
  Box.setDefaultButton(QMessageBox::No);
  return Box.exec() == QMessageBox::Yes;
}

TFileDialogAnswer TQtServices::OpenDialog(const TFileDialogRequest& Request) {
  return RunDialog(FMainWidget, Request, QFileDialog::AcceptOpen);
}

TFileDialogAnswer TQtServices::SaveDialog(const TFileDialogRequest& Request) {
  return RunDialog(FMainWidget, Request, QFileDialog::AcceptSave);
}

int32_t TQtServices::PopupMenu(const std::vector<TMenuEntry>& Items,
                               TPoint ScreenPos) {
  CancelModes();
  QMenu Menu(FMainWidget);
  // Maps each action back to its place in Items, so hidden entries and separators do not shift the
  // numbers: with a separator at 1, the caption at 2 returns 2.
  std::map<QAction*, int32_t> Index;
  for (size_t I = 0; I < Items.size(); ++I) {
    if (!Items[I].Visible) continue;
    if (Items[I].Caption == "-") {
      Menu.addSeparator();
      continue;
    }
    QAction* A = Menu.addAction(QString::fromStdString(Items[I].Caption));
    A->setEnabled(Items[I].Enabled);
    Index[A] = int32_t(I);
  }
  QAction* Chosen = Menu.exec(QPoint(ScreenPos.X, ScreenPos.Y));
  auto It = Index.find(Chosen);
  // A dismissed menu returns no action, which is not in the map, so the answer is -1.
  return It == Index.end() ? -1 : It->second;
}

TPoint TQtServices::GetCursorPos() {
  const QPoint P = QCursor::pos();
  return {P.x(), P.y()};
}

int16_t TQtServices::GetKeyState(int VirtualKey) {
  bool Down = false;
  const Qt::KeyboardModifiers Mods = QGuiApplication::queryKeyboardModifiers();
  const Qt::MouseButtons Buttons = QGuiApplication::mouseButtons();
  switch (VirtualKey) {
    case VK_SHIFT: Down = Mods & Qt::ShiftModifier; break;
    case VK_CONTROL: Down = Mods & Qt::ControlModifier; break;
    case VK_MENU: Down = Mods & Qt::AltModifier; break;
    case VK_LBUTTON: Down = Buttons & Qt::LeftButton; break;
    case VK_RBUTTON: Down = Buttons & Qt::RightButton; break;
    case VK_MBUTTON: Down = Buttons & Qt::MiddleButton; break;
    default: Down = FKeysDown.count(VirtualKey) != 0; break;
  }
  // Held keys give a negative value and others 0.
  return Down ? int16_t(0xFF80) : 0;
}

void TQtServices::SetCursor(TCursor Cursor) {
  if (!FMainWidget) return;
  Qt::CursorShape Shape = Qt::ArrowCursor;
  switch (Cursor) {
    case crHandPoint: Shape = Qt::PointingHandCursor; break;
    case crHSplit: Shape = Qt::SplitHCursor; break;
    case crVSplit: Shape = Qt::SplitVCursor; break;
    case crKerfaVLineDelete:
    case crKerfaHLineDelete: {
      // The two line-delete cursors are images from the resources; when one cannot be loaded the
      // split cursor of the same direction stands in.
      const QPixmap Image(Cursor == crKerfaVLineDelete
                              ? QStringLiteral(":/cursors/vlinedelete.png")
                              : QStringLiteral(":/cursors/hlinedelete.png"));
      if (!Image.isNull()) {
        FMainWidget->setCursor(QCursor(Image));
        return;
      }
      Shape = Cursor == crKerfaVLineDelete ? Qt::SplitHCursor : Qt::SplitVCursor;
      break;
    }
    default: break;
  }
  FMainWidget->setCursor(Shape);
}

void TQtServices::ShowBusy(bool Busy) {
  // Qt's override cursors stack, so each call with true must be matched by one with false.
  if (Busy)
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QGuiApplication::restoreOverrideCursor();
}

void TQtServices::ShowProgress(const std::string& Progress) {
  if (!FMainWidget) return;
  QWidget* Window = FMainWidget->window();
  if (Progress.empty()) {
    // Without a progress shown there is no saved caption, and the title is left alone.
    if (FCaption.isEmpty()) return;
    Window->setWindowTitle(FCaption);
    FCaption.clear();
    return;
  }
  // The title is saved only at the first progress, so later ones replace each other: "Title - 10%"
  // then "Title - 20%", never piling up.
  if (FCaption.isEmpty()) FCaption = Window->windowTitle();
  Window->setWindowTitle(FCaption + QStringLiteral(" - ") +
                         QString::fromStdString(Progress));
  // The work holds the event loop: the new caption is sent now, with
  // nothing the user does taken in meanwhile.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

std::string TQtServices::TempPath() {
  // Ends with a slash so a file name can be appended directly.
  return QDir::tempPath().toStdString() + "/";
}

TPoint TQtServices::ScreenSize() {
  const QScreen* S = QGuiApplication::primaryScreen();
  if (!S) return {0, 0};
  return {S->size().width(), S->size().height()};
}

int32_t TQtServices::PixelsPerInch() {
  const QScreen* S = QGuiApplication::primaryScreen();
  // Rounds the logical density to the nearest whole number, so 95.6 gives 96; with no screen the
  // answer is 96.
  return S ? int32_t(S->logicalDotsPerInch() + 0.5) : 96;
}

void TQtServices::StartTimer(TTimer* Timer) {
  // The first call for a timer adds an empty entry, so each TTimer gets one QTimer; later calls
  // restart it with the current Interval.
  QTimer*& QtTimer = FTimers[Timer];
  if (!QtTimer) {
    QtTimer = new QTimer();
    QtTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(QtTimer, &QTimer::timeout, [Timer] { Timer->Fire(); });
  }
  QtTimer->start(Timer->Interval());
}

void TQtServices::StopTimer(TTimer* Timer) {
  auto It = FTimers.find(Timer);
  if (It == FTimers.end()) return;
  // The timer may be stopped from its own tick.
  It->second->stop();
  // Deleted later rather than now, as this may run inside the QTimer's own timeout; a later
  // StartTimer makes a fresh QTimer.
  It->second->deleteLater();
  FTimers.erase(It);
}

}  // namespace kerfa
