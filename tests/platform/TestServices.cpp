/*
 * A scripted host for tests that records every message, question, dialog, menu and drag request in
 * public lists. It answers each from a queue the test fills, or with a fixed default once that
 * queue is empty. Timers run on a manual clock that moves only through Advance. Drags replay
 * queued steps against the drop source.
 */
#include "platform/TestServices.h"

#include <algorithm>

#include "platform/Form.h"

namespace kerfa {

// Starts from a copy of the current host with only the services and the text renderer replaced,
// and keeps the old host for the destructor to restore.
TTestServices::TTestServices(bool Install) : FInstalled(Install) {
  if (!Install) return;
  THost Scripted = Host();
  Scripted.Services = this;
  Scripted.TextRenderer = &FTextRenderer;
  FPrevious = InstallHost(Scripted);
}

TTestServices::~TTestServices() {
  if (FInstalled) InstallHost(FPrevious);
}

void TTestServices::ShowMessage(const std::string& Text) {
  CancelModes();
  Messages.push_back(Text);
}

void TTestServices::ShowException(const std::string& Message) {
  CancelModes();
  Errors.push_back(Message);
}

bool TTestServices::AskYesNo(const std::string& Question) {
  CancelModes();
  Questions.push_back(Question);
  // No queued answer means "no".
  if (YesNoAnswers.empty()) return false;
  const bool Answer = YesNoAnswers.front();
  YesNoAnswers.pop_front();
  return Answer;
}

TFileDialogAnswer TTestServices::OpenDialog(const TFileDialogRequest& Request) {
  CancelModes();
  OpenRequests.push_back(Request);
  // With nothing queued, the answer is default-constructed.
  if (OpenAnswers.empty()) return {};
  TFileDialogAnswer A = OpenAnswers.front();
  OpenAnswers.pop_front();
  return A;
}

TFileDialogAnswer TTestServices::SaveDialog(const TFileDialogRequest& Request) {
  CancelModes();
  SaveRequests.push_back(Request);
  if (SaveAnswers.empty()) return {};
  TFileDialogAnswer A = SaveAnswers.front();
  SaveAnswers.pop_front();
  return A;
}

int32_t TTestServices::PopupMenu(const std::vector<TMenuEntry>& Items,
                                 TPoint ScreenPos) {
  CancelModes();
  PopupMenus.push_back(Items);
  PopupPositions.push_back(ScreenPos);
  // -1 stands for no item chosen when no answer is queued.
  if (PopupAnswers.empty()) return -1;
  const int32_t A = PopupAnswers.front();
  PopupAnswers.pop_front();
  return A;
}

int16_t TTestServices::GetKeyState(int VirtualKey) {
  auto It = KeysDown.find(VirtualKey);
  // 0xFF80 sets the sign bit, so the key reads as down; unknown keys read as up.
  return (It != KeysDown.end() && It->second) ? int16_t(0xFF80) : 0;
}

void TTestServices::StartTimer(TTimer* Timer) {
  // At least 1 ms, so a zero interval still moves the due time forward and Advance cannot fire the
  // same timer forever at one instant.
  FDue[Timer] = FNow + std::max<int32_t>(1, Timer->Interval());
}

void TTestServices::StopTimer(TTimer* Timer) { FDue.erase(Timer); }

HRESULT TTestServices::DoDragDrop(IDataObject* DataObject,
                                  IDropSource* DropSource, uint32_t OkEffects,
                                  uint32_t* Effect) {
  *Effect = DROPEFFECT_NONE;
  TDragCall& Call = Drags.emplace_back();
  Call.OkEffects = OkEffects;
  Call.Result = DraggedFiles(*DataObject, Call.Files);
  // When the files cannot be read, the drag ends there with no effect.
  if (!Succeeded(Call.Result)) return Call.Result;
  Call.Result = DRAGDROP_S_CANCEL;
  while (!DragSteps.empty()) {
    const TDragStep Step = DragSteps.front();
    DragSteps.pop_front();
    DropSource->GiveFeedback(Step.Effect & OkEffects);
    const HRESULT Answer =
        DropSource->QueryContinueDrag(Step.Escape, Step.Keys);
    // S_OK goes on to the next step, and DRAGDROP_S_DROP takes the step's allowed effect. Any
    // other answer, or running out of steps, ends as a cancel.
    if (Answer == S_OK) continue;
    if (Answer == DRAGDROP_S_DROP) {
      *Effect = Step.Effect & OkEffects;
      Call.Result = DRAGDROP_S_DROP;
    }
    break;
  }
  return Call.Result;
}

bool TTestServices::TimerRunning(const TTimer* Timer) const {
  return FDue.count(const_cast<TTimer*>(Timer)) != 0;
}

void TTestServices::Advance(int32_t Milliseconds) {
  const int64_t End = FNow + Milliseconds;
  for (;;) {
    // The earliest due timer within the step, if any.
    TTimer* Next = nullptr;
    // Starting one past End lets a timer due exactly at End fire: interval 20 from 0 fires on
    // Advance(20) but not on Advance(19).
    int64_t NextDue = End + 1;
    for (const auto& [Timer, Due] : FDue)
      if (Due < NextDue) {
        Next = Timer;
        NextDue = Due;
      }
    if (!Next) break;
    FNow = NextDue;
    // The timer is rescheduled before it fires, so a handler that stops it removes the new due
    // time.
    FDue[Next] = NextDue + std::max<int32_t>(1, Next->Interval());
    Next->Fire();
  }
  FNow = End;
}

}  // namespace kerfa
