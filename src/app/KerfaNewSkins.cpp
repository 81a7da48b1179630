// The main window's artwork: the skins of every control, in the variant the
// settings choose and drawn for the screen's pixel ratio.
#include <algorithm>

#include "KerfaNew.h"

namespace kerfa {

namespace {

// The window's colour under the controls, light and dark.
constexpr TColor kLightColor = RGB(192, 192, 192);
constexpr TColor kDarkColor = RGB(30, 32, 36);

}  // namespace

void TForm1::SetSkin(TSkinChoice Value) {
  if (Value == FSkin) return;
  FSkin = Value;
  ApplySkins();
}

void TForm1::ApplySkins() {
  const bool Dark = FSkin == TSkinChoice::scDark ||
                    (FSkin == TSkinChoice::scAuto && DesktopIsDark &&
                     DesktopIsDark());
  const TSkinLook Look{Dark ? TSkinVariant::svDark : TSkinVariant::svLight,
                       PixelRatio()};
  SetSkinLook(Look);
  SetColor(Dark ? kDarkColor : kLightColor);
  if (Look == FShownLook) return;
  FShownLook = Look;
  const std::vector<std::string> Names = SkinNames();
  const auto Has = [&Names](const std::string& Name) {
    return std::binary_search(Names.begin(), Names.end(), Name);
  };
  // Every control takes its skins again by its name, as it was created.
  for (TGraphicControl* C : Controls()) {
    const std::string& N = C->Name;
    if (auto* Button = dynamic_cast<TKerfaButton*>(C)) {
      if (Has(N + ".Picture")) Button->SetPicture(LoadSkin(N + ".Picture"));
    } else if (auto* Image = dynamic_cast<TImage*>(C)) {
      if (Has(N + ".Picture")) Image->SetPicture(LoadSkin(N + ".Picture"));
    } else if (auto* Bar = dynamic_cast<TKerfaBar*>(C)) {
      Bar->SetBarBitmap(LoadSkin(N + ".BarBitmap"));
      Bar->SetScrollBitmap(LoadSkin(N + ".ScrollBitmap"));
      Bar->SetArrowsBitmap(LoadSkin(N + ".ArrowsBitmap"));
    } else if (auto* Zoomer = dynamic_cast<TKerfaZoomer*>(C)) {
      Zoomer->SetArrowsPicture(LoadSkin(N + ".ArrowsPicture"));
      Zoomer->SetBarPicture(LoadSkin(N + ".BarPicture"));
      Zoomer->SetScrollPicture(LoadSkin(N + ".ScrollPicture"));
    } else if (auto* Panel = dynamic_cast<TKerfaInfoPanel*>(C)) {
      Panel->SetPicture(LoadSkin(N + ".Picture"));
    } else if (auto* LookUp = dynamic_cast<TKerfaLookUp*>(C)) {
      LookUp->SetBitmap(LoadSkin(N + ".Bitmap"));
    } else if (auto* Counter = dynamic_cast<TKerfaCounter*>(C)) {
      Counter->SetPicture(LoadSkin(N + ".Picture"));
    }
  }
  Invalidate();
}

}  // namespace kerfa
