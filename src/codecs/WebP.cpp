/*
 * Decoding reads the bitstream features, checks the size and the pixel budget, and then takes one
 * of two paths. An animation goes through the animation decoder and keeps only its first canvas. A
 * still picture goes through the incremental decoder into an RGBA buffer, so a file cut short
 * still yields the rows it holds. Both paths compose the RGBA rows over Background and can split
 * off the alpha plane. Encoding hands BGR rows to libwebp's one-call encoders, or builds a
 * WebPPicture from the alpha plane whose writer appends to a vector.
 */
#include "WebP.h"

#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "AlphaCompose.h"
#include "DecodedRows.h"
#include "common/PixelBudget.h"

namespace kerfa {
namespace {

// Every malformed-file failure becomes cfBadHeader here; being noreturn, it can end switch
// defaults and failed checks without a return value.
[[noreturn]] void Invalid() { throw ECodecFailure(TCodecFailure::cfBadHeader); }

// These deleters let unique_ptr free the decoders on every exit, including the throws from
// Invalid.
struct TIDecoderFree {
  void operator()(WebPIDecoder* Decoder) const { WebPIDelete(Decoder); }
};

struct TAnimDecoderFree {
  void operator()(WebPAnimDecoder* Decoder) const {
    WebPAnimDecoderDelete(Decoder);
  }
};

// The picture of RGBA rows, composed over Background, its alpha plane in
// Alpha when the caller wants it.
Bitmap FromRgba(std::span<const uint8_t> Rgba, int32_t Width, int32_t Height,
                TColor Background, Bitmap* Alpha) {
  // RGBA rows are packed at 4 bytes per pixel with no padding; a width of 10 gives 40 bytes.
  const size_t Stride = size_t(Width) * 4;
  if (Alpha) *Alpha = AlphaPlaneOf(Rgba, Width, Height, Stride);
  return ComposeOver(Rgba, Width, Height, Stride, Background);
}

Bitmap FirstFrame(std::span<const uint8_t> Data, int32_t Width, int32_t Height,
                  TColor Background, Bitmap* Alpha) {
  WebPAnimDecoderOptions Options;
  if (!WebPAnimDecoderOptionsInit(&Options)) Invalid();
  // RGBA output gives the canvas the same packed layout that FromRgba reads.
  Options.color_mode = MODE_RGBA;
  Options.use_threads = 0;
  const WebPData File{Data.data(), Data.size()};
  std::unique_ptr<WebPAnimDecoder, TAnimDecoderFree> Decoder(
      WebPAnimDecoderNew(&File, &Options));
  WebPAnimInfo Info;
  // The span below is sized from Width and Height, so a canvas of any other size is treated as a
  // bad file.
  if (!Decoder || !WebPAnimDecoderGetInfo(Decoder.get(), &Info) ||
      Info.canvas_width != uint32_t(Width) ||
      Info.canvas_height != uint32_t(Height))
    Invalid();
  uint8_t* Canvas = nullptr;
  int Timestamp = 0;
  // Only the first frame is taken. Canvas belongs to the decoder and stays valid only until
  // Decoder is deleted on return, so FromRgba consumes it before then.
  if (!WebPAnimDecoderGetNext(Decoder.get(), &Canvas, &Timestamp)) Invalid();
  return FromRgba({Canvas, size_t(Width) * 4 * size_t(Height)}, Width, Height,
                  Background, Alpha);
}

}  // namespace

// A probe of a few bytes gives nullopt instead of throwing; a zero or negative size counts as
// unknown.
std::optional<TImageHeader> ReadWebPHeader(std::span<const uint8_t> Head) {
  WebPBitstreamFeatures Features;
  if (WebPGetFeatures(Head.data(), Head.size(), &Features) != VP8_STATUS_OK ||
      Features.width <= 0 || Features.height <= 0)
    return std::nullopt;
  return TImageHeader{Features.width, Features.height};
}

Bitmap DecodeWebP(std::span<const uint8_t> Data, TColor Background,
                  Bitmap* Alpha, std::optional<int32_t>* MissingFromRow) {
  WebPBitstreamFeatures Features;
  // Too little data maps to cfTruncated, an unsupported feature to cfUnsupported, and every other
  // status to cfBadHeader.
  switch (WebPGetFeatures(Data.data(), Data.size(), &Features)) {
    case VP8_STATUS_OK:
      break;
    case VP8_STATUS_NOT_ENOUGH_DATA:
      throw ECodecFailure(TCodecFailure::cfTruncated);
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      throw ECodecFailure(TCodecFailure::cfUnsupported);
    default:
      Invalid();
  }
  const int32_t Width = Features.width;
  const int32_t Height = Features.height;
  if (Width <= 0 || Height <= 0) Invalid();
  // Both limits are checked before any buffer is allocated; the alpha plane counts toward the
  // budget only when the file has alpha.
  CheckBitmapSize(Width, Height, PixelFormat::pf24bit);
  CheckPixelBudget(Width, Height, Features.has_alpha ? TAlphaPlane::apKept
                                                    : TAlphaPlane::apNone);
  if (Features.has_animation)
    return FirstFrame(Data, Width, Height, Background, Alpha);

  // The incremental decoder tells how many rows a file cut short holds;
  // the pages of the rows are committed as it writes them.
  const size_t Stride = size_t(Width) * 4;
  // For 100 by 50 pixels this is 400 * 50 = 20000 bytes.
  const size_t Size = Stride * size_t(Height);
  const std::unique_ptr<uint8_t[]> Rgba(new uint8_t[Size]);
  const std::unique_ptr<WebPIDecoder, TIDecoderFree> Decoder(
      WebPINewRGB(MODE_RGBA, Rgba.get(), Size, int(Stride)));
  // A decoder that cannot be made is reported as out of memory.
  if (!Decoder) throw std::bad_alloc();
  // Reached starts at Height, so a complete decode covers every row. SUSPENDED means the data ran
  // out; the decoder then tells the last row written, and 0 is used when it cannot.
  int Reached = Height;
  switch (WebPIUpdate(Decoder.get(), Data.data(), Data.size())) {
    case VP8_STATUS_OK:
      break;
    case VP8_STATUS_SUSPENDED:
      if (!WebPIDecGetRGB(Decoder.get(), &Reached, nullptr, nullptr, nullptr))
        Reached = 0;
      break;
    default:
      Invalid();
  }
  const std::span<const uint8_t> Decoded(Rgba.get(), size_t(Reached) * Stride);
  Bitmap Picture = Bitmap::Untouched(Width, Height);
  // Only the decoded rows are composed; the rows below stay untouched for SettleRows to handle.
  for (int32_t Y = 0; Y < Reached; ++Y)
    ComposeRowOver(Decoded.data() + size_t(Y) * Stride, Width, Background,
                   Picture.ScanLine(Y));
  Bitmap Plane;
  if (Alpha) Plane = AlphaPlaneOf(Decoded, Width, Height, Stride, Reached);
  // SettleRows decides from Reached where the picture is missing, and that answer is passed to the
  // caller.
  const std::optional<int32_t> Missing =
      SettleRows(Picture, &Plane, Reached, TRowOrder::roTopFirst);
  if (Alpha) *Alpha = std::move(Plane);
  if (MissingFromRow) *MissingFromRow = Missing;
  return Picture;
}

namespace {

// libwebp's picture, its buffers freed with it.
struct TOwnedPicture {
  WebPPicture Picture{};
  TOwnedPicture() {
    // A failed init is reported as out of memory. Copying is deleted so that WebPPictureFree runs
    // exactly once.
    if (!WebPPictureInit(&Picture)) throw std::bad_alloc();
  }
  ~TOwnedPicture() { WebPPictureFree(&Picture); }
  TOwnedPicture(const TOwnedPicture&) = delete;
  TOwnedPicture& operator=(const TOwnedPicture&) = delete;
};

int WriteToMemory(const uint8_t* Data, size_t Size, const WebPPicture* P) {
  // custom_ptr is the vector that EncodeWithAlpha sets; returning 1 tells libwebp the write
  // succeeded.
  auto& Out = *static_cast<std::vector<uint8_t>*>(P->custom_ptr);
  Out.insert(Out.end(), Data, Data + Size);
  return 1;
}

// A file of the alpha plane Alpha: lossless keeping every pixel exactly,
// the colours under transparent pixels too (libwebp's "exact"); lossy with
// the alpha channel coded without loss and the colours at Quality.
std::vector<uint8_t> EncodeWithAlpha(const Bitmap& Alpha,
                                     TWebPCompression Compression,
                                     int32_t Quality) {
  WebPConfig Config;
  // Lossless passes a fixed 75 to the preset; lossy quality is clamped first, so 130 becomes 100.
  const float Factor = Compression == TWebPCompression::Lossless
                           ? 75.0f
                           : float(std::clamp(Quality, 0, 100));
  if (!WebPConfigPreset(&Config, WEBP_PRESET_DEFAULT, Factor))
    throw std::bad_alloc();
  if (Compression == TWebPCompression::Lossless) {
    Config.lossless = 1;
    Config.exact = 1;
  } else {
    Config.alpha_compression = 1;
    Config.alpha_quality = 100;
  }
  TOwnedPicture Owned;
  WebPPicture& Picture = Owned.Picture;
  // Lossless encoding stores the picture as ARGB, lossy as YUV.
  Picture.use_argb = Config.lossless;
  Picture.width = Alpha.Width();
  Picture.height = Alpha.Height();
  std::vector<uint8_t> File;
  Picture.writer = WriteToMemory;
  Picture.custom_ptr = &File;
  // With no rows the import or the encode fails, and that is reported as cfUnsupported.
  const uint8_t* Rows = Alpha.Height() > 0 ? Alpha.ScanLine(0) : nullptr;
  // The encoder refuses what the format cannot hold, such as a picture
  // without pixels.
  if (!WebPPictureImportBGRA(&Picture, Rows, Alpha.RowBytes()) ||
      !WebPEncode(&Config, &Picture))
    throw ECodecFailure(TCodecFailure::cfUnsupported);
  return File;
}

}  // namespace

std::vector<uint8_t> EncodeWebP(const Bitmap& Picture,
                                TWebPCompression Compression, int32_t Quality,
                                const Bitmap* Alpha) {
  const int32_t Width = Picture.Width();
  const int32_t Height = Picture.Height();
  // The format limit is checked first, for the alpha path too.
  if (Width > WEBP_MAX_DIMENSION || Height > WEBP_MAX_DIMENSION)
    throw ECodecFailure::TooLarge(Width, Height, TSizeLimit::slFormat,
                                  WEBP_MAX_DIMENSION);
  // When Alpha is given, only its size and rows are encoded, not Picture's pixels.
  if (Alpha) return EncodeWithAlpha(*Alpha, Compression, Quality);
  const uint8_t* Rows = Height > 0 ? Picture.ScanLine(0) : nullptr;
  uint8_t* Output = nullptr;
  const size_t Size =
      Compression == TWebPCompression::Lossless
          ? WebPEncodeLosslessBGR(Rows, Width, Height, Picture.RowBytes(),
                                  &Output)
          : WebPEncodeBGR(Rows, Width, Height, Picture.RowBytes(),
                          float(std::clamp(Quality, 0, 100)), &Output);
  // The encoder returns size 0 when it refuses the picture; Output is freed before the throw.
  if (Size == 0) {
    // The encoder refuses what the format cannot hold, such as a picture
    // without pixels.
    WebPFree(Output);
    throw ECodecFailure(TCodecFailure::cfUnsupported);
  }
  // The bytes are copied into a vector so that libwebp's buffer can be released with WebPFree.
  std::vector<uint8_t> File(Output, Output + Size);
  WebPFree(Output);
  return File;
}

}  // namespace kerfa
