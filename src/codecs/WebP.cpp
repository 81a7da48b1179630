#include "WebP.h"

#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>

#include <algorithm>
#include <memory>
#include <string>

#include "AlphaCompose.h"
#include "common/PixelBudget.h"

namespace kerfa {
namespace {

[[noreturn]] void Invalid() { throw ECodecFailure(TCodecFailure::cfBadHeader); }

struct TAnimDecoderFree {
  void operator()(WebPAnimDecoder* Decoder) const {
    WebPAnimDecoderDelete(Decoder);
  }
};

Bitmap FirstFrame(std::span<const uint8_t> Data, int32_t Width, int32_t Height,
                  TColor Background) {
  WebPAnimDecoderOptions Options;
  if (!WebPAnimDecoderOptionsInit(&Options)) Invalid();
  Options.color_mode = MODE_RGBA;
  Options.use_threads = 0;
  const WebPData File{Data.data(), Data.size()};
  std::unique_ptr<WebPAnimDecoder, TAnimDecoderFree> Decoder(
      WebPAnimDecoderNew(&File, &Options));
  WebPAnimInfo Info;
  if (!Decoder || !WebPAnimDecoderGetInfo(Decoder.get(), &Info) ||
      Info.canvas_width != uint32_t(Width) ||
      Info.canvas_height != uint32_t(Height))
    Invalid();
  uint8_t* Canvas = nullptr;
  int Timestamp = 0;
  if (!WebPAnimDecoderGetNext(Decoder.get(), &Canvas, &Timestamp)) Invalid();
  const size_t Stride = size_t(Width) * 4;
  return ComposeOver({Canvas, Stride * size_t(Height)}, Width, Height, Stride,
                     Background);
}

}  // namespace

std::optional<TImageHeader> ReadWebPHeader(std::span<const uint8_t> Head) {
  WebPBitstreamFeatures Features;
  if (WebPGetFeatures(Head.data(), Head.size(), &Features) != VP8_STATUS_OK ||
      Features.width <= 0 || Features.height <= 0)
    return std::nullopt;
  return TImageHeader{Features.width, Features.height};
}

Bitmap DecodeWebP(std::span<const uint8_t> Data, TColor Background) {
  WebPBitstreamFeatures Features;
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
  CheckBitmapSize(Width, Height, PixelFormat::pf24bit);
  CheckPixelBudget(Width, Height);
  if (Features.has_animation)
    return FirstFrame(Data, Width, Height, Background);

  const size_t Stride = size_t(Width) * 4;
  std::vector<uint8_t> Rgba(Stride * size_t(Height));
  if (!WebPDecodeRGBAInto(Data.data(), Data.size(), Rgba.data(), Rgba.size(),
                          int(Stride)))
    Invalid();
  return ComposeOver(Rgba, Width, Height, Stride, Background);
}

std::vector<uint8_t> EncodeWebP(const Bitmap& Picture,
                                TWebPCompression Compression, int32_t Quality) {
  const int32_t Width = Picture.Width();
  const int32_t Height = Picture.Height();
  if (Width > WEBP_MAX_DIMENSION || Height > WEBP_MAX_DIMENSION)
    throw ECodecFailure::TooLarge(Width, Height, TSizeLimit::slFormat,
                                  WEBP_MAX_DIMENSION);
  const uint8_t* Rows = Height > 0 ? Picture.ScanLine(0) : nullptr;
  uint8_t* Output = nullptr;
  const size_t Size =
      Compression == TWebPCompression::Lossless
          ? WebPEncodeLosslessBGR(Rows, Width, Height, Picture.RowBytes(),
                                  &Output)
          : WebPEncodeBGR(Rows, Width, Height, Picture.RowBytes(),
                          float(std::clamp(Quality, 0, 100)), &Output);
  if (Size == 0) {
    // The encoder refuses what the format cannot hold, such as a picture
    // without pixels.
    WebPFree(Output);
    throw ECodecFailure(TCodecFailure::cfUnsupported);
  }
  std::vector<uint8_t> File(Output, Output + Size);
  WebPFree(Output);
  return File;
}

}  // namespace kerfa
