/*
 * Draws the panel's skin and its seven texts straight onto the canvas, and resizes the control
 * when the state or the picture changes. The workspace fills the texts through ShowPosition and
 * ShowBoxInfo, and each call redraws at once. A left press on the hot rectangle of the present
 * state flips the state, and hints are chosen by the same rectangles.
 */
#include "KerfaInfoPanel.h"

#include <string>

namespace kerfa {

TKerfaInfoPanel::TKerfaInfoPanel(TForm* Parent) : TKerfaControl(Parent) {
  SetBounds(0, 0, 50, 50);
}

void TKerfaInfoPanel::SetPicture(const kerfa::Bitmap& Value) {
  FPicture = Value;
  FPicture.SetPixelFormat(PixelFormat::pf24bit);
  FollowState();
  Invalidate();
}

void TKerfaInfoPanel::SetFont(const TFont& Value) {
  FFont = Value;
  Invalidate();
}

// Width follows the picture. Up, the height is UpHeight rows; down, it is the picture less the
// strip. For example, a 60-row picture with UpHeight 13 gives 13 or 47.
void TKerfaInfoPanel::FollowState() {
  SetBounds(Left(), Top(), FPicture.Width(),
            FIsPanelUp ? FUpHeight : FPicture.Height() - FUpHeight);
}

void TKerfaInfoPanel::SetIsPanelUp(bool Value) {
  if (!Changed(FIsPanelUp, Value)) return;
  if (OnInfoBoxChange) OnInfoBoxChange(this, Value);
  FollowState();
  Invalidate();
}

void TKerfaInfoPanel::SetLineVisible(bool Value) {
  SetAndRedraw(FLineVisible, Value);
}

void TKerfaInfoPanel::SetUpHeight(int32_t Value) {
  SetAndRedraw(FUpHeight, Value);
}

void TKerfaInfoPanel::SetAndDraw(int32_t& Field, int32_t Value) {
  if (Changed(Field, Value)) DrawPanel();
}

void TKerfaInfoPanel::ShowPosition(int32_t X, int32_t Y) {
  // The name text is left as it was, while the four box numbers are cleared.
  FTexts[txX] = std::to_string(X);
  FTexts[txY] = std::to_string(Y);
  for (TText T : {txBoxLeft, txBoxTop, txBoxWidth, txBoxHeight})
    FTexts[T].clear();
  DrawPanel();
}

void TKerfaInfoPanel::ShowBoxInfo(int32_t X, int32_t Y, int32_t BoxLeft,
                                  int32_t BoxTop, int32_t BoxWidth,
                                  int32_t BoxHeight,
                                  const std::string& BoxName) {
  // Replaces all seven texts, the name included, in the order of TText.
  FTexts = {std::to_string(X),
            std::to_string(Y),
            std::to_string(BoxLeft),
            std::to_string(BoxTop),
            std::to_string(BoxWidth),
            std::to_string(BoxHeight),
            BoxName};
  DrawPanel();
}

void TKerfaInfoPanel::DrawPanel() {
  // Nothing is drawn while the panel is hidden; the next Paint draws the present texts.
  if (!Visible()) return;
  TCanvas& C = Canvas();
  // Up shows the strip from the picture's bottom UpHeight rows; down shows the picture from row 0.
  const int32_t SourceRow = FIsPanelUp ? FPicture.Height() - FUpHeight : 0;
  C.BitBlt(0, 0, Width(), Height(), &FPicture, 0, SourceRow);
  C.Font = FFont;
  C.Brush.Style = TBrushStyle::bsClear;
  if (FIsPanelUp) return;
  const std::array<TPoint, 7> At{TPoint{FXPosX, FXPosY},
                                 TPoint{FYPosX, FYPosY},
                                 TPoint{FBoxXPosX, FBoxXPosY},
                                 TPoint{FBoxYPosX, FBoxYPosY},
                                 TPoint{FBoxWPosX, FBoxWPosY},
                                 TPoint{FBoxHPosX, FBoxHPosY},
                                 TPoint{FBoxNamePosX, FBoxNamePosY}};
  for (std::size_t I = 0; I < At.size(); ++I)
    if (!FTexts[I].empty()) C.TextOut(At[I].X, At[I].Y, FTexts[I]);
}

void TKerfaInfoPanel::Paint() { DrawPanel(); }

std::string TKerfaInfoPanel::HintAt(int32_t X, int32_t Y, TRect& Area) const {
  // Only the glyph of the present state is tested, the same as in MousePressed.
  if (FIsPanelUp && InGlyph(X, Y, FUpX, FUpY, FUpX + FUpW, FUpY + FUpH, Area))
    return UnfoldHint;
  if (!FIsPanelUp &&
      InGlyph(X, Y, FDownX, FDownY, FDownX + FDownW, FDownY + FDownH, Area))
    return FoldHint;
  return Hint;
}

void TKerfaInfoPanel::MousePressed(TMouseButton Button, int32_t X,
                                   int32_t Y) {
  if (Button != TMouseButton::mbLeft) return;
  TRect Glyph;
  // The else-if tests one state only, so the state set by the first toggle is not tested again
  // within the same press.
  if (FIsPanelUp) {
    if (InGlyph(X, Y, FUpX, FUpY, FUpX + FUpW, FUpY + FUpH, Glyph))
      SetIsPanelUp(false);
  } else if (InGlyph(X, Y, FDownX, FDownY, FDownX + FDownW, FDownY + FDownH,
                     Glyph)) {
    SetIsPanelUp(true);
  }
}

}  // namespace kerfa
