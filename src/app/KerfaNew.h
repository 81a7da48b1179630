#pragma once
// The main window: a fixed-layout form with the workspace at its place.
// Everything here is free of Qt; main() hosts it in a Qt window.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codecs/ImageHolder.h"
#include "dragdrop/DropFiles.h"
#include "platform/Form.h"
#include "workspace/KerfaBox.h"

namespace kerfa {

// The edit box in which a box is named: its state, shown by the host.
class TEditBox : public IKerfaEdit {
 public:
  std::string Text() const override { return FText; }
  void SetText(const std::string& Value) override;
  int32_t Tag() const override { return FTag; }
  void SetTag(int32_t Value) override { FTag = Value; }
  bool Visible() const override { return FVisible; }
  void SetVisible(bool Value) override;
  void SetFocus() override;
  // Text typed by the user; does not call OnChange.
  void TypedText(const std::string& Value) { FText = Value; }

  TRect Bounds;
  TColor Color = 0;
  // The host follows the state.
  std::function<void()> OnChange;
  std::function<void()> OnFocus;

 private:
  std::string FText;
  int32_t FTag = 0;
  bool FVisible = false;
};

class TForm1 : public TForm {
 public:
  // Designed outer bounds of the window.
  static constexpr int32_t kDesignLeft = 224;
  static constexpr int32_t kDesignTop = 190;
  static constexpr int32_t kDesignWidth = 696;
  static constexpr int32_t kDesignHeight = 456;
  static constexpr int32_t kMinWidth = 694;
  static constexpr int32_t kMinHeight = 454;

  TForm1();
  ~TForm1() override;

  // Start-up with the command line (parameter 0 is the program's path).
  void FormCreate(const std::vector<std::string>& Parameters);
  void FormDestroy();
  // Files dropped from the file manager: the first one is opened.
  void WMDropFiles(const std::vector<std::string>& Files);
  void KerfaBox1Resize(TKerfaBox* Sender, int32_t Width, int32_t Height);
  // A key went down in the name editor.
  void Edit1KeyDown();

  TKerfaBox* KerfaBox1() { return FKerfaBox1.get(); }
  TImageHolder& ImageHolder1() { return FImageHolder1; }
  TEditBox& Edit1() { return FEdit1; }
  const std::string& ProgramPath() const { return FProgramPath; }
  int32_t ParameterCount() const { return FParameterCount; }

 protected:
  // FormResize.
  void Resize() override;

 private:
  TImageHolder FImageHolder1;
  TEditBox FEdit1;
  // Boxes dragged out of the workspace leave through it.
  TDADFiles FDragSource;
  std::unique_ptr<TKerfaBox> FKerfaBox1;
  std::string FProgramPath;
  int32_t FParameterCount = 0;
  bool FResizing = false;
};

}  // namespace kerfa
