#pragma once
// Windows metafiles (WMF with a placeable header, EMF) rendered into a
// 24-bit bitmap: WMF through libwmf, EMF through libemf2svg, both drawn from
// SVG by Qt SVG at 96 dots per inch.
#include <cstdint>
#include <span>
#include <string>

#include "common/Bitmap.h"
#include "common/Exceptions.h"

namespace kerfa {

// The error of every metafile failure that lies in the file.
inline constexpr const char* kMetafileError = "unrecognized WMF or EMF";

// The renderer itself cannot start ("WMF renderer unavailable: ..."), so no
// file of its kind can be read.
class ERendererUnavailable : public Exception {
 public:
  using Exception::Exception;
};

// The metafile's size in pixels at 96 dots per inch, from its header.
struct TMetafileSize {
  int32_t Width = 0;
  int32_t Height = 0;
};
TMetafileSize MetafileSize(std::span<const uint8_t> Data);

// The picture drawn at (0, 0) on a white 24-bit bitmap one pixel smaller in
// each direction than MetafileSize. Any failure of the file throws
// EInvalidGraphic(kMetafileError); LoadMetafileFile does so as well when the
// file cannot be read. A renderer that cannot start throws
// ERendererUnavailable; a picture over the pixel budget EImageTooLarge.
Bitmap LoadMetafile(std::span<const uint8_t> Data);
Bitmap LoadMetafileFile(const std::string& FileName);

}  // namespace kerfa
