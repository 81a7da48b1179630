#pragma once
// The window's artwork: every skin bitmap, compiled into the program.
#include <string>
#include <vector>

#include "common/Bitmap.h"

namespace kerfa {

// The skin bitmap called Name (see resources/skins), decoded from the
// copy compiled into the program. Throws std::out_of_range for an unknown name.
Bitmap LoadSkin(const std::string& Name);
// Every skin name, sorted.
std::vector<std::string> SkinNames();

}  // namespace kerfa
