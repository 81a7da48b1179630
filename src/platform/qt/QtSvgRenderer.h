#pragma once
// SVG through Qt SVG, for the metafile codec. Text in a picture needs a Qt
// application object; in a process that has none (a tool, a test) the
// first drawing starts one on the offscreen platform, for the rest of the
// process.
#include <cstdint>
#include <string_view>

#include "codecs/Metafile.h"

namespace kerfa {

// ISvgRenderer::Render on raw 24-bit rows (the loadable module's form).
bool DrawSvg(std::string_view Svg, int32_t Width, int32_t Height,
             uint8_t* Pixels, int32_t TargetWidth, int32_t TargetHeight,
             int32_t RowBytes);

class TQtSvgRenderer : public ISvgRenderer {
 public:
  bool Render(std::string_view Svg, int32_t Width, int32_t Height,
              Bitmap& Target) override;
};

}  // namespace kerfa
