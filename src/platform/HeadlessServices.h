#pragma once
// The services of a program without a display: messages go to the standard
// error, no dialog is ever confirmed, no menu item chosen, no key held, and
// timers never fire, as there is no message loop to run them; a drag is
// cancelled at once.
#include "common/Host.h"
#include "platform/Services.h"

namespace kerfa {

class THeadlessServices : public IServices {
 public:
  void ShowMessage(const std::string& Text) override;
  void ShowException(const std::string& Message) override;
  // There is no window to show it over: it goes nowhere.
  void ShowNote(const std::string&) override {}
  // Nobody is there to answer: the question is shown and answered No.
  bool AskYesNo(const std::string& Question) override;
  TFileDialogAnswer OpenDialog(const TFileDialogRequest&) override {
    return {};
  }
  TFileDialogAnswer SaveDialog(const TFileDialogRequest&) override {
    return {};
  }
  int32_t PopupMenu(const std::vector<TMenuEntry>&, TPoint) override {
    return -1;
  }
  TPoint GetCursorPos() override { return {}; }
  int16_t GetKeyState(int) override { return 0; }
  void SetCursor(TCursor) override {}
  // The system's temporary folder (TMPDIR honoured), with a trailing
  // separator.
  std::string TempPath() override;
  TPoint ScreenSize() override { return {}; }
  int32_t PixelsPerInch() override { return 96; }
  void StartTimer(TTimer*) override {}
  void StopTimer(TTimer*) override {}
  // There is nothing to drop onto: every drag is cancelled.
  HRESULT DoDragDrop(IDataObject*, IDropSource*, uint32_t,
                     uint32_t* Effect) override {
    *Effect = DROPEFFECT_NONE;
    return DRAGDROP_S_CANCEL;
  }
};

// The host of a program without a display, chosen explicitly by whoever
// starts one (the tests, the fuzz harness that shows grids): the headless
// services, no text drawn, no metafile renderer.
THost HeadlessHost();

}  // namespace kerfa
