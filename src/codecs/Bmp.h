#pragma once
// Windows and OS/2 bitmap files (BMP): reading every common variant and
// writing uncompressed 1-bit and 24-bit files.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/Bitmap.h"

namespace kerfa {

// Decodes a BMP file. Headers: OS/2 1.x (12 bytes), OS/2 2.x (16 to 64
// bytes), Windows 3.x (40, with the 52- and 56-byte extensions), 4.x (108)
// and 5.x (124). 1, 2, 4, 8, 16, 24 and 32 bits per pixel; uncompressed,
// RLE8, RLE4, BITFIELDS and ALPHABITFIELDS; bottom-up and top-down.
// A 1-bit file becomes a pf1bit bitmap carrying the file's two colours as
// its table (missing entries black); every other depth a pf24bit bitmap,
// alpha dropped. Pixels a run-length stream never sets are black.
// Throws EInvalidGraphic("Bitmap image is not valid") for anything broken,
// truncated, unsupported or too large.
Bitmap LoadBmp(std::span<const uint8_t> Data);
// LoadBmp on a file's contents; EFOpenError when it cannot be read.
Bitmap LoadBmpFile(const std::string& FileName);

// An uncompressed BMP with a 40-byte information header: a pf1bit bitmap at
// 1 bit with its own two-entry colour table, any other at 24 bits. Rows are
// stored bottom-up; resolution fields are 0.
std::vector<uint8_t> EncodeBmp(const Bitmap& Source);
// EncodeBmp into a file; EFCreateError when it cannot be created.
void SaveBmpFile(const Bitmap& Source, const std::string& FileName);

}  // namespace kerfa
