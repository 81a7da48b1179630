#include "app/Skins.h"

#include <span>
#include <stdexcept>

#include "app/SkinData.h"
#include "codecs/Bmp.h"

namespace kerfa {

namespace {

std::span<const skin_data::File> Files() {
  return {skin_data::kFiles, skin_data::kFileCount};
}

}  // namespace

Bitmap LoadSkin(const std::string& Name) {
  for (const skin_data::File& F : Files())
    if (Name == F.Name) return DecodeBmp({F.Data, F.Size});
  throw std::out_of_range("No skin called " + Name);
}

std::vector<std::string> SkinNames() {
  std::vector<std::string> Names;
  for (const skin_data::File& F : Files()) Names.emplace_back(F.Name);
  return Names;
}

}  // namespace kerfa
