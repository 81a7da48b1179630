#pragma once
// The skin files as the build embeds them (SkinData.cpp is generated from
// resources/skins by EmbedSkins.cmake), sorted by name.
#include <cstddef>

namespace kerfa::skin_data {

struct File {
  const char* Name;  // the file name without ".bmp"
  const unsigned char* Data;
  std::size_t Size;
};

extern const File kFiles[];
extern const std::size_t kFileCount;

}  // namespace kerfa::skin_data
