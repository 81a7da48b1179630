// The modal drag loop on Qt: the data object's files leave as a list of
// URLs, and the drop source is asked, as each key or button changes, whether
// the drag goes on.
#include <QDrag>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include "QtFormWidget.h"
#include "QtServices.h"

namespace kerfa {

namespace {

// Qt's drop actions carry the same bits as the drop effects.
static_assert(uint32_t(Qt::CopyAction) == DROPEFFECT_COPY &&
              uint32_t(Qt::MoveAction) == DROPEFFECT_MOVE &&
              uint32_t(Qt::LinkAction) == DROPEFFECT_LINK);

// Asks the drop source about every key and button change of the drag and
// cancels the drag when it says so. Qt's own drag filter sees the events
// after this one and drops on a release over a target that accepts.
class TDragWatch : public QObject {
 public:
  // NOTE: while the drag runs, Qt's idea of the buttons held may be reset;
  // the watch keeps its own from the buttons held at the start and the
  // presses and releases it sees.
  TDragWatch(IDropSource* Source, Qt::MouseButtons Buttons)
      : FSource(Source), FButtons(Buttons) {}
  bool Cancelled = false;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    // The drag follows the window system's events; widgets get copies.
    if (Cancelled || !qobject_cast<QWindow*>(Watched)) return false;
    bool Escape = false;
    uint32_t Keys = 0;
    switch (Event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        const auto* Key = static_cast<QKeyEvent*>(Event);
        Escape =
            Event->type() == QEvent::KeyPress && Key->key() == Qt::Key_Escape;
        Keys = KeysOf(FButtons, Key->modifiers());
        break;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease: {
        const auto* Mouse = static_cast<QMouseEvent*>(Event);
        FButtons.setFlag(Mouse->button(),
                         Event->type() == QEvent::MouseButtonPress);
        Keys = KeysOf(FButtons, Mouse->modifiers());
        break;
      }
      default:
        return false;
    }
    if (FSource->QueryContinueDrag(Escape, Keys) != DRAGDROP_S_CANCEL)
      return false;
    Cancelled = true;
    QDrag::cancel();
    return true;
  }

 private:
  IDropSource* FSource;
  Qt::MouseButtons FButtons;
};

}  // namespace

HRESULT TQtServices::DoDragDrop(IDataObject* DataObject,
                                IDropSource* DropSource, uint32_t OkEffects,
                                uint32_t* Effect) {
  *Effect = DROPEFFECT_NONE;
  std::vector<std::string> Files;
  const HRESULT Got = DraggedFiles(*DataObject, Files);
  if (!Succeeded(Got)) return Got;
  QList<QUrl> Urls;
  for (const std::string& File : Files)
    Urls << QUrl::fromLocalFile(QString::fromStdString(File));
  auto* Data = new QMimeData;
  Data->setUrls(Urls);

  // Qt frees the drag object once the drag is over.
  QObject* Origin = FMainWidget ? static_cast<QObject*>(FMainWidget) : this;
  auto* Drag = new QDrag(Origin);
  Drag->setMimeData(Data);
  // The target's answer becomes the feedback; the pointer keeps Qt's own
  // drag cursors, which follow the same answer.
  QObject::connect(Drag, &QDrag::actionChanged, Drag,
                   [DropSource](Qt::DropAction Action) {
                     DropSource->GiveFeedback(uint32_t(Action));
                   });
  TDragWatch Watch(DropSource, QGuiApplication::mouseButtons());
  // Filters run newest first: installed once the drag loop runs, the watch
  // sees each event before Qt's drag does.
  QTimer::singleShot(0, &Watch, [&Watch] { qApp->installEventFilter(&Watch); });
  const Qt::DropAction Done = Drag->exec(Qt::DropActions(int(OkEffects)));
  qApp->removeEventFilter(&Watch);
  if (Watch.Cancelled || Done == Qt::IgnoreAction) return DRAGDROP_S_CANCEL;
  *Effect = uint32_t(Done) & OkEffects;
  return DRAGDROP_S_DROP;
}

}  // namespace kerfa
