#pragma once
// Writing codes bit by bit, the counterpart of BitReader: each byte made is
// handed to a sink as soon as it is complete.
#include <cstdint>

#include "codecs/BitReader.h"

namespace kerfa {

// Order says where a code's bits go:
// - LsbFirst: the code's lowest bit first, bytes filled from their least
//   significant bit (GIF89a, the GIF writer's order);
// - MsbFirst: the code's highest bit first, bytes filled from their most
//   significant bit (the order of TIFF LZW and ITU-T T.4 codes, which only
//   BitReader reads here: no writer of ours uses it yet).
// Sink is called with each finished byte.
template <typename Sink>
class BitWriter {
 public:
  BitWriter(BitOrder Order, Sink Out) : FOrder(Order), FOut(Out) {}

  // Appends the low Width (0..24) bits of Code.
  void Put(uint32_t Code, int Width) {
    Code &= (1u << Width) - 1;
    if (FOrder == BitOrder::LsbFirst) {
      FBits |= Code << FCount;
      FCount += Width;
      while (FCount >= 8) {
        FOut(uint8_t(FBits));
        FBits >>= 8;
        FCount -= 8;
      }
    } else {
      FBits = (FBits << Width) | Code;
      FCount += Width;
      while (FCount >= 8) {
        FCount -= 8;
        FOut(uint8_t(FBits >> FCount));
      }
      FBits &= (1u << FCount) - 1;
    }
  }

  // Completes a partial last byte with zero bits.
  void Flush() {
    if (FCount > 0)
      FOut(uint8_t(FOrder == BitOrder::LsbFirst ? FBits
                                                : FBits << (8 - FCount)));
    FBits = 0;
    FCount = 0;
  }

 private:
  BitOrder FOrder;
  Sink FOut;
  uint32_t FBits = 0;
  int FCount = 0;
};

}  // namespace kerfa
