#pragma once
// Truevision TGA: reads colour-mapped, true-colour and grey images, raw or
// run-length encoded (image types 1, 2, 3, 9, 10, 11), with the alpha of
// 32-bit and 16-bit pixels whose descriptor gives attribute bits; writes
// 24-bit true colour, or 32-bit with alpha, raw (type 2) or run-length
// encoded (type 10).
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "codecs/DecodedRows.h"
#include "common/Bitmap.h"

namespace kerfa {

class TTargaImage {
 public:
  struct TColorMapEntry {
    uint8_t Red = 0, Green = 0, Blue = 0, Alpha = 0;
  };
  static constexpr int kColorMapCapacity = 1000;

  TTargaImage();

  // Replaces the header fields, the colour map, Width, Height and Bitmap
  // with the file's contents. ECodecFailure when the file has no complete
  // header (cfTruncated) or asks for a picture too large. A short file
  // leaves the rows it does not hold white.
  void LoadTgaData(std::span<const uint8_t> Data);

  // The file of Bitmap as ImageType says: 10 run-length, 2 raw; any other
  // type gives no bytes. PixelDepth 32 writes the fourth bytes as alpha,
  // any other 24-bit pixels.
  std::vector<uint8_t> SaveTgaData() const;

  // Bitmap sized to Source and filled with its pixels (Source is 24-bit).
  void AssignFromBitmap(const kerfa::Bitmap& Source);
  // Width x Height pixels of Bitmap as a 24-bit bitmap.
  kerfa::Bitmap ToBitmap() const;

  int32_t Width = 0;
  int32_t Height = 0;

  uint8_t IdLength = 0;
  uint8_t ColorMapType = 0;
  uint8_t ImageType = 0;
  int16_t ColorMapFirst = 0;
  uint16_t ColorMapLength = 0;
  uint8_t ColorMapEntrySize = 0;
  int16_t XOrigin = 0;
  int16_t YOrigin = 0;
  uint16_t ImageWidth = 0;
  uint16_t ImageHeight = 0;
  uint8_t PixelDepth = 0;
  uint8_t AttributeBits = 0;
  bool TopOrigin = false;
  bool RightOrigin = false;

  std::array<TColorMapEntry, kColorMapCapacity> ColorMap{};

  // 32 bits per pixel: blue, green, red and the pixel's alpha where the
  // file has one (the descriptor's attribute bits), else 255. A 32-bit
  // file (PixelDepth 32) is written with that alpha, 8 attribute bits.
  kerfa::Bitmap Bitmap;
};

// The picture of a TGA file, 24 bits (TTargaImage::LoadTgaData). Alpha,
// when given, receives its alpha plane (AlphaCompose.h) where the file's
// pixels carry alpha and some pixel is not opaque; else it is emptied. The
// picture's colours are the file's, whatever their alpha.
// MissingFromRow, when given, receives where the data ran out
// (SettleRows: rows counted from the bottom in a file stored bottom row
// first, as TgaRowOrder tells).
Bitmap DecodeTga(std::span<const uint8_t> Data, Bitmap* Alpha = nullptr,
                 std::optional<int32_t>* MissingFromRow = nullptr);

// The order the rows of a TGA file's data come in.
TRowOrder TgaRowOrder(std::span<const uint8_t> Data);
// A run-length encoded true-colour file (image type 10) of Picture: 24
// bits, or 32 bits with 8 bits of alpha from the alpha plane Alpha when one
// is given.
std::vector<uint8_t> EncodeTga(const Bitmap& Picture,
                               const Bitmap* Alpha = nullptr);

}  // namespace kerfa
