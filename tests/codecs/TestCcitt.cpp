#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecs/Ccitt.h"
#include "common/CodecFailure.h"
#include "support/GuardedBuffer.h"

namespace kerfa {
namespace {

using Bytes = std::vector<uint8_t>;

// Packs the '0' and '1' of a text (spaces part the codes) most significant
// bit first, padded with 0.
Bytes Bits(const std::string& Text) {
  Bytes Out;
  size_t N = 0;
  for (char C : Text) {
    if (C != '0' && C != '1') continue;
    if (N % 8 == 0) Out.push_back(0);
    if (C == '1') Out.back() |= uint8_t(0x80 >> (N % 8));
    ++N;
  }
  return Out;
}

// Hand-coded rows for the paths that the tool-made files of the TIFF tests
// do not reach. Rows are 16 pixels (two bytes); white is a set bit.
TEST(Ccitt, HandCodedRows) {
  const struct {
    const char* Name;
    CcittCoding Coding;
    std::string Code;
    int32_t Rows;
    Bytes Expected;
  } Cases[] = {
      // white 4 (1011), black 3 (10), white 9 (10100)
      {"one-dimensional row",
       CcittCoding::ModifiedHuffman,
       "1011 10 10100",
       1,
       {0xF1, 0xFF}},
      // EOL, white 2 (0111), black 2 (11), EOL inside the row: the rest
      // stays white; the second row is all white (make-up 0 is not used:
      // white 16 is 101010).
      {"EOL inside a row",
       CcittCoding::T4OneDimensional,
       "000000000001 0111 11 000000000001 101010",
       2,
       {0xCF, 0xFF, 0xFF, 0xFF}},
      // Uncompressed mode (000000001111): "01" white black, "1" black, exit
      // "0000001" + tag 0, then a white run of 12 (001000).
      {"uncompressed mode",
       CcittCoding::T4OneDimensional,
       "000000001111 01 1 0000001 0 001000",
       1,
       {0x9F, 0xFF}},
      // T.6: horizontal (001) white 3 (1000) black 2 (11), then V0 (1)
      // against the white reference: a1 = 16. Second row: V0 twice.
      {"two-dimensional rows",
       CcittCoding::T6,
       "001 1000 11 1 1 1 1",
       2,
       {0xE7, 0xFF, 0xE7, 0xFF}},
      // Row 1 as above; row 2 turns black at 3 (V0) and the data ends: the
      // black run it starts was not decoded, and the row stays white.
      {"two-dimensional row ending in black",
       CcittCoding::T6,
       "001 1000 11 1 1",
       2,
       {0xE7, 0xFF, 0xFF, 0xFF}},
      // The data ends inside the second row (each row starts on a byte):
      // the second row keeps its white run, the third is not touched.
      {"data ends early",
       CcittCoding::ModifiedHuffman,
       "1011 10 10100 00000 1011",
       3,
       {0xF1, 0xFF, 0xFF, 0xFF, 0x55, 0x55}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Bytes Out(size_t(C.Rows) * 2, 0x55);
    EXPECT_NO_THROW(DecodeCcitt(Bits(C.Code), C.Coding, FillOrder::MsbFirst, 16,
                                C.Rows, Out, 2));
    EXPECT_EQ(Out, C.Expected);
  }
}

// The rows reached are what the caller may use: rows after the end of the
// data are not decoded, whatever the buffer held.
TEST(Ccitt, ReportsTheRowsItReached) {
  const struct {
    const char* Name;
    CcittCoding Coding;
    std::string Code;
    int32_t Reached;
  } Cases[] = {
      {"no data", CcittCoding::T6, "", 0},
      // One white run of 16, the row ends on a byte boundary.
      {"one row", CcittCoding::ModifiedHuffman, "101010", 1},
      {"one row and a part", CcittCoding::ModifiedHuffman,
       "1011 10 10100 00000 1011", 2},
      // Three V0 codes against white rows.
      {"every row", CcittCoding::T6, "1 1 1", 3},
  };
  for (const auto& C : Cases) {
    Bytes Out(6, 0x55);
    EXPECT_EQ(
        DecodeCcitt(Bits(C.Code), C.Coding, FillOrder::MsbFirst, 16, 3, Out, 2),
        C.Reached)
        << C.Name;
  }
}

TEST(Ccitt, BrokenData) {
  const struct {
    const char* Name;
    CcittCoding Coding;
    std::string Code;
  } Cases[] = {
      {"run past the row", CcittCoding::ModifiedHuffman, "010011011 00110101"},
      // Row 1 changes at 3 and 5; in row 2, after V0 (a0 = 3), VL3 from
      // b1 = 5 lands left of a0.
      {"vertical mode left of a0", CcittCoding::T6, "001 1000 11 1 1 0000010"},
      {"no such mode code", CcittCoding::T6, "0000000 1111111111111111"},
      {"EOL where no EOL may be", CcittCoding::ModifiedHuffman,
       "000000000001 11111111"},
  };
  for (const auto& C : Cases) {
    Bytes Out(4, 0);
    EXPECT_THROW(
        DecodeCcitt(Bits(C.Code), C.Coding, FillOrder::MsbFirst, 16, 2, Out, 2),
        ECodecFailure)
        << C.Name;
  }
}

// Two-dimensional rows wider than a word of pixels, black runs across the
// word's end (horizontal mode, 001, and ITU-T T.4 table 2 codes).
TEST(Ccitt, RowsAcrossWords) {
  const struct {
    int32_t Width;
    std::string Code;
    Bytes Expected;
  } Cases[] = {
      // white 60, black 10, then white 10 and black 0.
      {80,
       "001 01001011 0000100 001 00111 0000110111",
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 0x03, 0xFF}},
      // white 60, black 15 to the last pixel: the bits after it stay set.
      {75,
       "001 01001011 000011000",
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 0x00, 0x1F}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Width);
    Bytes Out(C.Expected.size(), 0x55);
    EXPECT_EQ(DecodeCcitt(Bits(C.Code), CcittCoding::T6, FillOrder::MsbFirst,
                          C.Width, 1, Out, Out.size()),
              1);
    EXPECT_EQ(Out, C.Expected);
  }
}

// A black run to the last pixel of a row, in rows of several widths that
// end at an inaccessible page: the byte-wise clearing stops at the row's
// last byte and keeps the padding bits after the last pixel.
TEST(Ccitt, BlackRunToTheRowsLastPixel) {
  // ITU-T T.4 table 2, black terminating codes.
  const struct {
    int32_t Width;
    const char* BlackRun;
  } Cases[] = {{1, "010"},        {7, "00011"},      {8, "000101"},
               {9, "000100"},     {15, "000011000"}, {16, "0000010111"},
               {17, "0000011000"}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Width);
    // T.6 horizontal mode (001): white 0 (00110101), then the black run.
    const Bytes Code = Bits(std::string("001 00110101 ") + C.BlackRun);
    const size_t RowBytes = size_t(C.Width + 7) / 8;
    test::GuardedBuffer Out(RowBytes);
    EXPECT_EQ(DecodeCcitt(Code, CcittCoding::T6, FillOrder::MsbFirst, C.Width,
                          1, Out.Span(), RowBytes),
              1);
    Bytes Expected(RowBytes, 0);
    if (C.Width % 8) Expected.back() = uint8_t(0xFF >> (C.Width % 8));
    EXPECT_EQ(Bytes(Out.data(), Out.data() + RowBytes), Expected);
  }
}

}  // namespace
}  // namespace kerfa
