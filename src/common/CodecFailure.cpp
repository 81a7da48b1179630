/*
 * Builds the message of each codec failure and the exceptions that carry it. CodecFailureText
 * turns a reason into text; for a too-large picture it adds the size and the limit that was
 * broken. The ECodecFailure constructors pass that text to EInvalidGraphic and keep the fields.
 * CheckBitmapSize is the check each new bitmap size goes through.
 */
#include "CodecFailure.h"

#include <utility>

#include "PixelBudget.h"

namespace kerfa {

std::string CodecFailureText(TCodecFailure Reason, int64_t Width,
                             int64_t Height, TSizeLimit Limit,
                             int64_t LimitValue) {
  // The three other reasons ignore the size arguments.
  switch (Reason) {
    case TCodecFailure::cfTruncated:
      return "image data cut short";
    case TCodecFailure::cfBadHeader:
      return "image data not valid";
    case TCodecFailure::cfUnsupported:
      return "image variant not supported";
    case TCodecFailure::cfTooLarge:
      break;
  }
  const std::string Size = "image too large: " + std::to_string(Width) + " x " +
                           std::to_string(Height) + " pixels, ";
  switch (Limit) {
    case TSizeLimit::slPixelBudget:
      return Size + "over the limit of " + std::to_string(LimitValue) +
             " pixels (" + kMaxPixelsVariable + ")";
    case TSizeLimit::slMemory:
      // LimitValue is in bytes here and shown in MiB: 8 GiB gives 8192.
      return Size + "over half of this machine's memory (" +
             std::to_string(LimitValue >> 20) + " MiB; " + kMaxPixelsVariable +
             " sets another limit)";
    case TSizeLimit::slFormat:
      return Size + "over the format's limit of " + std::to_string(LimitValue) +
             " pixels a side";
    case TSizeLimit::slBitmap:
      break;
  }
  // slBitmap and any limit not listed name the bitmap's own limits, where kMaxBytes >> 30 gives 1.
  // A 70000 x 10 picture reads: image too large: 70000 x 10 pixels, over the bitmap's limit of
  // 65535 pixels a side and 1 GiB.
  return Size + "over the bitmap's limit of " +
         std::to_string(Bitmap::kMaxDimension) + " pixels a side and " +
         std::to_string(Bitmap::kMaxBytes >> 30) + " GiB";
}

ECodecFailure::ECodecFailure(TCodecFailure Reason, int32_t Code)
    : ECodecFailure(Reason, Code, 0, 0, TSizeLimit::slBitmap, 0) {}

ECodecFailure::ECodecFailure(TCodecFailure Reason, int32_t Code, int64_t Width,
                             int64_t Height, TSizeLimit Limit,
                             int64_t LimitValue)
    : EInvalidGraphic(
          CodecFailureText(Reason, Width, Height, Limit, LimitValue)),
      FReason(Reason),
      FCode(Code),
      FWidth(Width),
      FHeight(Height),
      FLimit(Limit),
      FLimitValue(LimitValue) {}

ECodecFailure::ECodecFailure(TCodecFailure Reason, std::string Detail)
    : EInvalidGraphic(CodecFailureText(Reason, 0, 0, TSizeLimit::slBitmap, 0) +
                      ": " + Detail),
      FReason(Reason),
      FDetail(std::move(Detail)) {}

ECodecFailure ECodecFailure::TooLarge(int64_t Width, int64_t Height,
                                      TSizeLimit Limit, int64_t LimitValue,
                                      int32_t Code) {
  return ECodecFailure(TCodecFailure::cfTooLarge, Code, Width, Height, Limit,
                       LimitValue);
}

void CheckBitmapSize(int64_t Width, int64_t Height, PixelFormat Format) {
  // Throws rather than returns, so SetDimensions stops here before it changes any field.
  if (Bitmap::TooLarge(Width, Height, Format))
    throw ECodecFailure::TooLarge(Width, Height, TSizeLimit::slBitmap);
}

}  // namespace kerfa
