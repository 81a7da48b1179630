#pragma once
// How a codec fails. Every decoder and encoder reports a failure as one of a
// few reasons and nothing else; the load and save dispatch turns the format
// and the reason into the message the user sees.
#include <cstdint>
#include <string>

#include "Bitmap.h"
#include "Exceptions.h"

namespace kerfa {

enum class TCodecFailure {
  cfTruncated,    // the data ends before the picture it describes
  cfBadHeader,    // the data breaks its format: a signature, header field,
                  // marker or code that cannot be
  cfUnsupported,  // a sound file of a variant this codec does not handle
  cfTooLarge,     // a picture beyond a size limit (TSizeLimit)
};

// The limit a picture that is too large exceeds.
enum class TSizeLimit {
  slBitmap,       // what a bitmap can be at all (Bitmap::TooLarge)
  slPixelBudget,  // the pixel budget KERFA_MAX_PIXELS sets, in pixels
  slMemory,       // half of the memory (common/PixelBudget.h), in bytes
  slFormat,       // the format's own limit, in pixels a side
};

// The invalid-graphic error of a codec, carrying its reason. Its text is a
// plain description for callers that do not go through the dispatch.
class ECodecFailure : public EInvalidGraphic {
 public:
  // Code: the library's own error code where a library reports the failure
  // (the IJG library's message code, libspng's error number); 0 otherwise.
  explicit ECodecFailure(TCodecFailure Reason, int32_t Code = 0);
  // Detail: a library's own words for why it refused the data, appended
  // to the description.
  ECodecFailure(TCodecFailure Reason, std::string Detail);
  // A picture of Width x Height pixels beyond Limit; LimitValue is the
  // budget in pixels or the format's limit in pixels a side.
  static ECodecFailure TooLarge(int64_t Width, int64_t Height, TSizeLimit Limit,
                                int64_t LimitValue = 0, int32_t Code = 0);

  TCodecFailure Reason() const { return FReason; }
  int32_t Code() const { return FCode; }
  int64_t Width() const { return FWidth; }
  int64_t Height() const { return FHeight; }
  TSizeLimit Limit() const { return FLimit; }
  int64_t LimitValue() const { return FLimitValue; }
  const std::string& Detail() const { return FDetail; }

 private:
  ECodecFailure(TCodecFailure Reason, int32_t Code, int64_t Width,
                int64_t Height, TSizeLimit Limit, int64_t LimitValue);

  TCodecFailure FReason;
  int32_t FCode = 0;
  int64_t FWidth = 0;
  int64_t FHeight = 0;
  TSizeLimit FLimit = TSizeLimit::slBitmap;
  int64_t FLimitValue = 0;
  std::string FDetail;
};

// The description ECodecFailure carries: for a picture over the pixel
// budget "image too large: W x H pixels, over the limit of N pixels
// (KERFA_MAX_PIXELS)", over half of the memory "image too large: W x H
// pixels, over half of this machine's memory (N MiB; KERFA_MAX_PIXELS sets
// another limit)", over a format's limit "image too large: W x H pixels,
// over the format's limit of N pixels a side", beyond a bitmap "image too
// large: W x H pixels, over the bitmap's limit of 65535 pixels a side and
// 1 GiB".
std::string CodecFailureText(TCodecFailure Reason, int64_t Width,
                             int64_t Height, TSizeLimit Limit,
                             int64_t LimitValue);

// Throws the failure of a picture that no bitmap can hold.
void CheckBitmapSize(int64_t Width, int64_t Height, PixelFormat Format);

}  // namespace kerfa
