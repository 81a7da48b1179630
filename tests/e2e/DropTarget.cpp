// A drop target for the end-to-end tests, behaving as a file manager's
// folder window does: files dropped on it with the move action are moved
// into its folder. Every drop is logged to stdout.
// Usage: kerfa_droptarget FOLDER X Y
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace {

class TDropTarget : public QWidget {
 public:
  explicit TDropTarget(const QString& Folder) : FFolder(Folder) {
    setWindowTitle(QStringLiteral("Drop target"));
    setAcceptDrops(true);
  }

 protected:
  void dragEnterEvent(QDragEnterEvent* Event) override {
    if (Event->mimeData()->hasUrls() &&
        (Event->possibleActions() & Qt::MoveAction)) {
      Event->setDropAction(Qt::MoveAction);
      Event->accept();
    }
  }

  void dragMoveEvent(QDragMoveEvent* Event) override {
    Event->setDropAction(Qt::MoveAction);
    Event->accept();
  }

  void dropEvent(QDropEvent* Event) override {
    for (const QUrl& Url : Event->mimeData()->urls()) {
      const QString Source = Url.toLocalFile();
      const QString Target =
          QDir(FFolder).filePath(QFileInfo(Source).fileName());
      QFile::remove(Target);
      const bool Moved = QFile::rename(Source, Target) ||
                         (QFile::copy(Source, Target) && QFile::remove(Source));
      std::printf("%s %s\n", Moved ? "moved" : "failed", qPrintable(Source));
      std::fflush(stdout);
    }
    Event->setDropAction(Qt::MoveAction);
    Event->accept();
  }

 private:
  QString FFolder;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  if (argc < 4) return 2;
  TDropTarget Window(QString::fromLocal8Bit(argv[1]));
  Window.setGeometry(std::atoi(argv[2]), std::atoi(argv[3]), 300, 300);
  Window.show();
  return App.exec();
}
