#pragma once
// The services of the running program, on Qt.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <map>
#include <set>

#include "common/Host.h"
#include "platform/Services.h"
#include "platform/qt/QtSvgRenderer.h"
#include "platform/qt/QtTextRenderer.h"

class QLabel;
class QTimer;

namespace kerfa {

// The window's host: installs itself, with Qt's text and SVG renderers, as
// the host (common/Host.h) for its lifetime, then puts back the one before.
class TQtServices : public QObject, public IServices {
 public:
  TQtServices();
  ~TQtServices() override;

  // The window whose cursor SetCursor changes and over which dialogs open.
  void SetMainWidget(QWidget* Widget) { FMainWidget = Widget; }

  void ShowMessage(const std::string& Text) override;
  void ShowException(const std::string& Message) override;
  // A label at the bottom of the main window for a few seconds; the pointer
  // goes through it.
  void ShowNote(const std::string& Text) override;
  bool AskYesNo(const std::string& Question) override;
  TFileDialogAnswer OpenDialog(const TFileDialogRequest& Request) override;
  TFileDialogAnswer SaveDialog(const TFileDialogRequest& Request) override;
  int32_t PopupMenu(const std::vector<TMenuEntry>& Items,
                    TPoint ScreenPos) override;
  TPoint GetCursorPos() override;
  int16_t GetKeyState(int VirtualKey) override;
  void SetCursor(TCursor Cursor) override;
  void ShowBusy(bool Busy) override;
  void ShowProgress(const std::string& Progress) override;
  std::string TempPath() override;
  TPoint ScreenSize() override;
  int32_t PixelsPerInch() override;
  void StartTimer(TTimer* Timer) override;
  void StopTimer(TTimer* Timer) override;
  // QtDrag.cpp.
  HRESULT DoDragDrop(IDataObject* DataObject, IDropSource* DropSource,
                     uint32_t OkEffects, uint32_t* Effect) override;

 protected:
  // Follows the keys that have no modifier flag (Tab, Return, Escape).
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  QPointer<QWidget> FMainWidget;
  // The caption the progress is shown after; empty while none is shown.
  QString FCaption;
  QPointer<QLabel> FNote;
  QTimer* FNoteTimer = nullptr;
  TQtTextRenderer FTextRenderer;
  TQtSvgRenderer FSvgRenderer;
  THost FPrevious;  // the host before this one
  std::map<TTimer*, QTimer*> FTimers;
  std::set<int> FKeysDown;
};

// Qt's file dialog filter for one written as "Name|*.a;*.b|Other|*.c".
QString QtFilter(const std::string& Filter);

}  // namespace kerfa
