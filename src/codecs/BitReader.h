#pragma once
// Reading a byte stream bit by bit, shared by the LZW decoder (GIF and TIFF)
// and the CCITT decoder. Past the end of the data every bit reads as 0.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace kerfa {

// Which bit of a byte comes first: the most significant (TIFF FillOrder 1,
// TIFF LZW) or the least significant (TIFF FillOrder 2, GIF89a).
enum class BitOrder { MsbFirst, LsbFirst };

class BitReader {
 public:
  BitReader(std::span<const uint8_t> Data, BitOrder Order)
      : FData(Data), FOrder(Order) {}

  // The next Count (0..24) bits as a number whose first bit is the highest.
  uint32_t Peek(int Count) const {
    if (FOrder == BitOrder::MsbFirst && Count > 0 && HasWord())
      return uint32_t((Word<std::endian::big>() << (FBit & 7)) >> (64 - Count));
    return PeekAnyWhere(Count);
  }
  // The same with the first bit lowest, as GIF89a packs its codes.
  uint32_t PeekLowFirst(int Count) const {
    if (FOrder == BitOrder::LsbFirst && HasWord())
      return uint32_t(Word<std::endian::little>() >> (FBit & 7)) &
             ((uint32_t(1) << Count) - 1);
    return PeekLowFirstAnyWhere(Count);
  }
  void Skip(int Count) { FBit += size_t(Count); }
  uint32_t Read(int Count) {
    const uint32_t Value = Peek(Count);
    Skip(Count);
    return Value;
  }
  uint32_t ReadLowFirst(int Count) {
    const uint32_t Value = PeekLowFirst(Count);
    Skip(Count);
    return Value;
  }
  void AlignToByte() { FBit = (FBit + 7) & ~size_t(7); }

  // Whether eight whole bytes, from the one holding the next bit on, lie in
  // the data: the bound of every word read below.
  bool HasWord() const { return (FBit >> 3) + 8 <= FData.size(); }
  // Read (most significant bit first) and ReadLowFirst (least significant
  // bit first) of 1..24 bits, for a reader of that order, where HasWord()
  // holds: no checks, for the inner loops of the decoders. The word holds
  // the up to 7 bits before the next one and at least 57 after it, so the
  // shifts stay inside it.
  uint32_t ReadFromWord(int Count) {
    const uint32_t Value =
        uint32_t((Word<std::endian::big>() << (FBit & 7)) >> (64 - Count));
    FBit += size_t(Count);
    return Value;
  }
  uint32_t ReadLowFirstFromWord(int Count) {
    const uint32_t Value = uint32_t(Word<std::endian::little>() >> (FBit & 7)) &
                           ((uint32_t(1) << Count) - 1);
    FBit += size_t(Count);
    return Value;
  }
  BitOrder Order() const { return FOrder; }

  // Bits read (or skipped) so far, and the bit at any position.
  size_t Position() const { return FBit; }
  void SetPosition(size_t Bit) { FBit = Bit; }
  uint32_t BitAt(size_t Bit) const;
  size_t Size() const { return FData.size() * 8; }
  // True once the bits read reach past the data.
  bool Overrun() const { return FBit > Size(); }
  bool AtEnd() const { return FBit >= Size(); }
  size_t Remaining() const { return AtEnd() ? 0 : Size() - FBit; }

 private:
  // The eight bytes from the one holding the next bit, as a number, the
  // first byte the highest (big) or the lowest (little). Only where
  // HasWord() holds.
  template <std::endian Order>
  uint64_t Word() const {
    uint64_t Value;
    std::memcpy(&Value, FData.data() + (FBit >> 3), 8);
    if constexpr (Order != std::endian::native)
      Value = __builtin_bswap64(Value);
    return Value;
  }
  // Peek and PeekLowFirst near the end of the data or against the bit
  // order.
  uint32_t PeekAnyWhere(int Count) const;
  uint32_t PeekLowFirstAnyWhere(int Count) const;
  // The 32 bits from the byte holding the next bit on, first bit highest.
  uint32_t Window() const;

  std::span<const uint8_t> FData;
  BitOrder FOrder;
  size_t FBit = 0;
};

}  // namespace kerfa
