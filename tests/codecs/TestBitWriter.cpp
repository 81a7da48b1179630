#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "codecs/BitReader.h"
#include "codecs/BitWriter.h"

namespace kerfa {
namespace {

struct Collect {
  std::vector<uint8_t>* Bytes;
  void operator()(uint8_t B) const { Bytes->push_back(B); }
};

std::vector<uint8_t> Write(BitOrder Order,
                           const std::vector<std::pair<uint32_t, int>>& Codes) {
  std::vector<uint8_t> Bytes;
  BitWriter<Collect> Bits(Order, Collect{&Bytes});
  for (const auto& [Code, Width] : Codes) Bits.Put(Code, Width);
  Bits.Flush();
  return Bytes;
}

TEST(BitWriter, HandWorkedBytesInBothOrders) {
  // Codes 0b101 (3 bits), 0b0001 (4 bits), 0b111111111 (9 bits).
  const std::vector<std::pair<uint32_t, int>> Codes{{5, 3}, {1, 4}, {0x1FF, 9}};
  // Lowest bit first: byte 0 = 1 (bit 7, from the 9-bit code) 0001 101,
  // byte 1 = the 9-bit code's remaining eight ones.
  EXPECT_EQ(Write(BitOrder::LsbFirst, Codes),
            (std::vector<uint8_t>{0x8D, 0xFF}));
  // Highest bit first: 101 0001 1, then 1111 1111.
  EXPECT_EQ(Write(BitOrder::MsbFirst, Codes),
            (std::vector<uint8_t>{0xA3, 0xFF}));
  // A partial last byte is completed with zeros; bits above Width are ignored.
  EXPECT_EQ(Write(BitOrder::LsbFirst, {{0xFF3, 2}}),
            (std::vector<uint8_t>{0x03}));
  EXPECT_EQ(Write(BitOrder::MsbFirst, {{0xFF3, 2}}),
            (std::vector<uint8_t>{0xC0}));
}

TEST(BitWriter, WhatItWritesBitReaderReadsBack) {
  std::vector<std::pair<uint32_t, int>> Codes;
  uint32_t Seed = 12345;
  for (int I = 0; I < 500; ++I) {
    Seed = Seed * 1103515245u + 12345u;
    const int Width = int(Seed >> 27) % 24 + 1;
    Codes.push_back({(Seed >> 3) & ((1u << Width) - 1), Width});
  }
  for (BitOrder Order : {BitOrder::LsbFirst, BitOrder::MsbFirst}) {
    const std::vector<uint8_t> Bytes = Write(Order, Codes);
    BitReader Bits(Bytes, Order);
    for (const auto& [Code, Width] : Codes) {
      const uint32_t Got = Order == BitOrder::LsbFirst
                               ? Bits.ReadLowFirst(Width)
                               : Bits.Read(Width);
      ASSERT_EQ(Got, Code) << "width " << Width;
    }
    EXPECT_FALSE(Bits.Overrun());
    EXPECT_LT(Bits.Remaining(), 8u);
  }
}

}  // namespace
}  // namespace kerfa
