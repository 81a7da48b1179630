#pragma once
// CCITT bilevel decoding for TIFF: Modified Huffman (TIFF compression 2),
// ITU-T T.4 one- and two-dimensional coding and ITU-T T.6.
#include <cstdint>
#include <span>

#include "codecs/BitReader.h"

namespace kerfa {

enum class CcittCoding {
  ModifiedHuffman,   // T.4 one-dimensional, each row from a byte boundary, no
                     // EOL
  T4OneDimensional,  // rows read continuously, optional EOL codes
  T4TwoDimensional,  // EOL plus a tag bit choosing the coding of each row
  T6,                // two-dimensional, the first reference row white
};

// Order of the bits within each byte (TIFF FillOrder 1 and 2).
using FillOrder = BitOrder;

// Decodes Rows rows of Width pixels into Output, RowBytes bytes a row,
// bit 7 of a byte the leftmost pixel: white runs become set bits, black runs
// clear bits. Rows the data does not reach are left as they are. Returns
// the number of rows written, the last of them perhaps only in part. Throws
// ECodecFailure(cfBadHeader) on a code that is not in the tables or a run
// that leaves the row.
int32_t DecodeCcitt(std::span<const uint8_t> Input, CcittCoding Coding,
                    FillOrder Order, int32_t Width, int32_t Rows,
                    std::span<uint8_t> Output, size_t RowBytes);

}  // namespace kerfa
