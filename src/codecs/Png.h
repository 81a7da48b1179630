#pragma once
// PNG (ISO/IEC 15948) through libspng: every colour type, bit depth and
// interlace method read into a 24-bit bitmap, alpha and transparency
// composed over a background colour; 24-bit pictures written as truecolour
// or palette PNG, whichever is smaller.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "codecs/ImageFormat.h"
#include "common/Bitmap.h"

namespace kerfa {

struct TPngImage {
  Bitmap Picture;                    // 24 bits per pixel
  Bitmap Alpha;                      // alpha plane (AlphaCompose.h), if any
  int32_t HorizontalResolution = 0;  // dots per inch; 0 without a pHYs in
  int32_t VerticalResolution = 0;    // metres
  // Where the data ran out (SettleRows), or the height of an interlaced
  // file whose passes it cut short; nothing for a whole file.
  std::optional<int32_t> MissingFromRow;
};

// Decodes a whole PNG file. Sixteen-bit samples keep their high byte; alpha
// channels, tRNS colour keys and palette transparency are composed over
// Background, and a picture with a pixel not opaque also gets its alpha
// plane. Failures are ECodecFailure carrying libspng's status as their
// code.
TPngImage DecodePng(std::span<const uint8_t> Data, TColor Background);

enum class TPngLayout {
  Smallest,    // palette or truecolour, whichever file is smaller
  Truecolour,  // 8-bit RGB
  Palette,     // when the picture has at most 256 colours, else truecolour
};

// A PNG file of the 24-bit Picture: 8-bit truecolour, or a palette of 1, 2,
// 4 or 8 bits (the fewest that hold the colours). Resolutions above 0 are
// stored in a pHYs chunk. What the format cannot hold, such as a
// picture without pixels, fails as cfUnsupported with libspng's status.
std::vector<uint8_t> EncodePng(const Bitmap& Picture,
                               int32_t HorizontalResolution,
                               int32_t VerticalResolution,
                               TPngLayout Layout = TPngLayout::Smallest);

// A PNG file of an alpha plane (AlphaCompose.h): 8-bit truecolour with
// alpha, every pixel as the plane holds it; resolutions as EncodePng's.
std::vector<uint8_t> EncodePngWithAlpha(const Bitmap& Alpha,
                                        int32_t HorizontalResolution,
                                        int32_t VerticalResolution);

// libspng's text for one of its status codes.
std::string PngLibraryText(int32_t Code);

// The width and height of a PNG file's header, read without its pixels;
// nothing when the file does not begin as a PNG.
std::optional<TImageHeader> ReadPngHeader(FileReader& File);

// The PNG file row by row, its pixels those DecodePng gives, the file read
// as the rows are asked for; nothing for an interlaced file, or one that
// can carry transparency (an alpha channel or a tRNS chunk). Failures as
// DecodePng's.
std::unique_ptr<TRowSource> OpenPngRows(const std::string& FileName,
                                        TColor Background);

}  // namespace kerfa
