// Decodes arbitrary bytes as a PNG; a small picture that decodes is encoded
// again and must decode to the same pixels.
#include "codecs/Png.h"
#include "common/CodecFailure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  try {
    const kerfa::Bitmap Image =
        kerfa::DecodePng({Data, Size}, kerfa::clWhite).Picture;
    if (int64_t(Image.Width()) * Image.Height() > (1 << 20)) return 0;
    const std::vector<uint8_t> Again = kerfa::EncodePng(Image, 72, 72);
    if (!(kerfa::DecodePng(Again, kerfa::clBlack).Picture == Image))
      __builtin_trap();
  } catch (const kerfa::ECodecFailure&) {
  }
  return 0;
}
