// Feeds arbitrary bytes to the TIFF readers, ours and libtiff behind it
// (each on its own, so that libtiff also meets what ours decodes): each
// must end in a picture or in a codec failure, nothing else.
#include <cstdint>

#include "codecs/TiffLib.h"
#include "common/CodecFailure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  try {
    kerfa::DecodeTiff({Data, Size}, 0);
  } catch (const kerfa::ECodecFailure&) {
  }
  try {
    kerfa::DecodeTiffWithLibtiff({Data, Size}, kerfa::clWhite);
  } catch (const kerfa::ECodecFailure&) {
  }
  return 0;
}
