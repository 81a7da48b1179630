#pragma once
// The services the program asks of its host: dialogs, menus, message boxes,
// timers, pointer and keyboard state, cursors, the temporary folder. The
// program reaches them through Services(), those of the host installed at
// start-up (common/Host.h): the Qt host's, a test's scripted double, or the
// headless services, chosen by whoever starts the program.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Ole.h"
#include "platform/Types.h"

namespace kerfa {

class TTimer;

// The options start as the platform's defaults: the read-only check box
// hidden, any name accepted, no question before an existing file is
// chosen for saving.
struct TFileDialogRequest {
  std::string Title;
  std::string Filter;  // "Name|*.a;*.b|Other|*.c"
  int32_t FilterIndex = 1;
  std::string FileName;
  // The folder the dialog opens in; empty: the current folder.
  std::string InitialDir;
  bool HideReadOnly = true;
  bool OverwritePrompt = false;
  bool FileMustExist = false;
  bool AllowMultiSelect = false;
};

struct TFileDialogAnswer {
  bool Confirmed = false;
  std::string FileName;
  int32_t FilterIndex = 1;
};

struct TMenuEntry {
  std::string Caption;  // "&" marks the accelerator; "-" is a separator
  bool Visible = true;
  bool Enabled = true;
};

class IServices {
 public:
  virtual ~IServices() = default;

  // A plain message box with an OK button.
  virtual void ShowMessage(const std::string& Text) = 0;
  // The default exception handler's error box.
  virtual void ShowException(const std::string& Message) = 0;
  // A short note over the window that goes by itself, with nothing to
  // dismiss: what a finished cut wrote. A new note replaces the last.
  virtual void ShowNote(const std::string& Text) = 0;
  // A question answered with Yes or No; true for Yes.
  virtual bool AskYesNo(const std::string& Question) = 0;
  virtual TFileDialogAnswer OpenDialog(const TFileDialogRequest& Request) = 0;
  virtual TFileDialogAnswer SaveDialog(const TFileDialogRequest& Request) = 0;
  // Shows a popup menu at a screen point; the chosen item's index or -1.
  virtual int32_t PopupMenu(const std::vector<TMenuEntry>& Items,
                            TPoint ScreenPos) = 0;

  virtual TPoint GetCursorPos() = 0;
  // Bit $80 set while the key is down.
  virtual int16_t GetKeyState(int VirtualKey) = 0;
  virtual void SetCursor(TCursor Cursor) = 0;
  // A long piece of work on the window's thread: while Busy the pointer
  // shows that the window is at work, and Progress, when not empty, tells
  // how far it has come (in the window's caption). Neither does anything
  // where there is no window.
  virtual void ShowBusy(bool Busy) { (void)Busy; }
  virtual void ShowProgress(const std::string& Progress) { (void)Progress; }

  // The temporary folder, with a trailing separator.
  virtual std::string TempPath() = 0;
  virtual TPoint ScreenSize() = 0;
  virtual int32_t PixelsPerInch() = 0;

  virtual void StartTimer(TTimer* Timer) = 0;
  virtual void StopTimer(TTimer* Timer) = 0;

  // The modal drag loop: offers DataObject's files to whatever lies under
  // the pointer, reports the target's effect to DropSource's GiveFeedback
  // and ends as DropSource's QueryContinueDrag says. DRAGDROP_S_DROP with
  // the effect made, DRAGDROP_S_CANCEL, or an error.
  virtual HRESULT DoDragDrop(IDataObject* DataObject, IDropSource* DropSource,
                             uint32_t OkEffects, uint32_t* Effect) = 0;
};

// The installed host's services; a program that installed none ends here,
// saying so.
IServices& Services();

// True when the key state of VirtualKey has its "down" bit ($80) set.
bool IsKeyDown(int VirtualKey);

// A message-loop timer: OnTimer runs on the user-interface thread every
// Interval milliseconds while enabled.
class TTimer {
 public:
  TTimer() = default;
  ~TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  int32_t Interval() const { return FInterval; }
  void SetInterval(int32_t Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);

  std::function<void()> OnTimer;
  // Called by the host when the timer is due.
  void Fire();

 private:
  int32_t FInterval = 1000;
  bool FEnabled = false;
};

}  // namespace kerfa
