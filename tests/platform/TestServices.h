#pragma once
// Scripted services for tests: answers are queued in advance, messages are
// recorded, timers run on a manual clock; text is drawn by Qt's renderer
// (on the offscreen platform). Like the real ones, every dialog, message box
// and popup menu first sends the forms' cancel mode.
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "common/Host.h"
#include "platform/Services.h"
#include "platform/qt/QtTextRenderer.h"

namespace kerfa {

class TTestServices : public IServices {
 public:
  // Installs itself and Qt's text renderer for its lifetime when Install is
  // true.
  explicit TTestServices(bool Install = false);
  ~TTestServices() override;

  // Scripted answers, used in order; an empty queue answers "cancelled".
  std::deque<TFileDialogAnswer> OpenAnswers;
  std::deque<TFileDialogAnswer> SaveAnswers;
  std::deque<int32_t> PopupAnswers;
  // Answers to yes-or-no questions; an empty queue answers No.
  std::deque<bool> YesNoAnswers;

  // What the program asked for.
  std::vector<std::string> Messages;
  std::vector<std::string> Errors;
  std::vector<std::string> Notes;
  std::vector<std::string> Questions;
  std::vector<TFileDialogRequest> OpenRequests;
  std::vector<TFileDialogRequest> SaveRequests;
  std::vector<std::vector<TMenuEntry>> PopupMenus;
  std::vector<TPoint> PopupPositions;
  // "busy" and "idle" as the window turns busy and back, and each progress
  // text between.
  std::vector<std::string> Reading;

  TPoint CursorPos;
  std::map<int, bool> KeysDown;
  TCursor Cursor = crDefault;
  std::string TempFolder = "/tmp/";
  TPoint Screen{1920, 1080};
  int32_t Dpi = 96;

  // One turn of the scripted drag loop: the target under the pointer
  // reports Effect, then the key state is Escape and Keys.
  struct TDragStep {
    uint32_t Effect = DROPEFFECT_NONE;
    bool Escape = false;
    uint32_t Keys = 0;
  };
  // The next drag's turns; a drag that runs out of them is cancelled.
  std::deque<TDragStep> DragSteps;
  struct TDragCall {
    std::vector<std::string> Files;  // read from the data object's block
    uint32_t OkEffects = 0;
    HRESULT Result = S_OK;
  };
  std::vector<TDragCall> Drags;

  // Advances the manual clock, firing every timer that falls due.
  void Advance(int32_t Milliseconds);
  int64_t Now() const { return FNow; }
  bool TimerRunning(const TTimer* Timer) const;

  void ShowMessage(const std::string& Text) override;
  void ShowException(const std::string& Message) override;
  void ShowNote(const std::string& Text) override { Notes.push_back(Text); }
  bool AskYesNo(const std::string& Question) override;
  TFileDialogAnswer OpenDialog(const TFileDialogRequest& Request) override;
  TFileDialogAnswer SaveDialog(const TFileDialogRequest& Request) override;
  int32_t PopupMenu(const std::vector<TMenuEntry>& Items,
                    TPoint ScreenPos) override;
  TPoint GetCursorPos() override { return CursorPos; }
  int16_t GetKeyState(int VirtualKey) override;
  void SetCursor(TCursor NewCursor) override { Cursor = NewCursor; }
  void ShowBusy(bool Busy) override { Reading.push_back(Busy ? "busy" : "idle"); }
  void ShowProgress(const std::string& Text) override {
    Reading.push_back(Text);
  }
  std::string TempPath() override { return TempFolder; }
  TPoint ScreenSize() override { return Screen; }
  int32_t PixelsPerInch() override { return Dpi; }
  void StartTimer(TTimer* Timer) override;
  void StopTimer(TTimer* Timer) override;
  HRESULT DoDragDrop(IDataObject* DataObject, IDropSource* DropSource,
                     uint32_t OkEffects, uint32_t* Effect) override;

 private:
  bool FInstalled = false;
  THost FPrevious;  // the host before this one
  TQtTextRenderer FTextRenderer;
  int64_t FNow = 0;
  std::map<TTimer*, int64_t> FDue;
};

}  // namespace kerfa
