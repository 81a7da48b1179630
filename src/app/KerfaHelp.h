#pragma once
// The help window: a fixed text about the buttons and mouse gestures that
// scrolls slowly upward, one pixel every 50 ms, and starts again from below
// the window when it has run through. The timer runs for the program's
// life, also while the window is hidden.
#include <QDialog>
#include <string>
#include <vector>

#include "KerfaNew.h"
#include "platform/Services.h"

class QPlainTextEdit;

namespace kerfa {

class TfrmHelp : public QDialog, public IModalForm {
 public:
  static constexpr int32_t kMemoHeight = 1146;
  // Where the text's top starts, where it wraps and where it comes back.
  static constexpr int32_t kMemoStart = -1;
  static constexpr int32_t kMemoWrap = -950;
  static constexpr int32_t kMemoReturn = 300;

  explicit TfrmHelp(QWidget* Parent = nullptr);

  void ShowModal() override { exec(); }

  // Centres the window on the screen.
  void FormCreate();
  void Timer1Timer();

  // The memo's lines, in order.
  static std::vector<std::string> HelpLines();

  QPlainTextEdit* Memo1;
  TTimer Timer1;
};

}  // namespace kerfa
