// Loads arbitrary bytes as a WMF or EMF; a picture that loads is one pixel
// smaller than the size its header reports.
#include <algorithm>

#include "codecs/Metafile.h"
#include "common/CodecFailure.h"
#include "common/Host.h"
#include "platform/qt/QtSvgRenderer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static kerfa::TQtSvgRenderer Renderer;
  [[maybe_unused]] static const kerfa::THost Previous =
      kerfa::InstallHost({nullptr, nullptr, &Renderer});
  try {
    const kerfa::Bitmap Image = kerfa::DecodeMetafile({Data, Size});
    const kerfa::TMetafileSize Reported = kerfa::MetafileSize({Data, Size});
    if (Image.Width() != std::max(Reported.Width - 1, 0)) __builtin_trap();
  } catch (const kerfa::ECodecFailure&) {
  }
  return 0;
}
