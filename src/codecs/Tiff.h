#pragma once
// TIFF 6.0 reader: one page of a strip-organised file in either byte order,
// uncompressed or compressed with CCITT Modified Huffman, T.4, T.6, LZW or
// PackBits, with RGB, palette, grey and bilevel pixels.
#include <cstdint>
#include <optional>
#include <span>

#include "common/Bitmap.h"

namespace kerfa {

struct TTiffPage {
  // pf1bit for bilevel pages (set bits white, whatever the file's
  // PhotometricInterpretation), else pf24bit.
  Bitmap Picture;
  // The alpha plane (codecs/AlphaCompose.h) of a page with an alpha sample
  // and a pixel not opaque, its colours straight; else empty.
  Bitmap Alpha;
  int32_t PageCount = 0;
  // Dots per inch, truncated.
  int32_t XResolution = 0;
  int32_t YResolution = 0;
  // False when the page keeps its pixels in a layout this reader leaves
  // white (tiles; planes other than three 8-bit RGB ones).
  bool LayoutDecoded = true;
  // Where the file ended in the page's strips (SettleRows); nothing when
  // it holds them whole.
  std::optional<int32_t> MissingFromRow;
};

// A TIFF resolution in dots per inch, truncated: ResolutionUnit 3 is
// centimetres, any other unit is taken as inches.
int32_t TiffDpi(double Value, uint32_t Unit);

// Reads page PageIndex (0 is the first) of the TIFF file held in Data.
// Fails with ECodecFailure: a directory or strip table that breaks the
// format, data cut short where it is needed, a variant not decoded
// (BitsPerSample values that differ, an unknown compression or pixel
// layout) or a picture too large.
TTiffPage DecodeTiff(std::span<const uint8_t> Data, int32_t PageIndex);

}  // namespace kerfa
