// The loadable form of the Qt SVG renderer (see platform/SvgModule.h).
#include <type_traits>

#include "platform/SvgModule.h"
#include "platform/qt/QtSvgRenderer.h"

extern "C" __attribute__((visibility("default"))) int KerfaDrawSvg(
    const char* Svg, size_t SvgLength, int32_t Width, int32_t Height,
    uint8_t* Pixels, int32_t TargetWidth, int32_t TargetHeight,
    int32_t RowBytes) {
  // Nothing may unwind into a caller that knows only C.
  try {
    return kerfa::DrawSvg({Svg, SvgLength}, Width, Height, Pixels, TargetWidth,
                          TargetHeight, RowBytes)
               ? 1
               : 0;
  } catch (...) {
    return 0;
  }
}

static_assert(std::is_same_v<decltype(&KerfaDrawSvg), TDrawSvgFunction>,
              "the loader calls KerfaDrawSvg through TDrawSvgFunction");
