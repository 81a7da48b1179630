// Feeds arbitrary bytes to the TGA reader.
#include <cstddef>
#include <cstdint>

#include "codecs/Targa.h"
#include "common/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  // Pictures of more than 16 M pixels are refused here to keep each run
  // small; the reader's own limit is the bitmap's.
  if (Size >= 16 &&
      (Data[12] | Data[13] << 8) * (Data[14] | Data[15] << 8) > (1 << 24))
    return 0;
  try {
    kerfa::TTargaImage Image;
    Image.LoadTgaData({Data, Size});
  } catch (const kerfa::EInvalidGraphic&) {
  }
  return 0;
}
