/*
 * Holds BitReader's slow paths: reading one bit at any position, and peeking near the end of the
 * data or against the reader's bit order. Both peeks gather four bytes, with zeros past the end,
 * reversing each byte's bits for LsbFirst data so that the first bit is always the highest.
 */
#include "codecs/BitReader.h"

namespace kerfa {

namespace {

uint8_t Reversed(uint8_t Byte) {
  // Swaps nibbles, then bit pairs, then single bits, so 0x01 becomes 0x80.
  Byte = uint8_t((Byte & 0xF0) >> 4 | (Byte & 0x0F) << 4);
  Byte = uint8_t((Byte & 0xCC) >> 2 | (Byte & 0x33) << 2);
  return uint8_t((Byte & 0xAA) >> 1 | (Byte & 0x55) << 1);
}

uint32_t ReversedBits(uint32_t Value, int Count) {
  uint32_t Result = 0;
  for (int I = 0; I < Count; ++I, Value >>= 1)
    Result = Result << 1 | (Value & 1);
  return Result;
}

}  // namespace

uint32_t BitReader::BitAt(size_t Bit) const {
  if (Bit >= Size()) return 0;
  const uint8_t Byte = FData[Bit >> 3];
  const int Index = int(Bit & 7);
  return FOrder == BitOrder::MsbFirst ? (Byte >> (7 - Index)) & 1
                                      : (Byte >> Index) & 1;
}

uint32_t BitReader::Window() const {
  uint32_t Value = 0;
  const size_t First = FBit >> 3;
  for (size_t I = 0; I < 4; ++I) {
    uint8_t Byte = First + I < FData.size() ? FData[First + I] : 0;
    if (FOrder == BitOrder::LsbFirst) Byte = Reversed(Byte);
    Value = Value << 8 | Byte;
  }
  return Value;
}

uint32_t BitReader::PeekAnyWhere(int Count) const {
  if (Count <= 0) return 0;
  // The left shift drops the bits before the next one and the right shift keeps Count of them;
  // since Count is at most 24, at least 25 wanted bits lie in the 32-bit window. Count 0 returns
  // early because a shift by 32 is undefined.
  return (Window() << (FBit & 7)) >> (32 - Count);
}

uint32_t BitReader::PeekLowFirstAnyWhere(int Count) const {
  // The Count bits are reversed so that the first bit read becomes the lowest.
  return ReversedBits(PeekAnyWhere(Count), Count);
}

}  // namespace kerfa
