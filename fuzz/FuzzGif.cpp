// Reads image 0 of arbitrary bytes as a GIF: only a codec failure (or a
// picture, and an alpha plane that agrees with it) may come out.
#include <cstddef>
#include <cstdint>

#include "AlphaPlane.h"
#include "codecs/Gif.h"
#include "common/CodecFailure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  try {
    const kerfa::TGifReadResult Gif =
        kerfa::DecodeGif(std::span<const uint8_t>(Data, Size), 0);
    if (Gif.Image)
      kerfa::fuzz::CheckAlphaPlane(*Gif.Image, Gif.Alpha);
    else if (!Gif.Alpha.Empty())
      __builtin_trap();
  } catch (const kerfa::ECodecFailure&) {
  }
  return 0;
}
