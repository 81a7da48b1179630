#pragma once
// WebP (RFC 9649) through libwebp: lossy and lossless files, with or without
// alpha, and the first frame of an animation read into a 24-bit bitmap;
// 24-bit pictures written lossless or lossy.
#include <cstdint>
#include <span>
#include <vector>

#include "common/Bitmap.h"

namespace kerfa {

inline constexpr const char* kWebPError = "unrecognized WebP";

// Decodes a WebP file; of an animation, its first frame as shown on the
// canvas. Alpha is composed over Background. Any fault of the file raises
// EInvalidGraphic(kWebPError); a picture over the pixel budget raises
// EImageTooLarge.
Bitmap DecodeWebP(std::span<const uint8_t> Data, TColor Background);

enum class TWebPCompression { Lossless, Lossy };

// A WebP file of the 24-bit Picture; Quality (0 to 100) serves lossy
// coding only. Pictures wider or taller than 16383 pixels, the format's
// limit, raise EInvalidGraphic.
std::vector<uint8_t> EncodeWebP(const Bitmap& Picture,
                                TWebPCompression Compression, int32_t Quality);

}  // namespace kerfa
