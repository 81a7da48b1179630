#pragma once
// Windows and OS/2 bitmap files (BMP): reading every common variant and
// writing uncompressed 1-bit and 24-bit files.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/Bitmap.h"
#include "common/ByteStream.h"

namespace kerfa {

struct TBmpImage {
  Bitmap Picture;
  // The alpha plane (AlphaCompose.h) where some pixel is not opaque.
  Bitmap Alpha;
  // Where the data ran out, as TDecodedImage::MissingFromRow tells it.
  std::optional<int32_t> MissingFromRow;
};

// Decodes a BMP file, or the first picture of an OS/2 bitmap array ("BA").
// Headers: OS/2 1.x (12 bytes), OS/2 2.x (16 to 64
// bytes), Windows 3.x (40, with the 52- and 56-byte extensions), 4.x (108)
// and 5.x (124). 1, 2, 4, 8, 16, 24, 32 and 64 bits per pixel;
// uncompressed, RLE8, RLE4, BITFIELDS and ALPHABITFIELDS, OS/2's RLE24 and
// Huffman 1D, and a JPEG or PNG file in place of the pixels; bottom-up and
// top-down. A 1-bit file becomes a pf1bit bitmap carrying the file's two
// colours as its table (missing entries black); every other depth a pf24bit
// bitmap of the colours as stored, whatever their alpha. Alpha is read from
// a file with bit fields and an alpha mask (a 40-byte header's
// ALPHABITFIELDS, a header of 56 bytes or more), a 64-bit file or an
// embedded PNG; a file whose alpha is zero everywhere is opaque. Pixels a
// run-length stream never sets show colour-table entry 0 (black without a
// table) and are transparent. Run-length data or an embedded JPEG that ends
// early is read as far as it goes and sets MissingFromRow.
// Fails with ECodecFailure: uncompressed or Huffman-coded pixel data cut
// short, a broken header, an unsupported variant or a picture too large.
TBmpImage ReadBmp(std::span<const uint8_t> Data);
// ReadBmp's picture alone.
Bitmap DecodeBmp(std::span<const uint8_t> Data);

// A BMP file read a few rows at a time from the top, from the file itself,
// for a caller that keeps only some rows: the rows are DecodeBmp's, byte for
// byte, 24 bits per pixel.
class TBmpRowReader {
 public:
  // Reads and checks what precedes the pixels, and that the pixels are all
  // there. Null for a file this reader does not serve: run-length coded, 1
  // bit per pixel (which DecodeBmp keeps at 1 bit), with alpha (an alpha
  // mask, 64 bits), or not a regular file. A
  // file DecodeBmp refuses fails with the same ECodecFailure. File is the
  // caller's, open, and must outlive the reader.
  static std::unique_ptr<TBmpRowReader> Open(FileReader& File);
  ~TBmpRowReader();

  int32_t Width() const;
  int32_t Height() const;
  // The next Count rows, 3 x Width bytes each.
  void ReadRows(uint8_t* const* Rows, int32_t Count);

 private:
  explicit TBmpRowReader(FileReader& File);

  struct TState;
  FileReader* FFile;
  std::unique_ptr<TState> FState;
  int32_t FNext = 0;  // the picture row ReadRows gives next
};

// An uncompressed BMP with a 40-byte information header: a pf1bit bitmap at
// 1 bit with its own two-entry colour table, any other at 24 bits. Rows are
// stored bottom-up; resolution fields are 0.
std::vector<uint8_t> EncodeBmp(const Bitmap& Source);
// The same bytes handed to Put in pieces of about a megabyte (the headers
// first), so a large picture is never encoded whole in memory.
void EncodeBmp(const Bitmap& Source, const TByteSink& Put);

}  // namespace kerfa
