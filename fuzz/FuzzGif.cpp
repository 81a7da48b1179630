// Reads image 0 of arbitrary bytes as a GIF: only a codec failure (or a
// picture) may come out.
#include <cstddef>
#include <cstdint>

#include "codecs/Gif.h"
#include "common/CodecFailure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  try {
    kerfa::DecodeGif(std::span<const uint8_t>(Data, Size), 0);
  } catch (const kerfa::ECodecFailure&) {
  }
  return 0;
}
