#pragma once
// Variable-width LZW decoding, shared by the GIF and TIFF readers. The two
// formats differ in bit order (GIF89a packs codes from the least significant
// bit, TIFF 6.0 section 13 from the most significant) and in when the code
// width grows (TIFF switches one code early).
#include <cstdint>
#include <span>
#include <vector>

#include "codecs/BitReader.h"

namespace kerfa {

using LzwBitOrder = BitOrder;
enum class LzwEarlyChange { No, Yes };

enum class LzwStatus {
  EndCode,     // the end-of-information code was read
  EndOfInput,  // the input ran out first
  OutputFull,  // MaxOutput bytes were produced
  BadCode,     // a code that is not yet in the table
};

class LzwDecoder {
 public:
  // MinCodeSize: bits of a literal (GIF: the stream's minimum code size,
  // 0..11; TIFF: 8). Clear is 1 << MinCodeSize, end of information one more.
  LzwDecoder(int MinCodeSize, LzwBitOrder Order, LzwEarlyChange EarlyChange);

  // Decodes a whole code stream, appending to Output, never past MaxOutput
  // bytes in Output. Codes are at most 12 bits; a full table keeps its
  // width until the next clear code.
  LzwStatus Decode(std::span<const uint8_t> Input, std::vector<uint8_t>& Output,
                   size_t MaxOutput);
  // The same into Output, never past its end; Written is how many bytes
  // came out.
  LzwStatus Decode(std::span<const uint8_t> Input, std::span<uint8_t> Output,
                   size_t& Written);

 private:
  int FMinCodeSize;
  LzwBitOrder FOrder;
  LzwEarlyChange FEarlyChange;
};

}  // namespace kerfa
