#pragma once
// JPEG/JFIF through the IJG library (libjpeg-turbo): decoding into a 24-bit
// bitmap and baseline encoding of one.
#include <cstdint>

#include "common/Bitmap.h"
#include "common/ByteStream.h"

namespace kerfa {

struct TJpegImage {
  Bitmap Picture;                    // 24 bits per pixel
  int32_t HorizontalResolution = 0;  // dots per inch
  int32_t VerticalResolution = 0;
};

// Decodes the JPEG file held from the stream's position to its end (the
// stream is read to its end). Any error the
// library reports raises EInvalidGraphic("unrecognized JPeg - JPEG error #N")
// with the library's message code N; a file that ends early decodes as far
// as its data goes.
TJpegImage DecodeJpeg(ByteReader& Stream);

// Appends Picture (24 bits per pixel) to the stream as a baseline JFIF file
// with the resolution in dots per inch and the quality (below 1 counts as 1,
// above 100 as 100).
void EncodeJpeg(ByteWriter& Stream, const Bitmap& Picture,
                int32_t HorizontalResolution, int32_t VerticalResolution,
                int32_t Quality);

}  // namespace kerfa
