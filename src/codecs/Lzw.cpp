#include "codecs/Lzw.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace kerfa {

namespace {

constexpr int kMaxCodeBits = 12;
constexpr int kTableSize = 1 << kMaxCodeBits;

// The next code of Width bits, packed from the least significant bit
// (GIF89a) or from the most significant bit (TIFF 6.0); -1 when the input
// runs out first.
int ReadCode(BitReader& Reader, int Width) {
  if (Reader.HasWord())
    return int(Reader.Order() == BitOrder::LsbFirst
                   ? Reader.ReadLowFirstFromWord(Width)
                   : Reader.ReadFromWord(Width));
  if (Reader.Remaining() < size_t(Width)) return -1;
  return int(Reader.Order() == BitOrder::LsbFirst ? Reader.ReadLowFirst(Width)
                                                  : Reader.Read(Width));
}

// The string of every literal code, and eight bytes more for CopyString to
// read past the last. A GIF may declare a minimum code size of up to 11
// bits, so literals run to 2047; a literal above 255 stands for its low
// eight bits, as an index byte can hold no more.
constexpr size_t kLiteralCount = size_t(1) << (kMaxCodeBits - 1);
constexpr std::array<uint8_t, kLiteralCount + 8> MakeLiterals() {
  std::array<uint8_t, kLiteralCount + 8> Bytes{};
  for (size_t I = 0; I < kLiteralCount; ++I) Bytes[I] = uint8_t(I);
  return Bytes;
}
constexpr std::array<uint8_t, kLiteralCount + 8> kLiterals = MakeLiterals();

// Copies Count bytes from From to To, eight at a time: up to seven bytes
// after Count are written too (the caller has room for them; later strings
// write over them) and read from after From (a string ends at least Count
// bytes before To, so what a word brings past Count is all that a copied
// word can have changed).
// Bounds: the last word read ends before From + Count + 8, which lies in
// kLiterals for a literal (padded by eight) and at or before To + 8 for a
// string written earlier; the last word written ends before To + Count + 8,
// which the caller checks against the output's end.
void CopyString(uint8_t* To, const uint8_t* From, size_t Count) {
  for (size_t I = 0; I < Count; I += 8) {
    uint64_t Word;
    std::memcpy(&Word, From + I, 8);
    std::memcpy(To + I, &Word, 8);
  }
}

}  // namespace

LzwDecoder::LzwDecoder(int MinCodeSize, LzwBitOrder Order,
                       LzwEarlyChange EarlyChange)
    : FMinCodeSize(std::clamp(MinCodeSize, 0, kMaxCodeBits - 1)),
      FOrder(Order),
      FEarlyChange(EarlyChange) {}

LzwStatus LzwDecoder::Decode(std::span<const uint8_t> Input,
                             std::vector<uint8_t>& Output, size_t MaxOutput) {
  const size_t Start = Output.size();
  if (Start >= MaxOutput) return LzwStatus::OutputFull;
  Output.resize(MaxOutput);
  size_t Written = 0;
  const LzwStatus Status =
      Decode(Input, std::span(Output).subspan(Start), Written);
  Output.resize(Start + Written);
  return Status;
}

LzwStatus LzwDecoder::Decode(std::span<const uint8_t> Input,
                             std::span<uint8_t> Output, size_t& Written) {
  // A string of the table is a string already written: the entry made
  // after a code is the string of the previous code (where it was written)
  // and one byte more, the byte that follows it there. So each entry is
  // only a place and a length; a literal's place is its byte in kLiterals.
  std::array<const uint8_t*, kTableSize> Source;
  std::array<uint16_t, kTableSize> Length;

  const int Clear = 1 << FMinCodeSize;
  const int EndOfInformation = Clear + 1;
  for (int I = 0; I < Clear; ++I) {
    Source[I] = kLiterals.data() + I;
    Length[I] = 1;
  }
  // NOTE: GIF89a appendix F asks encoders to declare a code size of 2 for
  // two-colour images; a stream that declares 1 anyway starts with 2-bit
  // codes, which is how other decoders read it.
  const int StartWidth = FMinCodeSize + 1;
  const int Early = FEarlyChange == LzwEarlyChange::Yes ? 1 : 0;

  BitReader Reader(Input, FOrder);
  uint8_t* const Out = Output.data();
  const size_t Size = Output.size();
  size_t Pos = 0;
  int Width = StartWidth;
  int Next = Clear + 2;
  int Previous = -1;
  size_t PreviousPos = 0;     // where the previous code's string was written
  size_t PreviousLength = 0;  // and its length

  for (;;) {
    Written = Pos;
    if (Pos >= Size) return LzwStatus::OutputFull;
    const int Code = ReadCode(Reader, Width);
    if (Code < 0) return LzwStatus::EndOfInput;
    if (Code == Clear) {
      Width = StartWidth;
      Next = Clear + 2;
      Previous = -1;
      continue;
    }
    if (Code == EndOfInformation) return LzwStatus::EndCode;

    // The code of the entry about to be made: the previous string and its
    // own first byte, not written yet.
    const bool Fresh = Code == Next;
    if (Previous >= 0) {
      if (Code > Next || (Fresh && Next >= kTableSize))
        return LzwStatus::BadCode;
      if (Next < kTableSize) {
        Source[Next] = Out + PreviousPos;
        Length[Next] = uint16_t(PreviousLength + 1);
        ++Next;
        if (Next + Early >= (1 << Width) && Width < kMaxCodeBits) ++Width;
      }
    } else if (Code >= Clear) {
      return LzwStatus::BadCode;
    }

    // The string of Code, cut short at the end of the output.
    const size_t Room = Size - Pos;
    const size_t Len = Length[Code];
    if (!Fresh && Len + 8 <= Room) {
      CopyString(Out + Pos, Source[Code], Len);
    } else {
      const size_t Take = std::min(Len, Room);
      if (Fresh) {
        const size_t Copied = std::min(Take, PreviousLength);
        std::memcpy(Out + Pos, Out + PreviousPos, Copied);
        if (Take > Copied) Out[Pos + Copied] = Out[PreviousPos];
      } else {
        std::memcpy(Out + Pos, Source[Code], Take);
      }
      if (Take < Len) {
        Written = Size;
        return LzwStatus::OutputFull;
      }
    }
    PreviousPos = Pos;
    PreviousLength = Len;
    Pos += Len;
    Previous = Code;
  }
}

}  // namespace kerfa
