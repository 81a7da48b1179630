#pragma once
// ZSoft PCX: reads 1-, 4- and 8-bit single-plane and 24-bit three-plane
// images, raw or run-length encoded; writes 24-bit three-plane images, or
// 1-bit images when the picture has exactly two colours.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/Bitmap.h"
#include "common/ByteStream.h"

namespace kerfa {

// The resolution a reader reports for a file whose resolution fields are 0
// when no display can be asked.
constexpr int32_t kPcxFallbackResolution = 96;

struct TPcxImage {
  Bitmap Picture;  // 24-bit
  int32_t HorizontalResolution = 0;
  int32_t VerticalResolution = 0;
};

// Every failure, a file that cannot be opened included, is
// EInvalidGraphic("unrecognized PCX"). When either resolution field is 0,
// both resolutions become FallbackResolution (the display's).
TPcxImage ReadPcx(const std::string& FileName,
                  int32_t FallbackResolution = kPcxFallbackResolution);
TPcxImage ReadPcxData(std::span<const uint8_t> Data,
                      int32_t FallbackResolution = kPcxFallbackResolution);

// Appends a PCX image of the 24-bit Source to Stream; the resolutions are
// stored as 16-bit values.
void WritePcx(ByteWriter& Stream, const Bitmap& Source,
              int32_t HorizontalResolution, int32_t VerticalResolution);
// Creates (or truncates) the file and writes the image into it.
void SavePcxFile(const std::string& FileName, const Bitmap& Source,
                 int32_t HorizontalResolution, int32_t VerticalResolution);

}  // namespace kerfa
