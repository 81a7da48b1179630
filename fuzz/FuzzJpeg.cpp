// Decodes arbitrary bytes as a JPEG; a small picture that decodes is
// encoded again and must decode to a picture of the same size.
#include "codecs/Jpeg.h"
#include "common/CodecFailure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  try {
    const kerfa::Bitmap Image = kerfa::DecodeJpeg({Data, Size}).Picture;
    if (int64_t(Image.Width()) * Image.Height() > (1 << 20)) return 0;
    const std::vector<uint8_t> Out = kerfa::EncodeJpeg(Image, 0, 0, 75);
    const kerfa::Bitmap Back = kerfa::DecodeJpeg(Out).Picture;
    if (Back.Width() != Image.Width() || Back.Height() != Image.Height())
      __builtin_trap();
  } catch (const kerfa::ECodecFailure&) {
  }
  return 0;
}
