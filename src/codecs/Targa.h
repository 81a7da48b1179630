#pragma once
// Truevision TGA: reads colour-mapped, true-colour and grey images, raw or
// run-length encoded (image types 1, 2, 3, 9, 10, 11); writes 24-bit true
// colour, raw (type 2) or run-length encoded (type 10).
#include <array>
#include <cstdint>
#include <span>
#include <vector>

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
  // type gives no bytes.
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

  // 32 bits per pixel: blue, green, red and a fourth byte nobody uses.
  kerfa::Bitmap Bitmap;
};

// The picture of a TGA file, 24 bits (TTargaImage::LoadTgaData).
Bitmap DecodeTga(std::span<const uint8_t> Data);
// A run-length encoded true-colour file (image type 10) of Picture.
std::vector<uint8_t> EncodeTga(const Bitmap& Picture);

}  // namespace kerfa
