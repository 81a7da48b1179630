#pragma once
// Windows metafiles (WMF with a placeable header, EMF) rendered into a
// 24-bit bitmap at 96 dots per inch: WMF through libwmf, EMF through
// libemf2svg, both to SVG, which the installed ISvgRenderer draws.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/Bitmap.h"
#include "common/Exceptions.h"

namespace kerfa {

// The renderer itself cannot start ("WMF renderer unavailable: ..."), so no
// file of its kind can be read.
class ERendererUnavailable : public Exception {
 public:
  using Exception::Exception;
};

// Draws SVG pictures. Drawing SVG takes a toolkit, which the codecs do not
// link: the program installs one (the window its own, kerfa-cut one from a
// module beside it).
class ISvgRenderer {
 public:
  virtual ~ISvgRenderer() = default;
  // Draws Svg scaled to Width x Height with its top-left at (0, 0) onto
  // Target, a 24-bit bitmap that keeps what falls inside it (it may be
  // empty). False when Svg is no picture. A renderer that cannot start
  // throws ERendererUnavailable with the reason.
  virtual bool Render(std::string_view Svg, int32_t Width, int32_t Height,
                      Bitmap& Target) = 0;
};

// The renderer metafiles are drawn with, the installed host's
// (common/Host.h); without one, loading a metafile throws
// ERendererUnavailable.
ISvgRenderer* SvgRenderer();

// The metafile's size in pixels at 96 dots per inch, from its header.
struct TMetafileSize {
  int32_t Width = 0;
  int32_t Height = 0;
};
TMetafileSize MetafileSize(std::span<const uint8_t> Data);

// The picture drawn at (0, 0) on a white 24-bit bitmap one pixel smaller in
// each direction than MetafileSize. Failures of the file are ECodecFailure
// (a header cut short, damage the renderer meets, a picture too large); a
// renderer that cannot start throws ERendererUnavailable.
Bitmap DecodeMetafile(std::span<const uint8_t> Data);

}  // namespace kerfa
