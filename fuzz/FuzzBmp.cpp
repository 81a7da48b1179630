// Decodes arbitrary bytes as a BMP; whatever decodes is written back and
// must decode again. An alpha plane must agree with the picture.
#include "AlphaPlane.h"
#include "codecs/Bmp.h"
#include "common/CodecFailure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  try {
    const kerfa::TBmpImage Read = kerfa::ReadBmp({Data, Size});
    const kerfa::Bitmap& Image = Read.Picture;
    kerfa::fuzz::CheckAlphaPlane(Image, Read.Alpha);
    if (!(kerfa::DecodeBmp(kerfa::EncodeBmp(Image)) == Image)) __builtin_trap();
  } catch (const kerfa::ECodecFailure&) {
  }
  return 0;
}
