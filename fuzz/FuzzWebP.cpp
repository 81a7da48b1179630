// Decodes arbitrary bytes as a WebP; a small picture that decodes is
// encoded again without loss and must decode to the same pixels. The size
// read from the first 64 bytes alone, when they tell one, must be the
// decoded picture's. An alpha plane must agree with the picture and come
// back exactly from a lossless file of it.
#include <algorithm>

#include "AlphaPlane.h"
#include "codecs/WebP.h"
#include "common/CodecFailure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  try {
    kerfa::Bitmap Alpha;
    const kerfa::Bitmap Image =
        kerfa::DecodeWebP({Data, Size}, kerfa::clWhite, &Alpha);
    kerfa::fuzz::CheckAlphaPlane(Image, Alpha);
    const auto Header =
        kerfa::ReadWebPHeader({Data, std::min<size_t>(Size, 64)});
    if (Header &&
        (Header->Width != Image.Width() || Header->Height != Image.Height()))
      __builtin_trap();
    if (int64_t(Image.Width()) * Image.Height() > (1 << 18)) return 0;
    const std::vector<uint8_t> Again =
        kerfa::EncodeWebP(Image, kerfa::TWebPCompression::Lossless, 0);
    if (!(kerfa::DecodeWebP(Again, kerfa::clBlack) == Image)) __builtin_trap();
    if (!Alpha.Empty()) {
      const std::vector<uint8_t> Kept = kerfa::EncodeWebP(
          Image, kerfa::TWebPCompression::Lossless, 0, &Alpha);
      kerfa::Bitmap Back;
      kerfa::DecodeWebP(Kept, kerfa::clBlack, &Back);
      if (!(Back == Alpha)) __builtin_trap();
    }
  } catch (const kerfa::ECodecFailure&) {
  }
  return 0;
}
