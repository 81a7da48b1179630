// Feeds arbitrary bytes to the TGA reader. Large pictures are bounded by
// the reader's own pixel budget, as in the program.
#include <cstddef>
#include <cstdint>

#include "codecs/Targa.h"
#include "common/CodecFailure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  try {
    kerfa::TTargaImage Image;
    Image.LoadTgaData({Data, Size});
  } catch (const kerfa::ECodecFailure&) {
  }
  return 0;
}
