// Feeds arbitrary bytes to the TGA reader. Large pictures are bounded by
// the reader's own pixel budget, as in the program. An alpha plane must
// agree with the picture, and a small one is written as a 32-bit file that
// must read back to the same plane.
#include <cstddef>
#include <cstdint>

#include "AlphaPlane.h"
#include "codecs/Targa.h"
#include "common/CodecFailure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  try {
    kerfa::TTargaImage Image;
    Image.LoadTgaData({Data, Size});
    kerfa::Bitmap Alpha;
    const kerfa::Bitmap Picture = kerfa::DecodeTga({Data, Size}, &Alpha);
    kerfa::fuzz::CheckAlphaPlane(Picture, Alpha);
    if (!Alpha.Empty() &&
        int64_t(Alpha.Width()) * Alpha.Height() <= (1 << 18)) {
      kerfa::Bitmap Again;
      kerfa::DecodeTga(kerfa::EncodeTga(Picture, &Alpha), &Again);
      if (!(Again == Alpha)) __builtin_trap();
    }
  } catch (const kerfa::ECodecFailure&) {
  }
  return 0;
}
