#pragma once
// A panel that rolls up to a title strip or down to its full height. When
// down it writes, over its skin, the pointer's position in picture pixels
// and the left, top, width, height and name of the box under the pointer.
// A hot rectangle of each state toggles the state.
#include <array>
#include <cstdint>
#include <string>

#include "common/Bitmap.h"
#include "controls/KerfaControl.h"
#include "workspace/WorkspaceLinks.h"

namespace kerfa {

// It keeps no pressed state and fires no click.
class TKerfaInfoPanel : public TKerfaControl<TControlMouseMoveEvent>,
                        public IKerfaInfoPanel {
 public:
  explicit TKerfaInfoPanel(TForm* Parent);

  // The skin: the down image on top, the up strip (UpHeight rows) below.
  const kerfa::Bitmap& Picture() const { return FPicture; }
  void SetPicture(const kerfa::Bitmap& Value);

  const TFont& Font() const { return FFont; }
  void SetFont(const TFont& Value);

  bool IsPanelUp() const override { return FIsPanelUp; }
  // Fires OnInfoBoxChange with the new state before the height changes.
  void SetIsPanelUp(bool Value);
  // Outline in a form designer only.
  bool LineVisible() const { return FLineVisible; }
  void SetLineVisible(bool Value);

  // Where each text is written.
  int32_t XPosX() const { return FXPosX; }
  void SetXPosX(int32_t Value) { SetAndDraw(FXPosX, Value); }
  int32_t XPosY() const { return FXPosY; }
  void SetXPosY(int32_t Value) { SetAndDraw(FXPosY, Value); }
  int32_t YPosX() const { return FYPosX; }
  void SetYPosX(int32_t Value) { SetAndDraw(FYPosX, Value); }
  int32_t YPosY() const { return FYPosY; }
  void SetYPosY(int32_t Value) { SetAndDraw(FYPosY, Value); }
  int32_t BoxXPosX() const { return FBoxXPosX; }
  void SetBoxXPosX(int32_t Value) { SetAndDraw(FBoxXPosX, Value); }
  int32_t BoxXPosY() const { return FBoxXPosY; }
  void SetBoxXPosY(int32_t Value) { SetAndDraw(FBoxXPosY, Value); }
  int32_t BoxYPosX() const { return FBoxYPosX; }
  void SetBoxYPosX(int32_t Value) { SetAndDraw(FBoxYPosX, Value); }
  int32_t BoxYPosY() const { return FBoxYPosY; }
  void SetBoxYPosY(int32_t Value) { SetAndDraw(FBoxYPosY, Value); }
  int32_t BoxHPosX() const { return FBoxHPosX; }
  void SetBoxHPosX(int32_t Value) { SetAndDraw(FBoxHPosX, Value); }
  int32_t BoxHPosY() const { return FBoxHPosY; }
  void SetBoxHPosY(int32_t Value) { SetAndDraw(FBoxHPosY, Value); }
  int32_t BoxWPosX() const { return FBoxWPosX; }
  void SetBoxWPosX(int32_t Value) { SetAndDraw(FBoxWPosX, Value); }
  int32_t BoxWPosY() const { return FBoxWPosY; }
  void SetBoxWPosY(int32_t Value) { SetAndDraw(FBoxWPosY, Value); }
  int32_t BoxNamePosX() const { return FBoxNamePosX; }
  void SetBoxNamePosX(int32_t Value) { SetAndDraw(FBoxNamePosX, Value); }
  int32_t BoxNamePosY() const { return FBoxNamePosY; }
  void SetBoxNamePosY(int32_t Value) { SetAndDraw(FBoxNamePosY, Value); }

  // Height of the up strip; the control's height follows at the next
  // SetPicture or SetIsPanelUp.
  int32_t UpHeight() const { return FUpHeight; }
  void SetUpHeight(int32_t Value);

  // Hot rectangles, edges included: Up while up, Down while down.
  int32_t UpX() const { return FUpX; }
  void SetUpX(int32_t Value) { SetAndDraw(FUpX, Value); }
  int32_t UpY() const { return FUpY; }
  void SetUpY(int32_t Value) { SetAndDraw(FUpY, Value); }
  int32_t UpW() const { return FUpW; }
  void SetUpW(int32_t Value) { SetAndDraw(FUpW, Value); }
  int32_t UpH() const { return FUpH; }
  void SetUpH(int32_t Value) { SetAndDraw(FUpH, Value); }
  int32_t DownX() const { return FDownX; }
  void SetDownX(int32_t Value) { SetAndDraw(FDownX, Value); }
  int32_t DownY() const { return FDownY; }
  void SetDownY(int32_t Value) { SetAndDraw(FDownY, Value); }
  int32_t DownW() const { return FDownW; }
  void SetDownW(int32_t Value) { SetAndDraw(FDownW, Value); }
  int32_t DownH() const { return FDownH; }
  void SetDownH(int32_t Value) { SetAndDraw(FDownH, Value); }
  // Tooltips of the glyph that folds the panel up (there while it is down)
  // and of the one that unfolds it; Hint holds for the rest.
  std::string FoldHint;
  std::string UnfoldHint;

  TInfoChangeEvent OnInfoBoxChange;

  // The pointer alone: the box numbers go blank, the box name stays.
  void ShowPosition(int32_t X, int32_t Y) override;
  void ShowBoxInfo(int32_t X, int32_t Y, int32_t BoxLeft, int32_t BoxTop,
                   int32_t BoxWidth, int32_t BoxHeight,
                   const std::string& BoxName) override;

  // The texts in the order pointer X, pointer Y, box left, top, width,
  // height, name.
  enum TText { txX, txY, txBoxLeft, txBoxTop, txBoxWidth, txBoxHeight, txName };
  const std::string& Text(TText Which) const { return FTexts[Which]; }

  // Draws the skin of the current state and, when down, the texts.
  virtual void DrawPanel();
  std::string HintAt(int32_t X, int32_t Y, TRect& Area) const override;
  void Paint() override;

 protected:
  // A left press in the hot rectangle of the present state toggles it.
  void MousePressed(TMouseButton Button, int32_t X, int32_t Y) override;

 private:
  // The value set, the panel is drawn again at once.
  void SetAndDraw(int32_t& Field, int32_t Value);
  void FollowState();

  kerfa::Bitmap FPicture;
  TFont FFont;
  bool FIsPanelUp = true;
  bool FLineVisible = true;
  int32_t FXPosX = 5, FXPosY = 2;
  int32_t FYPosX = 80, FYPosY = 2;
  int32_t FBoxXPosX = 5, FBoxXPosY = 15;
  int32_t FBoxYPosX = 80, FBoxYPosY = 15;
  int32_t FBoxHPosX = 80, FBoxHPosY = 27;
  int32_t FBoxWPosX = 5, FBoxWPosY = 27;
  int32_t FBoxNamePosX = 5, FBoxNamePosY = 40;
  int32_t FUpHeight = 13;
  int32_t FUpX = 150, FUpY = 2, FUpW = 8, FUpH = 8;
  int32_t FDownX = 150, FDownY = 50, FDownW = 8, FDownH = 8;
  std::array<std::string, 7> FTexts;
};

}  // namespace kerfa
