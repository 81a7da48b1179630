#pragma once
// ZSoft PCX: reads 1-, 4- and 8-bit single-plane and 24-bit three-plane
// images, raw or run-length encoded, and refuses every other layout (EGA's
// four planes of 1 bit, CGA's one plane of 2 bits); writes 24-bit
// three-plane images, or 1-bit images when the picture has exactly two
// colours.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/Bitmap.h"

namespace kerfa {

// The resolution a reader reports for a file whose resolution fields are 0
// when no display can be asked.
constexpr int32_t kPcxFallbackResolution = 96;

struct TPcxImage {
  Bitmap Picture;  // 24-bit
  int32_t HorizontalResolution = 0;
  int32_t VerticalResolution = 0;
  // The first row the data did not reach (SettleRows); nothing for a whole
  // file.
  std::optional<int32_t> MissingFromRow;
};

// Decodes a PCX file; failures are ECodecFailure. When either resolution
// field is 0, both resolutions become FallbackResolution (the display's).
// A 1-bit picture shows in the header palette's entries 0 and 1, or in
// black and white (set bits white) where both are black or where they are
// the EGA default palette's black and dark blue.
TPcxImage DecodePcx(std::span<const uint8_t> Data,
                    int32_t FallbackResolution = kPcxFallbackResolution);

// A PCX file of Source (converted to 24 bits first); the resolutions are
// stored as 16-bit values.
std::vector<uint8_t> EncodePcx(const Bitmap& Source,
                               int32_t HorizontalResolution,
                               int32_t VerticalResolution);

}  // namespace kerfa
