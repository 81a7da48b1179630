#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "codecs/Lzw.h"
#include "common/ByteStream.h"
#include "support/GuardedBuffer.h"
#include "support/TestData.h"

namespace kerfa {
namespace {

using test::TempDir;

// Packs (code, width) pairs the way the given format does.
std::vector<uint8_t> Pack(const std::vector<std::pair<int, int>>& Codes,
                          LzwBitOrder Order) {
  std::vector<uint8_t> Out;
  uint32_t Bits = 0;
  int Count = 0;
  for (auto [Code, Width] : Codes) {
    if (Order == LzwBitOrder::LsbFirst) {
      Bits |= uint32_t(Code) << Count;
      Count += Width;
      while (Count >= 8) {
        Out.push_back(uint8_t(Bits));
        Bits >>= 8;
        Count -= 8;
      }
    } else {
      Bits = (Bits << Width) | uint32_t(Code);
      Count += Width;
      while (Count >= 8) {
        Out.push_back(uint8_t(Bits >> (Count - 8)));
        Count -= 8;
      }
    }
  }
  if (Count > 0)
    Out.push_back(Order == LzwBitOrder::LsbFirst
                      ? uint8_t(Bits)
                      : uint8_t(Bits << (8 - Count)));
  return Out;
}

// Code streams written by libtiff and ImageMagick, with the bytes Pillow
// decodes them to (fixtures/lzw_streams.py).
class LzwOracle : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!test::HaveProgram("/usr/bin/python3") ||
        !test::HaveProgram("/usr/bin/convert"))
      return;
    Dir = new TempDir;
    const std::string Script =
        std::string(KERFA_SOURCE_DIR) + "/tests/codecs/fixtures/lzw_streams.py";
    if (test::RunCommand("/usr/bin/python3 " + Script + " " + Dir->Path()) !=
        0) {
      delete Dir;
      Dir = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete Dir;
    Dir = nullptr;
  }
  void SetUp() override {
    if (!Dir)
      GTEST_SKIP() << "oracle streams unavailable (/usr/bin/python3 with "
                      "Pillow and /usr/bin/convert are needed)";
  }
  std::vector<uint8_t> Read(const std::string& Name) {
    return ReadFileBytes(Dir->File(Name));
  }
  int MinCodeSize(const std::string& Name) {
    std::ifstream In(Dir->File(Name + ".min"));
    int Size = 0;
    In >> Size;
    return Size;
  }
  static inline TempDir* Dir = nullptr;
};

TEST_F(LzwOracle, DecodesStreamsOfOtherEncoders) {
  struct Case {
    const char* Name;
    int MinCodeSize;  // 0: read from NAME.min
    LzwBitOrder Order;
    LzwEarlyChange Early;
  };
  const Case Cases[] = {
      {"tiff", 8, LzwBitOrder::MsbFirst, LzwEarlyChange::Yes},
      {"gif256", 0, LzwBitOrder::LsbFirst, LzwEarlyChange::No},
      {"gif16", 0, LzwBitOrder::LsbFirst, LzwEarlyChange::No},
      {"gif2", 0, LzwBitOrder::LsbFirst, LzwEarlyChange::No},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const auto Stream = Read(std::string(C.Name) + ".lzw");
    const auto Raw = Read(std::string(C.Name) + ".raw");
    const int Min = C.MinCodeSize ? C.MinCodeSize : MinCodeSize(C.Name);
    std::vector<uint8_t> Out;
    EXPECT_EQ(
        LzwDecoder(Min, C.Order, C.Early).Decode(Stream, Out, Raw.size() + 100),
        LzwStatus::EndCode);
    EXPECT_EQ(Out, Raw);
  }
}

TEST_F(LzwOracle, StopsAtMaxOutputAndAtEndOfInput) {
  const auto Stream = Read("tiff.lzw");
  const auto Raw = Read("tiff.raw");
  LzwDecoder Decoder(8, LzwBitOrder::MsbFirst, LzwEarlyChange::Yes);

  // The limit cuts a string in the middle; bytes already in Output count.
  std::vector<uint8_t> Out(5, 0xEE);
  EXPECT_EQ(Decoder.Decode(Stream, Out, 10007), LzwStatus::OutputFull);
  ASSERT_EQ(Out.size(), 10007u);
  EXPECT_TRUE(std::equal(Out.begin() + 5, Out.end(), Raw.begin()));

  Out.clear();
  const std::span<const uint8_t> Half(Stream.data(), Stream.size() / 2);
  EXPECT_EQ(Decoder.Decode(Half, Out, Raw.size()), LzwStatus::EndOfInput);
  ASSERT_GT(Out.size(), 0u);
  ASSERT_LT(Out.size(), Raw.size());
  EXPECT_TRUE(std::equal(Out.begin(), Out.end(), Raw.begin()));
}

TEST(Lzw, CodeWidthGrowsAtTheFormatsPoint) {
  // A run of one byte adds one entry per code: after n codes the table ends
  // at 257 + n. TIFF widens one code early (at 511), GIF when the next code
  // no longer fits (at 512).
  for (auto [Order, Early, Widen] :
       {std::tuple{LzwBitOrder::MsbFirst, LzwEarlyChange::Yes, 511},
        std::tuple{LzwBitOrder::LsbFirst, LzwEarlyChange::No, 512}}) {
    std::vector<std::pair<int, int>> Codes{{256, 9}, {7, 9}};
    int Next = 258, Expected = 1;
    for (int Code = 258; Code < 700; ++Code) {
      Codes.push_back({Code, Next < Widen ? 9 : 10});
      Expected += Code - 256;
      ++Next;
    }
    Codes.push_back({257, 10});
    std::vector<uint8_t> Out;
    EXPECT_EQ(
        LzwDecoder(8, Order, Early).Decode(Pack(Codes, Order), Out, 1 << 20),
        LzwStatus::EndCode);
    EXPECT_EQ(Out, std::vector<uint8_t>(Expected, 7));
  }
}

TEST(Lzw, MinimumCodeSizeOneStartsAtTwoBits) {
  // Pillow and ImageMagick read this 4x1 GIF stream as 0, 1, 1, 0.
  const auto Stream = Pack({{2, 2}, {0, 2}, {1, 2}, {1, 3}, {0, 3}, {3, 3}},
                           LzwBitOrder::LsbFirst);
  std::vector<uint8_t> Out;
  EXPECT_EQ(LzwDecoder(1, LzwBitOrder::LsbFirst, LzwEarlyChange::No)
                .Decode(Stream, Out, 100),
            LzwStatus::EndCode);
  EXPECT_EQ(Out, (std::vector<uint8_t>{0, 1, 1, 0}));
}

TEST(Lzw, FullTableKeepsTwelveBitsUntilClear) {
  // Fill all 4096 entries, then go on with 12-bit codes (no new entries),
  // clear and start again at the first width.
  std::vector<std::pair<int, int>> Codes{{4, 3}, {1, 3}};
  int Next = 6;
  size_t Expected = 1;
  while (Next < 4096) {
    int Width = 3;
    while ((1 << Width) <= Next && Width < 12) ++Width;
    Codes.push_back({1, Width});
    ++Next;
    ++Expected;
  }
  for (int I = 0; I < 3; ++I) Codes.push_back({4095, 12});
  Codes.push_back({4, 12});
  Codes.push_back({2, 3});
  Codes.push_back({5, 3});
  std::vector<uint8_t> Out;
  EXPECT_EQ(LzwDecoder(2, LzwBitOrder::LsbFirst, LzwEarlyChange::No)
                .Decode(Pack(Codes, LzwBitOrder::LsbFirst), Out, 1 << 20),
            LzwStatus::EndCode);
  ASSERT_EQ(Out.size(), Expected + 3 * 2 + 1);
  EXPECT_EQ(Out.back(), 2);
}

TEST(Lzw, MalformedStreams) {
  struct Case {
    const char* Name;
    std::vector<std::pair<int, int>> Codes;
    LzwStatus Expected;
  };
  const Case Cases[] = {
      {"code beyond the table",
       {{256, 9}, {65, 9}, {300, 9}},
       LzwStatus::BadCode},
      {"string code first", {{256, 9}, {258, 9}}, LzwStatus::BadCode},
      {"end code first", {{257, 9}}, LzwStatus::EndCode},
      {"no end code", {{256, 9}, {65, 9}, {66, 9}}, LzwStatus::EndOfInput},
      {"clears only", {{256, 9}, {256, 9}, {256, 9}}, LzwStatus::EndOfInput},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<uint8_t> Out;
    EXPECT_EQ(LzwDecoder(8, LzwBitOrder::MsbFirst, LzwEarlyChange::Yes)
                  .Decode(Pack(C.Codes, LzwBitOrder::MsbFirst), Out, 1000),
              C.Expected);
    EXPECT_LE(Out.size(), 2u);
  }
  std::vector<uint8_t> Out;
  EXPECT_EQ(LzwDecoder(8, LzwBitOrder::MsbFirst, LzwEarlyChange::Yes)
                .Decode({}, Out, 10),
            LzwStatus::EndOfInput);
}

TEST(Lzw, LiteralsOfWideCodeSizesAreTheirLowByte) {
  // A minimum code size of 11: literals run to 2047, clear is 2048.
  const auto Stream =
      Pack({{2048, 12}, {2047, 12}, {300, 12}, {5, 12}, {2050, 12}, {2049, 12}},
           LzwBitOrder::LsbFirst);
  std::vector<uint8_t> Out;
  EXPECT_EQ(LzwDecoder(11, LzwBitOrder::LsbFirst, LzwEarlyChange::No)
                .Decode(Stream, Out, 100),
            LzwStatus::EndCode);
  EXPECT_EQ(Out, (std::vector<uint8_t>{0xFF, 44, 5, 0xFF, 44}));
}

// The strings are copied a word at a time while the output has room for a
// whole word past them. Output and input end at an inaccessible page, and
// every output size from too small to roomy is tried, so one of them puts
// each string right at the bound of the word copy.
TEST(Lzw, StringCopiesStayInsideTheOutput) {
  // 1, then the strings 11, 111, 1111 (each made by the code just read),
  // then 1111 twice more, as entries already made: 18 bytes.
  const std::vector<int> Codes{4, 1, 6, 7, 8, 8, 8, 5};
  std::vector<std::pair<int, int>> Sized;
  int Next = 6, Width = 3;
  for (size_t I = 0; I < Codes.size(); ++I) {
    Sized.push_back({Codes[I], Width});
    // An entry is made after every code but the clear, the first and the end.
    if (I >= 2 && Codes[I] != 5) ++Next;
    if (Next >= (1 << Width) && Width < 12) ++Width;
  }
  const test::GuardedBuffer Input(Pack(Sized, LzwBitOrder::LsbFirst));
  for (size_t Size = 1; Size <= 30; ++Size) {
    SCOPED_TRACE(Size);
    test::GuardedBuffer Output(Size);
    size_t Written = 0;
    const LzwStatus Status =
        LzwDecoder(2, LzwBitOrder::LsbFirst, LzwEarlyChange::No)
            .Decode(Input.Span(), Output.Span(), Written);
    EXPECT_EQ(Status, Size <= 18 ? LzwStatus::OutputFull : LzwStatus::EndCode);
    ASSERT_EQ(Written, std::min<size_t>(Size, 18));
    for (size_t I = 0; I < Written; ++I) ASSERT_EQ(Output.data()[I], 1) << I;
  }
}

}  // namespace
}  // namespace kerfa
