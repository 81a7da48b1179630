#pragma once
// JPEG/JFIF through the IJG library (libjpeg-turbo): decoding into a 24-bit
// bitmap and baseline encoding of one.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "codecs/ImageFormat.h"
#include "common/Bitmap.h"
#include "common/PixelBudget.h"

namespace kerfa {

struct TJpegImage {
  Bitmap Picture;                    // 24 bits per pixel
  int32_t HorizontalResolution = 0;  // dots per inch
  int32_t VerticalResolution = 0;
  // Where the data ran out, as TDecodedImage::MissingFromRow tells it.
  std::optional<int32_t> MissingFromRow;
};

// Decodes a JPEG file. Any error the library reports raises ECodecFailure
// carrying the library's message code; a file that ends early decodes as far
// as its data goes.
// Where a reader tells which bytes of its data, From to To, it is done
// with for now (TFileBytes::Release).
using TReleaseInput = std::function<void(size_t From, size_t To)>;

// Release, when given, hears of the bytes read as the rows come out.
TJpegImage DecodeJpeg(std::span<const uint8_t> Data,
                      const TReleaseInput& Release = {});

// The width and height of a JPEG file's frame header, read through the
// library as far as that header and no further; nothing for a file the
// library cannot read that far.
std::optional<TImageHeader> ReadJpegHeader(FileReader& File);

// A JPEG file read one row after another from the top, for a caller that
// keeps only some rows at a time. The constructor does all that DecodeJpeg
// does before its first row and fails as it does; the rows that follow are
// DecodeJpeg's rows, byte for byte.
class TJpegRowReader {
 public:
  // Data is the whole file and must outlive the reader.
  // Held: whether the rows are gathered into one picture, which the pixel
  // budget then bounds, or written out band by band.
  // Release, when given, hears of the bytes the reader is done with, in
  // pieces of a few MiB, as it goes through them.
  explicit TJpegRowReader(std::span<const uint8_t> Data,
                          TPictureHeld Held = TPictureHeld::phWhole,
                          TReleaseInput Release = {});
  ~TJpegRowReader();
  TJpegRowReader(const TJpegRowReader&) = delete;
  TJpegRowReader& operator=(const TJpegRowReader&) = delete;

  int32_t Width() const;
  int32_t Height() const;
  int32_t HorizontalResolution() const { return FHorizontalResolution; }
  int32_t VerticalResolution() const { return FVerticalResolution; }
  // True when no error can follow the construction: the file's scans were
  // all read while starting (a progressive file), or its one scan is
  // followed by the end-of-image marker or by the end of the data. Only
  // then do rows read after some work is done stand for the whole file.
  bool Settled() const { return FSettled; }
  // The next Count rows, 3 x Width bytes each, blue, green, red.
  void ReadRows(uint8_t* const* Rows, int32_t Count);
  // Nothing while the data has lasted; once it has run out, the first row
  // it did not reach (the library fills the rest in grey), or Height for a
  // file of several scans, whose rows were all made from the scans it had.
  std::optional<int32_t> MissingFromRow() const;
  // The rows of one row of coding units: the library makes rows that many
  // at a time.
  int32_t RowsPerUnitRow() const;

 private:
  struct TContext;
  std::unique_ptr<TContext> FContext;
  // How many of the data's first bytes the library has read: it does not
  // look back at them.
  size_t BytesUsed() const;
  // Releases what the library has read, a few MiB at a time.
  void ReleaseUsed();

  std::span<const uint8_t> FData;
  TReleaseInput FRelease;
  size_t FReleased = 0;  // bytes before it were released
  int32_t FHorizontalResolution = 0;
  int32_t FVerticalResolution = 0;
  bool FSettled = false;
};

// Picture (24 bits per pixel) as a baseline JFIF file with the resolution in
// dots per inch and the quality (below 1 counts as 1, above 100 as 100).
std::vector<uint8_t> EncodeJpeg(const Bitmap& Picture,
                                int32_t HorizontalResolution,
                                int32_t VerticalResolution, int32_t Quality);

}  // namespace kerfa
