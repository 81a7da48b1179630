#pragma once
// The main window: a fixed-layout form of skinned controls around the
// workspace. Its controls are declared in the order in which they lie on
// one another (later ones on top). Everything here is free of Qt; main()
// hosts it in a Qt window.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Skins.h"
#include "codecs/ImageHolder.h"
#include "controls/KerfaBar.h"
#include "controls/KerfaButton.h"
#include "controls/KerfaCounter.h"
#include "controls/KerfaInfoPanel.h"
#include "controls/KerfaLookUp.h"
#include "controls/KerfaZoomer.h"
#include "dragdrop/DropFiles.h"
#include "platform/Form.h"
#include "platform/Image.h"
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

// The skin setting: light, dark, or as the desktop's palette.
enum class TSkinChoice { scLight, scDark, scAuto };

// A dialog the main window shows modally and keeps for the program's life.
class IModalForm {
 public:
  virtual ~IModalForm() = default;
  virtual void ShowModal() = 0;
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
  // Keeps the lock button one pixel beyond the workspace's corner.
  void KerfaBox1Resize(TKerfaBox* Sender, int32_t Width, int32_t Height);
  // Unchecks the ten bank buttons; the button's own action then empties
  // the banks.
  void dbClearGridClick(TGraphicControl* Sender, int32_t X, int32_t Y,
                        int32_t X1, int32_t Y1);
  // The options dialog and the help window, shown modally.
  void KerfaButton8Click(TGraphicControl* Sender, int32_t X, int32_t Y,
                         int32_t X1, int32_t Y1);
  void KerfaButton9Click(TGraphicControl* Sender, int32_t X, int32_t Y,
                         int32_t X1, int32_t Y1);
  // The grid maker, shown modally for a picture whose grid is unlocked;
  // otherwise the user is told what it needs.
  void KerfaButton12Click(TGraphicControl* Sender, int32_t X, int32_t Y,
                          int32_t X1, int32_t Y1);
  // A key went down in the name editor.
  void Edit1KeyDown();
  // The position editor of a line: opened by a double click on the line,
  // beside the pointer (client point X, Y of the workspace), with the
  // line's row or column. Return moves the line there, Escape closes it.
  void OpenPositionEditor(int32_t Line, int32_t X, int32_t Y);
  void PositionEditKeyDown(int Key);
  // Beyond the mouse (KerfaNewKeys.cpp): Ctrl+Z undoes, Ctrl+Shift+Z and
  // Ctrl+Y redo, the arrows move a line (Shift: by ten), Ctrl+0 fits the
  // picture, Ctrl+1 shows it at 100 %, plus and minus step the zoom slider.
  void KeyDown(int Key, TShiftState Shift) override;
  // Over the workspace: the wheel scrolls, with Shift sideways; with Ctrl
  // it zooms around the pointer.
  void MouseWheel(int32_t X, int32_t Y, int32_t DeltaX, int32_t DeltaY,
                  uint32_t Keys) override;
  // The box information panel rolled up or down: up, it takes the name
  // editor with it.
  void KerfaInfoPanel1InfoBoxChange(TGraphicControl* Sender, bool IsUp);
  // The zoom panel rolled up or down: the zoom slider and counter on it
  // go and come with it.
  void KerfaInfoPanel2InfoBoxChange(TGraphicControl* Sender, bool IsUp);

  TKerfaBox* KerfaBox1() { return &FKerfaBox1; }
  // The ten bank buttons by bank number.
  TKerfaButton& BankButton(int32_t N);
  TImageHolder& ImageHolder1() { return FImageHolder1; }
  TEditBox& Edit1() { return FEdit1; }
  TEditBox& PositionEdit() { return FPositionEdit; }
  const std::string& ProgramPath() const { return FProgramPath; }
  // Whether the image types are offered in the file manager at start-up.
  bool RegisterToPopup() const { return FRegisterToPopup; }
  void SetRegisterToPopup(bool Value) { FRegisterToPopup = Value; }

  // The skin chosen; a change takes effect at once.
  TSkinChoice Skin() const { return FSkin; }
  void SetSkin(TSkinChoice Value);
  // Whether the desktop's palette is dark (the host tells), for auto.
  std::function<bool()> DesktopIsDark;
  // Draws every skin in the variant chosen, for the form's pixel ratio
  // (KerfaNewSkins.cpp).
  void ApplySkins();

  // The options dialog, the help window and the grid maker, created after
  // this form.
  IModalForm* frmOptions = nullptr;
  IModalForm* frmHelp = nullptr;
  IModalForm* frmGridMaker = nullptr;
  int32_t ParameterCount() const { return FParameterCount; }

 protected:
  // FormResize.
  void Resize() override;
  // While no picture is open, says in the workspace's place how to open one.
  void Paint() override;

 private:
  // The settings of the previous run and their writing back
  // (KerfaNewSettings.cpp).
  void LoadSettings();
  void SaveSettings();

  TImageHolder FImageHolder1;
  TEditBox FEdit1;
  TEditBox FPositionEdit;
  // Boxes dragged out of the workspace leave through it.
  TDADFiles FDragSource;

 public:
  TImage Image1{this};
  TKerfaButton KerfaButton1{this};
  TKerfaButton KerfaButton2{this};
  TKerfaButton KerfaButton3{this};
  TKerfaButton KerfaButton4{this};
  TKerfaLookUp KerfaLookUp1{this};
  TImage Image2{this};
  TKerfaButton dbMemory0{this};
  TKerfaButton dbMemory9{this};
  TKerfaButton dbClearGrid{this};
  TKerfaButton dbMemory3{this};
  TKerfaButton dbMemory6{this};
  TKerfaButton dbMemory8{this};
  TKerfaButton dbMemory4{this};
  TKerfaButton dbMemory2{this};
  TKerfaButton dbMemory5{this};
  TKerfaButton dbMemory7{this};
  TKerfaButton dbMemory1{this};
  TKerfaButton dbLock{this};

 private:
  TKerfaBox FKerfaBox1{this};

 public:
  TKerfaBar KerfaBar1{this};
  TKerfaBar KerfaBar2{this};
  TKerfaButton KerfaButton10{this};
  TKerfaButton KerfaButton11{this};
  TKerfaInfoPanel KerfaInfoPanel1{this};
  TKerfaInfoPanel KerfaInfoPanel2{this};
  TKerfaZoomer KerfaZoomer1{this};
  TKerfaCounter KerfaCounter1{this};
  TKerfaButton KerfaButton5{this};
  TKerfaButton KerfaButton6{this};
  TKerfaButton KerfaButton7{this};
  TKerfaButton KerfaButton8{this};
  TKerfaButton KerfaButton9{this};
  // The grid maker's button, at the end of the rail of command buttons.
  TKerfaButton KerfaButton12{this};

 private:
  void CreateControls();
  // The tooltips of the buttons, glyphs and sliders.
  void SetHints();
  std::string FProgramPath;
  int32_t FParameterCount = 0;
  bool FRegisterToPopup = false;
  bool FResizing = false;
  // Wheel turns of less than a notch, kept for the next turn.
  int32_t FWheelRest = 0;
  // The lock button shows the grid's lock after an undo or redo.
  void FollowLock();
  TSkinChoice FSkin = TSkinChoice::scAuto;
  // The look the controls' skins were loaded in.
  TSkinLook FShownLook = SkinLook();
};

}  // namespace kerfa
