#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "codecs/BitReader.h"
#include "support/GuardedBuffer.h"

namespace kerfa {
namespace {

// 0xB4 = 1011 0100, 0x0F = 0000 1111.
const std::vector<uint8_t> kBytes{0xB4, 0x0F};

TEST(BitReader, BothBitOrdersAcrossAByteAndPastTheEnd) {
  struct Case {
    BitOrder Order;
    int Skip, Count;
    uint32_t High, Low;  // Peek, PeekLowFirst
  };
  const Case Cases[] = {
      // Most significant bit first: the stream is 1011 0100 0000 1111.
      {BitOrder::MsbFirst, 0, 4, 0b1011, 0b1101},
      {BitOrder::MsbFirst, 6, 6, 0b000000, 0b000000},
      {BitOrder::MsbFirst, 5, 7, 0b1000000, 0b0000001},
      {BitOrder::MsbFirst, 12, 8, 0b11110000,
       0b00001111},  // zeros past the end
      // Least significant bit first: the stream is 0010 1101 1111 0000.
      {BitOrder::LsbFirst, 0, 4, 0b0010, 0b0100},
      {BitOrder::LsbFirst, 4, 6, 0b110111, 0b111011},
      {BitOrder::LsbFirst, 0, 12, 0b001011011111, 0b111110110100},
  };
  for (const Case& C : Cases) {
    BitReader Bits(kBytes, C.Order);
    Bits.Skip(C.Skip);
    EXPECT_EQ(Bits.Peek(C.Count), C.High) << C.Skip << "+" << C.Count;
    EXPECT_EQ(Bits.PeekLowFirst(C.Count), C.Low) << C.Skip << "+" << C.Count;
    EXPECT_EQ(Bits.Read(C.Count), C.High);
    EXPECT_EQ(Bits.Position(), size_t(C.Skip + C.Count));
    EXPECT_EQ(Bits.Overrun(), C.Skip + C.Count > 16);
  }
}

TEST(BitReader, AlignsAndCountsWhatRemains) {
  BitReader Bits(kBytes, BitOrder::MsbFirst);
  Bits.Skip(3);
  EXPECT_EQ(Bits.Remaining(), 13u);
  Bits.AlignToByte();
  EXPECT_EQ(Bits.Position(), 8u);
  EXPECT_EQ(Bits.ReadLowFirst(8), 0xF0u);
  EXPECT_TRUE(Bits.AtEnd());
  EXPECT_FALSE(Bits.Overrun());
  EXPECT_EQ(Bits.Remaining(), 0u);
}

TEST(BitReader, PeeksAgreeWithSingleBitsEverywhere) {
  // Long enough that most positions are read a word at a time, and the last
  // ones byte by byte.
  std::vector<uint8_t> Bytes(24);
  uint32_t Seed = 12345;
  for (uint8_t& B : Bytes)
    B = uint8_t((Seed = Seed * 1103515245 + 12345) >> 16);
  for (BitOrder Order : {BitOrder::MsbFirst, BitOrder::LsbFirst}) {
    BitReader Bits(Bytes, Order);
    for (size_t Position = 0; Position < Bits.Size(); ++Position)
      for (int Count = 1; Count <= 24; ++Count) {
        uint32_t High = 0, Low = 0;
        for (int I = 0; I < Count; ++I) {
          High = High << 1 | Bits.BitAt(Position + I);
          Low |= Bits.BitAt(Position + I) << I;
        }
        Bits.SetPosition(Position);
        ASSERT_EQ(Bits.Peek(Count), High) << Position << "+" << Count;
        ASSERT_EQ(Bits.PeekLowFirst(Count), Low) << Position << "+" << Count;
      }
  }
}

// The unchecked word reads at their last allowed position, on data that
// ends at an inaccessible page: a read past the data faults here.
TEST(BitReader, WordReadsStayInsideTheData) {
  for (size_t Size : {8u, 9u, 15u, 16u}) {
    std::vector<uint8_t> Bytes(Size);
    for (size_t I = 0; I < Size; ++I) Bytes[I] = uint8_t(0x9D * (I + 1));
    const test::GuardedBuffer Data(Bytes);
    for (BitOrder Order : {BitOrder::MsbFirst, BitOrder::LsbFirst}) {
      BitReader Bits(Data.Span(), Order);
      size_t Last = 0;  // the first position past the word reads
      while (true) {
        Bits.SetPosition(Last);
        if (!Bits.HasWord()) break;
        ++Last;
      }
      ASSERT_EQ(Last, (Size - 7) * 8) << Size;
      for (size_t Position = Last - 8; Position < Last; ++Position)
        for (int Count : {1, 17, 24}) {
          uint32_t High = 0, Low = 0;
          for (int I = 0; I < Count; ++I) {
            High = High << 1 | Bits.BitAt(Position + I);
            Low |= Bits.BitAt(Position + I) << I;
          }
          Bits.SetPosition(Position);
          const uint32_t Value = Order == BitOrder::MsbFirst
                                     ? Bits.ReadFromWord(Count)
                                     : Bits.ReadLowFirstFromWord(Count);
          ASSERT_EQ(Value, Order == BitOrder::MsbFirst ? High : Low)
              << Size << " " << Position << "+" << Count;
          EXPECT_EQ(Bits.Position(), Position + size_t(Count));
        }
      // From there on the checked reads take over, up to the last bit.
      for (size_t Position = Last; Position < Bits.Size(); ++Position) {
        Bits.SetPosition(Position);
        EXPECT_EQ(Bits.Peek(24) >> 23, Bits.BitAt(Position));
        EXPECT_EQ(Bits.PeekLowFirst(24) & 1, Bits.BitAt(Position));
      }
    }
  }
}

}  // namespace
}  // namespace kerfa
