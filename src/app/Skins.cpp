#include "app/Skins.h"

#include <memory>
#include <span>
#include <stdexcept>

#include "app/SkinData.h"
#include "codecs/Bmp.h"
#include "codecs/Png.h"

namespace kerfa {

namespace {

std::span<const skin_data::File> Files() {
  return {skin_data::kFiles, skin_data::kFileCount};
}

TSkinLook& Look() {
  static TSkinLook Current;
  return Current;
}

// The embedded file at Path (its name under resources/skins without the
// extension); null when there is none.
const skin_data::File* Find(const std::string& Path) {
  for (const skin_data::File& F : Files())
    if (Path == F.Name) return &F;
  return nullptr;
}

Bitmap Decode(const skin_data::File& F) {
  const std::span<const uint8_t> Bytes(F.Data, F.Size);
  if (F.Size >= 2 && F.Data[0] == 'B' && F.Data[1] == 'M')
    return DecodeBmp(Bytes);
  return DecodePng(Bytes, clWhite).Picture;
}

}  // namespace

void SetSkinLook(const TSkinLook& Value) { Look() = Value; }

const TSkinLook& SkinLook() { return Look(); }

Bitmap LoadSkin(const std::string& Name) {
  // The light set at 1 is the layout's own and names every skin.
  if (Name.find('/') != std::string::npos || !Find(Name))
    throw std::out_of_range("No skin called " + Name);
  const std::string Folder =
      Look().Variant == TSkinVariant::svDark ? "dark/" : "";
  const skin_data::File* Own = Find(Folder + Name);
  Bitmap Result = Decode(Own ? *Own : *Find(Name));
  const TPixelRatio Ratio = Look().Ratio;
  if (Ratio.IsOne()) return Result;
  const std::string Set = Ratio == TPixelRatio{3, 2} ? "1.5x/" : "2x/";
  if (const skin_data::File* Fine = Find(Folder + Set + Name)) {
    auto Detail = std::make_shared<Bitmap>(Decode(*Fine));
    // A drawing of another size than the ratio gives is not this skin's.
    if (Detail->Width() == Ratio.Device(Result.Width()) &&
        Detail->Height() == Ratio.Device(Result.Height()))
      Result.SetDetail(std::move(Detail), Ratio);
  }
  return Result;
}

std::vector<std::string> SkinNames() {
  std::vector<std::string> Names;
  for (const skin_data::File& F : Files())
    if (std::string(F.Name).find('/') == std::string::npos)
      Names.emplace_back(F.Name);
  return Names;
}

}  // namespace kerfa
