// Feeds arbitrary bytes to the TIFF reader: it must end in a picture or in
// a codec failure, nothing else.
#include <cstdint>

#include "codecs/Tiff.h"
#include "common/CodecFailure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  try {
    kerfa::DecodeTiff({Data, Size}, 0);
  } catch (const kerfa::ECodecFailure&) {
  }
  return 0;
}
