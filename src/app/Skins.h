#pragma once
// The window's artwork: every skin bitmap, compiled into the program, in a
// light and a dark variant, each drawn for screens of 1, 1.5 and 2 device
// pixels per pixel.
#include <string>
#include <vector>

#include "common/Bitmap.h"
#include "common/PixelRatio.h"

namespace kerfa {

enum class TSkinVariant { svLight, svDark };

struct TSkinLook {
  TSkinVariant Variant = TSkinVariant::svLight;
  TPixelRatio Ratio;
  friend bool operator==(const TSkinLook&, const TSkinLook&) = default;
};

// The look LoadSkin serves from now on (light at 1 at start).
void SetSkinLook(const TSkinLook& Look);
const TSkinLook& SkinLook();

// The skin bitmap called Name (see resources/skins), decoded from the
// copy compiled into the program: the pixels of the variant chosen, and,
// for a ratio above 1, the drawing for that ratio as its detail. Throws
// std::out_of_range for an unknown name.
Bitmap LoadSkin(const std::string& Name);
// Every skin name, sorted.
std::vector<std::string> SkinNames();

}  // namespace kerfa
