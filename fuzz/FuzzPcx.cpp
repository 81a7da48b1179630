// Feeds arbitrary bytes to the PCX reader.
#include <cstddef>
#include <cstdint>

#include "codecs/Pcx.h"
#include "common/CodecFailure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  try {
    kerfa::DecodePcx({Data, Size});
  } catch (const kerfa::ECodecFailure&) {
  }
  return 0;
}
