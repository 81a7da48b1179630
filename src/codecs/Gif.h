#pragma once
// GIF reading (GIF87a and GIF89a, one image by its position among the
// file's images) and writing (GIF89a, one image, 256-entry global table,
// colours reduced by the octree quantizer).
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/Bitmap.h"
#include "common/Color.h"

namespace kerfa {

// The logical screen descriptor.
struct TGifScreen {
  uint16_t Width = 0;
  uint16_t Height = 0;
  // The global table's entry at the background index; black when the file
  // has no global table or the index lies outside it.
  TBGR Background;
  uint8_t Aspect = 0;
};

// The image descriptor and graphic control extension of the requested image.
struct TGifGraphicControl {
  uint16_t Left = 0;
  uint16_t Top = 0;
  uint16_t Width = 0;
  uint16_t Height = 0;
  uint16_t Delay = 0;  // hundredths of a second
  bool Transparent = false;
  // The entry at the transparent index of the image's own table (local, else
  // global); black when that index lies outside the table.
  TBGR TransparentColor;
  bool Interlaced = false;
};

struct TGifReadResult {
  // The requested image at its own size, 24 bits; empty when the file holds
  // fewer images. Pixels of the transparent colour show that colour.
  std::optional<Bitmap> Image;
  // The image's alpha plane (AlphaCompose.h) when it has a transparent
  // colour and some pixel of it: alpha 0 there, 255 elsewhere; else empty.
  Bitmap Alpha;
  // Where the requested image's data ran out before its pixels did: the
  // first row it did not supply whole, or its height for an interlaced
  // image (TDecodedImage::MissingFromRow); nothing when it supplied all.
  std::optional<int32_t> MissingFromRow;
  // Image descriptors met in the whole file.
  int32_t ImageCount = 0;
  TGifScreen Screen;
  TGifGraphicControl Control;
};

// Reads image ImageIndex (0-based). Failures are ECodecFailure: no GIF
// signature, a sub-block or table cut short, a code or colour index the
// image cannot have, a picture too large.
TGifReadResult DecodeGif(std::span<const uint8_t> Data, int32_t ImageIndex);

struct TGifWriteOptions {
  // Honoured only by the LZW encoder.
  bool Interlaced = false;
  uint16_t Delay = 0;  // hundredths of a second
  bool Transparent = false;
  // Global table entry 0, the background and transparent colour.
  TBGR Background;
  int32_t Left = 0;  // stored as 16 bits in the image descriptor
  int32_t Top = 0;
  // False: a run-length scheme that only emits codes any GIF LZW decoder
  // accepts; true: a conventional LZW compressor.
  bool UseLZW = false;
  // The picture's alpha plane (AlphaCompose.h), or null: its pixels of alpha
  // 0 are written as entry 0, made transparent whatever Transparent says;
  // every other pixel as Source has it.
  const Bitmap* Alpha = nullptr;
};

// A GIF89a file of Source (24 bits) with at most 255 quantized colours at
// table entries 1..255; entry 0 is transparent when Transparent is set or
// the alpha plane hides a pixel.
std::vector<uint8_t> EncodeGif(const Bitmap& Source,
                               const TGifWriteOptions& Options);

}  // namespace kerfa
