// Feeds arbitrary bytes to the PCX reader.
#include <cstddef>
#include <cstdint>

#include "codecs/Pcx.h"
#include "common/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  try {
    kerfa::ReadPcxData({Data, Size});
  } catch (const kerfa::EInvalidGraphic&) {
  }
  return 0;
}
