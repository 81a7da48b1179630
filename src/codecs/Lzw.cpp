#include "codecs/Lzw.h"

#include <algorithm>
#include <array>

namespace kerfa {

namespace {

constexpr int kMaxCodeBits = 12;
constexpr int kTableSize = 1 << kMaxCodeBits;

// The next code of Width bits, packed from the least significant bit
// (GIF89a) or from the most significant bit (TIFF 6.0); -1 when the input
// runs out first.
int ReadCode(BitReader& Reader, int Width) {
  if (Reader.Remaining() < size_t(Width)) return -1;
  return int(Reader.Order() == BitOrder::LsbFirst ? Reader.ReadLowFirst(Width)
                                                  : Reader.Read(Width));
}

}  // namespace

LzwDecoder::LzwDecoder(int MinCodeSize, LzwBitOrder Order,
                       LzwEarlyChange EarlyChange)
    : FMinCodeSize(std::clamp(MinCodeSize, 0, kMaxCodeBits - 1)),
      FOrder(Order),
      FEarlyChange(EarlyChange) {}

LzwStatus LzwDecoder::Decode(std::span<const uint8_t> Input,
                             std::vector<uint8_t>& Output, size_t MaxOutput) {
  // Each table entry is its prefix code plus one byte; Length and First let
  // a string be written back to front without a stack.
  std::array<uint16_t, kTableSize> Prefix{};
  std::array<uint8_t, kTableSize> Suffix{};
  std::array<uint8_t, kTableSize> First{};
  std::array<uint16_t, kTableSize> Length{};

  const int Clear = 1 << FMinCodeSize;
  const int EndOfInformation = Clear + 1;
  for (int I = 0; I < Clear; ++I) {
    Prefix[I] = 0;
    Suffix[I] = uint8_t(I);
    First[I] = uint8_t(I);
    Length[I] = 1;
  }
  // NOTE: GIF89a appendix F asks encoders to declare a code size of 2 for
  // two-colour images; a stream that declares 1 anyway starts with 2-bit
  // codes, which is how other decoders read it.
  const int StartWidth = FMinCodeSize + 1;
  const int Early = FEarlyChange == LzwEarlyChange::Yes ? 1 : 0;

  BitReader Reader(Input, FOrder);
  int Width = StartWidth;
  int Next = Clear + 2;
  int Previous = -1;

  // Appends the string of Code, cut short at MaxOutput.
  auto Emit = [&](int Code) -> bool {
    const size_t Room =
        MaxOutput > Output.size() ? MaxOutput - Output.size() : 0;
    const size_t Len = Length[Code];
    const size_t Take = std::min(Len, Room);
    const size_t Start = Output.size();
    Output.resize(Start + Take);
    int C = Code;
    for (size_t Skip = Len - Take; Skip > 0; --Skip) C = Prefix[C];
    for (size_t I = Take; I > 0; --I) {
      Output[Start + I - 1] = Suffix[C];
      C = Prefix[C];
    }
    return Take == Len;
  };

  for (;;) {
    if (Output.size() >= MaxOutput) return LzwStatus::OutputFull;
    const int Code = ReadCode(Reader, Width);
    if (Code < 0) return LzwStatus::EndOfInput;
    if (Code == Clear) {
      Width = StartWidth;
      Next = Clear + 2;
      Previous = -1;
      continue;
    }
    if (Code == EndOfInformation) return LzwStatus::EndCode;

    if (Previous < 0) {
      if (Code >= Clear) return LzwStatus::BadCode;
      Emit(Code);
      Previous = Code;
      continue;
    }
    if (Code > Next || (Code == Next && Next >= kTableSize))
      return LzwStatus::BadCode;

    if (Next < kTableSize) {
      // Code == Next is the string of Previous followed by its own first
      // byte; either way the new entry ends in the first byte of Code.
      const uint8_t Byte = Code == Next ? First[Previous] : First[Code];
      Prefix[Next] = uint16_t(Previous);
      Suffix[Next] = Byte;
      First[Next] = First[Previous];
      Length[Next] = uint16_t(Length[Previous] + 1);
      ++Next;
      if (Next + Early >= (1 << Width) && Width < kMaxCodeBits) ++Width;
    }
    if (!Emit(Code)) return LzwStatus::OutputFull;
    Previous = Code;
  }
}

}  // namespace kerfa
