#pragma once
// WebP (RFC 9649) through libwebp: lossy and lossless files, with or without
// alpha, and the first frame of an animation read into a 24-bit bitmap;
// 24-bit pictures written lossless or lossy.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "codecs/ImageFormat.h"
#include "common/Bitmap.h"

namespace kerfa {

// The picture's size from the first bytes of a WebP file (its RIFF header
// and first chunk); nothing when they do not tell it.
std::optional<TImageHeader> ReadWebPHeader(std::span<const uint8_t> Head);

// Decodes a WebP file; of an animation, its first frame as shown on the
// canvas. Transparent pixels are composed over Background; Alpha, when
// given, receives the picture's alpha plane (AlphaCompose.h), empty for an
// opaque picture. A still picture cut short gives the rows it holds
// (SettleRows), and where they end in MissingFromRow when that is given.
// Failures are ECodecFailure.
Bitmap DecodeWebP(std::span<const uint8_t> Data, TColor Background,
                  Bitmap* Alpha = nullptr,
                  std::optional<int32_t>* MissingFromRow = nullptr);

enum class TWebPCompression { Lossless, Lossy };

// A WebP file of the 24-bit Picture, or of its alpha plane Alpha when one
// is given: lossless then keeps every pixel of the plane exactly, the
// colours under transparent pixels too; lossy keeps the alpha channel
// exactly. Quality (0 to 100) serves lossy coding only. Pictures wider or
// taller than 16383 pixels, the format's limit, fail as too large
// (TSizeLimit::slFormat); a picture the encoder refuses otherwise as
// cfUnsupported.
std::vector<uint8_t> EncodeWebP(const Bitmap& Picture,
                                TWebPCompression Compression, int32_t Quality,
                                const Bitmap* Alpha = nullptr);

}  // namespace kerfa
