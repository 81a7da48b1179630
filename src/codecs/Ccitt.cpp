#include "codecs/Ccitt.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "common/CodecFailure.h"

namespace kerfa {

namespace {

struct TCode {
  uint8_t Length;
  uint16_t Bits;
  uint16_t Run;
};

// ITU-T T.4 table 2: terminating codes, run lengths 0 to 63.
constexpr TCode kT4Table2White[] = {
    {8, 0b00110101, 0},  {6, 0b000111, 1},    {4, 0b0111, 2},
    {4, 0b1000, 3},      {4, 0b1011, 4},      {4, 0b1100, 5},
    {4, 0b1110, 6},      {4, 0b1111, 7},      {5, 0b10011, 8},
    {5, 0b10100, 9},     {5, 0b00111, 10},    {5, 0b01000, 11},
    {6, 0b001000, 12},   {6, 0b000011, 13},   {6, 0b110100, 14},
    {6, 0b110101, 15},   {6, 0b101010, 16},   {6, 0b101011, 17},
    {7, 0b0100111, 18},  {7, 0b0001100, 19},  {7, 0b0001000, 20},
    {7, 0b0010111, 21},  {7, 0b0000011, 22},  {7, 0b0000100, 23},
    {7, 0b0101000, 24},  {7, 0b0101011, 25},  {7, 0b0010011, 26},
    {7, 0b0100100, 27},  {7, 0b0011000, 28},  {8, 0b00000010, 29},
    {8, 0b00000011, 30}, {8, 0b00011010, 31}, {8, 0b00011011, 32},
    {8, 0b00010010, 33}, {8, 0b00010011, 34}, {8, 0b00010100, 35},
    {8, 0b00010101, 36}, {8, 0b00010110, 37}, {8, 0b00010111, 38},
    {8, 0b00101000, 39}, {8, 0b00101001, 40}, {8, 0b00101010, 41},
    {8, 0b00101011, 42}, {8, 0b00101100, 43}, {8, 0b00101101, 44},
    {8, 0b00000100, 45}, {8, 0b00000101, 46}, {8, 0b00001010, 47},
    {8, 0b00001011, 48}, {8, 0b01010010, 49}, {8, 0b01010011, 50},
    {8, 0b01010100, 51}, {8, 0b01010101, 52}, {8, 0b00100100, 53},
    {8, 0b00100101, 54}, {8, 0b01011000, 55}, {8, 0b01011001, 56},
    {8, 0b01011010, 57}, {8, 0b01011011, 58}, {8, 0b01001010, 59},
    {8, 0b01001011, 60}, {8, 0b00110010, 61}, {8, 0b00110011, 62},
    {8, 0b00110100, 63},
};

constexpr TCode kT4Table2Black[] = {
    {10, 0b0000110111, 0},
    {3, 0b010, 1},
    {2, 0b11, 2},
    {2, 0b10, 3},
    {3, 0b011, 4},
    {4, 0b0011, 5},
    {4, 0b0010, 6},
    {5, 0b00011, 7},
    {6, 0b000101, 8},
    {6, 0b000100, 9},
    {7, 0b0000100, 10},
    {7, 0b0000101, 11},
    {7, 0b0000111, 12},
    {8, 0b00000100, 13},
    {8, 0b00000111, 14},
    {9, 0b000011000, 15},
    {10, 0b0000010111, 16},
    {10, 0b0000011000, 17},
    {10, 0b0000001000, 18},
    {11, 0b00001100111, 19},
    {11, 0b00001101000, 20},
    {11, 0b00001101100, 21},
    {11, 0b00000110111, 22},
    {11, 0b00000101000, 23},
    {11, 0b00000010111, 24},
    {11, 0b00000011000, 25},
    {12, 0b000011001010, 26},
    {12, 0b000011001011, 27},
    {12, 0b000011001100, 28},
    {12, 0b000011001101, 29},
    {12, 0b000001101000, 30},
    {12, 0b000001101001, 31},
    {12, 0b000001101010, 32},
    {12, 0b000001101011, 33},
    {12, 0b000011010010, 34},
    {12, 0b000011010011, 35},
    {12, 0b000011010100, 36},
    {12, 0b000011010101, 37},
    {12, 0b000011010110, 38},
    {12, 0b000011010111, 39},
    {12, 0b000001101100, 40},
    {12, 0b000001101101, 41},
    {12, 0b000011011010, 42},
    {12, 0b000011011011, 43},
    {12, 0b000001010100, 44},
    {12, 0b000001010101, 45},
    {12, 0b000001010110, 46},
    {12, 0b000001010111, 47},
    {12, 0b000001100100, 48},
    {12, 0b000001100101, 49},
    {12, 0b000001010010, 50},
    {12, 0b000001010011, 51},
    {12, 0b000000100100, 52},
    {12, 0b000000110111, 53},
    {12, 0b000000111000, 54},
    {12, 0b000000100111, 55},
    {12, 0b000000101000, 56},
    {12, 0b000001011000, 57},
    {12, 0b000001011001, 58},
    {12, 0b000000101011, 59},
    {12, 0b000000101100, 60},
    {12, 0b000001011010, 61},
    {12, 0b000001100110, 62},
    {12, 0b000001100111, 63},
};

// ITU-T T.4 table 3: make-up codes, run lengths 64 to 1728.
constexpr TCode kT4Table3White[] = {
    {5, 0b11011, 64},       {5, 0b10010, 128},      {6, 0b010111, 192},
    {7, 0b0110111, 256},    {8, 0b00110110, 320},   {8, 0b00110111, 384},
    {8, 0b01100100, 448},   {8, 0b01100101, 512},   {8, 0b01101000, 576},
    {8, 0b01100111, 640},   {9, 0b011001100, 704},  {9, 0b011001101, 768},
    {9, 0b011010010, 832},  {9, 0b011010011, 896},  {9, 0b011010100, 960},
    {9, 0b011010101, 1024}, {9, 0b011010110, 1088}, {9, 0b011010111, 1152},
    {9, 0b011011000, 1216}, {9, 0b011011001, 1280}, {9, 0b011011010, 1344},
    {9, 0b011011011, 1408}, {9, 0b010011000, 1472}, {9, 0b010011001, 1536},
    {9, 0b010011010, 1600}, {6, 0b011000, 1664},    {9, 0b010011011, 1728},
};

constexpr TCode kT4Table3Black[] = {
    {10, 0b0000001111, 64},      {12, 0b000011001000, 128},
    {12, 0b000011001001, 192},   {12, 0b000001011011, 256},
    {12, 0b000000110011, 320},   {12, 0b000000110100, 384},
    {12, 0b000000110101, 448},   {13, 0b0000001101100, 512},
    {13, 0b0000001101101, 576},  {13, 0b0000001001010, 640},
    {13, 0b0000001001011, 704},  {13, 0b0000001001100, 768},
    {13, 0b0000001001101, 832},  {13, 0b0000001110010, 896},
    {13, 0b0000001110011, 960},  {13, 0b0000001110100, 1024},
    {13, 0b0000001110101, 1088}, {13, 0b0000001110110, 1152},
    {13, 0b0000001110111, 1216}, {13, 0b0000001010010, 1280},
    {13, 0b0000001010011, 1344}, {13, 0b0000001010100, 1408},
    {13, 0b0000001010101, 1472}, {13, 0b0000001011010, 1536},
    {13, 0b0000001011011, 1600}, {13, 0b0000001100100, 1664},
    {13, 0b0000001100101, 1728},
};

// ITU-T T.4 table 3 (continued): extended make-up codes, both colours.
constexpr TCode kT4Table3Extended[] = {
    {11, 0b00000001000, 1792},  {11, 0b00000001100, 1856},
    {11, 0b00000001101, 1920},  {12, 0b000000010010, 1984},
    {12, 0b000000010011, 2048}, {12, 0b000000010100, 2112},
    {12, 0b000000010101, 2176}, {12, 0b000000010110, 2240},
    {12, 0b000000010111, 2304}, {12, 0b000000011100, 2368},
    {12, 0b000000011101, 2432}, {12, 0b000000011110, 2496},
    {12, 0b000000011111, 2560},
};

enum class TMode : uint8_t {
  None,
  Pass,
  Horizontal,
  V0,
  VR1,
  VR2,
  VR3,
  VL1,
  VL2,
  VL3,
  Extension
};

// ITU-T T.4 table 4: two-dimensional mode codes. The extension code
// 0000001 is followed by three bits; 111 selects uncompressed mode.
constexpr TCode kT4Table4[] = {
    {4, 0b0001, uint16_t(TMode::Pass)},
    {3, 0b001, uint16_t(TMode::Horizontal)},
    {1, 0b1, uint16_t(TMode::V0)},
    {3, 0b011, uint16_t(TMode::VR1)},
    {6, 0b000011, uint16_t(TMode::VR2)},
    {7, 0b0000011, uint16_t(TMode::VR3)},
    {3, 0b010, uint16_t(TMode::VL1)},
    {6, 0b000010, uint16_t(TMode::VL2)},
    {7, 0b0000010, uint16_t(TMode::VL3)},
    {7, 0b0000001, uint16_t(TMode::Extension)},
};

constexpr int kRunBits = 13;                          // longest run code
constexpr int kModeBits = 7;                          // longest mode code
constexpr uint32_t kEol = 0b000000000001;             // 12 bits
constexpr uint32_t kUncompressed1D = 0b000000001111;  // 12 bits

// A run code found by the next kRunBits bits, packed in 16 bits: its length
// in the top four (0: no code), its run in the twelve below.
constexpr int RunCodeLength(uint16_t Entry) { return Entry >> 12; }
constexpr int32_t RunOf(uint16_t Entry) { return Entry & 0x0FFF; }

using TRunTable = std::array<uint16_t, 1 << kRunBits>;

template <size_t... N>
constexpr TRunTable MakeRunTable(const TCode (&... Codes)[N]) {
  TRunTable Table{};
  auto Add = [&](const auto& List) {
    for (const TCode& C : List) {
      const int Shift = kRunBits - C.Length;
      for (int I = 0; I < (1 << Shift); ++I)
        Table[(C.Bits << Shift) | I] = uint16_t(C.Length << 12 | C.Run);
    }
  };
  (Add(Codes), ...);
  return Table;
}

constexpr TRunTable kWhiteRuns =
    MakeRunTable(kT4Table2White, kT4Table3White, kT4Table3Extended);
constexpr TRunTable kBlackRuns =
    MakeRunTable(kT4Table2Black, kT4Table3Black, kT4Table3Extended);

// A mode code found by the next kModeBits bits; Length 0 means no code.
// Offset is a1 - b1 of a vertical mode.
struct TModeCode {
  uint8_t Length;
  TMode Mode;
  int8_t Offset;
};

constexpr int8_t VerticalOffset(TMode Mode) {
  switch (Mode) {
    case TMode::VR1:
      return 1;
    case TMode::VR2:
      return 2;
    case TMode::VR3:
      return 3;
    case TMode::VL1:
      return -1;
    case TMode::VL2:
      return -2;
    case TMode::VL3:
      return -3;
    default:
      return 0;
  }
}

constexpr std::array<TModeCode, 1 << kModeBits> MakeModeTable() {
  std::array<TModeCode, 1 << kModeBits> Table{};
  for (const TCode& C : kT4Table4) {
    const int Shift = kModeBits - C.Length;
    for (int I = 0; I < (1 << Shift); ++I)
      Table[(C.Bits << Shift) | I] = {C.Length, TMode(C.Run),
                                      VerticalOffset(TMode(C.Run))};
  }
  return Table;
}

constexpr std::array<TModeCode, 1 << kModeBits> kModes = MakeModeTable();

// The input's bits, read code by code: up to 64 of them wait in a word,
// the next bit highest, so that looking at a code is a shift. Past the end
// of the data every bit reads as 0, as BitReader's do.
class TCodeBits {
 public:
  TCodeBits(std::span<const uint8_t> Data, FillOrder Order)
      : FData(Data), FOrder(Order) {}

  // The next Count (1..32) bits, the first highest.
  uint32_t Peek(int Count) {
    if (FHeld < Count) Fill();
    return uint32_t(FWord >> (64 - Count));
  }
  void Skip(int Count) {
    FBit += size_t(Count);
    if (Count < FHeld) {
      FWord <<= Count;
      FHeld -= Count;
    } else {
      FHeld = 0;
    }
  }
  uint32_t Read(int Count) {
    const uint32_t Value = Peek(Count);
    Skip(Count);
    return Value;
  }
  void AlignToByte() { SetPosition((FBit + 7) & ~size_t(7)); }

  size_t Position() const { return FBit; }
  void SetPosition(size_t Bit) {
    FBit = Bit;
    FHeld = 0;
  }
  uint32_t BitAt(size_t Bit) const {
    if (Bit >= Size()) return 0;
    const uint8_t Byte = FData[Bit >> 3];
    const int Index = int(Bit & 7);
    return FOrder == FillOrder::MsbFirst ? (Byte >> (7 - Index)) & 1
                                         : (Byte >> Index) & 1;
  }
  size_t Size() const { return FData.size() * 8; }
  // True once the bits read reach past the data.
  bool Overrun() const { return FBit > Size(); }
  bool AtEnd() const { return FBit >= Size(); }
  size_t Remaining() const { return AtEnd() ? 0 : Size() - FBit; }

 private:
  // Loads the eight bytes from the one holding the next bit (zeros past the
  // end of the data), first byte highest, and drops the bits before it.
  void Fill() {
    const size_t First = FBit >> 3;
    uint64_t Word = 0;
    if (First < FData.size() && FData.size() - First >= 8) {
      std::memcpy(&Word, FData.data() + First, 8);
      if constexpr (std::endian::native == std::endian::little)
        Word = __builtin_bswap64(Word);
    } else {
      for (size_t I = 0; I < 8; ++I)
        Word = Word << 8 |
               (First < FData.size() && I < FData.size() - First
                    ? FData[First + I]
                    : 0);
    }
    if (FOrder == FillOrder::LsbFirst) Word = ReversedBytes(Word);
    FWord = Word << (FBit & 7);
    FHeld = 64 - int(FBit & 7);
  }
  // Each byte of Word with its bits in the opposite order.
  static uint64_t ReversedBytes(uint64_t Word) {
    Word = (Word & 0xF0F0F0F0F0F0F0F0) >> 4 | (Word & 0x0F0F0F0F0F0F0F0F) << 4;
    Word = (Word & 0xCCCCCCCCCCCCCCCC) >> 2 | (Word & 0x3333333333333333) << 2;
    return (Word & 0xAAAAAAAAAAAAAAAA) >> 1 | (Word & 0x5555555555555555) << 1;
  }

  std::span<const uint8_t> FData;
  FillOrder FOrder;
  size_t FBit = 0;
  uint64_t FWord = 0;  // the next FHeld bits, from the highest down
  int FHeld = 0;
};

// Skips an EOL code with any fill zeros in front of it.
bool SkipEol(TCodeBits& Bits) {
  size_t Bit = Bits.Position();
  while (Bit < Bits.Size() && Bits.BitAt(Bit) == 0) ++Bit;
  if (Bit >= Bits.Size() || Bit - Bits.Position() < 11) return false;
  Bits.SetPosition(Bit + 1);
  return true;
}

// Thrown when a code needs bits beyond the data: decoding ends there.
struct TEndOfData {};

enum class TColour { White, Black };

TColour Other(TColour C) {
  return C == TColour::White ? TColour::Black : TColour::White;
}

class Decoder {
 public:
  Decoder(std::span<const uint8_t> Input, FillOrder Order, int32_t Width)
      : FBits(Input, Order), FWidth(Width) {
    // Changes of the reference row; the first reference row is all white.
    FReference = {Width, Width};
  }

  TCodeBits& Bits() { return FBits; }

  // One row by one-dimensional coding. Returns false when the data ends
  // before the row does.
  bool Row1D(uint8_t* Row, bool EolEndsRow) {
    FCurrent.clear();
    std::fill(Row, Row + (FWidth + 7) / 8, uint8_t(0xFF));
    int32_t A0 = 0;
    TColour Colour = TColour::White;
    while (A0 < FWidth) {
      if (FBits.AtEnd()) return false;
      if (FBits.Peek(12) == kUncompressed1D) {
        FBits.Skip(12);
        Colour = Uncompressed(Row, A0);
        continue;
      }
      int32_t Run;
      if (!ReadRun(Colour, Run)) {
        if (EolEndsRow) break;  // the rest of the row stays white
        Fail();
      }
      Fill(Row, A0, A0 + Run, Colour);
      A0 += Run;
      if (A0 < FWidth) FCurrent.push_back(A0);
      Colour = Other(Colour);
    }
    FinishRow();
    return !FBits.Overrun();
  }

  // One row by two-dimensional coding against the previous row.
  bool Row2D(uint8_t* Row) {
    FCurrent.clear();
    return Row2DFrom<TPainting::Marks>(Row, -1, TColour::White, 0);
  }

 private:
  // How the pixels of a row are written: its black runs cleared as they
  // are decoded on a white row, or its changes marked and the runs made
  // from the marks at the end of the row (PaintMarks), which costs no
  // branch per run.
  enum class TPainting { Runs, Marks };

  // The rest of a two-dimensional row from a0 on, its colour there and the
  // reference change where the search for b1 goes on.
  template <TPainting Painting>
  bool Row2DFrom(uint8_t* Row, int32_t A0, TColour Colour, size_t B) {
    // The bits and the reference row are held in locals for the loop: the
    // stores to Row may alias any member, which would reload them after
    // every code.
    TCodeBits Bits = FBits;
    const int32_t* const Reference = FReference.data();
    const size_t References = FReference.size();
    const int32_t Width = FWidth;
    bool Uncompressed = false;
    try {
      while (A0 < Width) {
        if (Bits.AtEnd()) break;
        // b1: the first change of the reference row right of a0 to the
        // colour opposite a0's; changes at even indexes are to black. The
        // changes never go down and a0 never goes left, so the one found
        // for the last code was right of every change of its colour
        // before it: the search goes on from there, or from the change
        // just before it when the colour wanted is the other one.
        const size_t Parity = Colour == TColour::White ? 0 : 1;
        if ((B & 1) != Parity) B = B == 0 ? 1 : B - 1;
        while (Reference[B] <= A0) B += 2;
        const int32_t B1 = Reference[B];
        const int32_t B2 = B + 1 < References ? Reference[B + 1] : Width;
        const int32_t Start = std::max(A0, 0);

        const TModeCode Code = kModes[Bits.Peek(kModeBits)];
        if (Code.Length == 0) FailOrEnd(Bits, kModeBits);
        Skip(Bits, Code.Length);
        if (Code.Mode >= TMode::V0 && Code.Mode <= TMode::VL3) {
          const int32_t A1 = B1 + Code.Offset;
          if (A1 < Start || A1 > Width) Fail();
          Paint<Painting>(Row, Start, A1, Colour);
          Change(A1);
          A0 = A1;
          Colour = Other(Colour);
        } else if (Code.Mode == TMode::Horizontal) {
          int32_t Run1, Run2;
          if (!ReadRun(Bits, Colour, Run1) ||
              !ReadRun(Bits, Other(Colour), Run2))
            Fail();
          Paint<Painting>(Row, Start, Start + Run1, Colour);
          Paint<Painting>(Row, Start + Run1, Start + Run1 + Run2,
                          Other(Colour));
          A0 = Start + Run1 + Run2;
          Change(Start + Run1);
          Change(A0);
        } else if (Code.Mode == TMode::Pass) {
          Paint<Painting>(Row, Start, B2, Colour);
          A0 = B2;
        } else {  // TMode::Extension
          if (Bits.Read(3) != 0b111) Fail();
          A0 = Start;
          if constexpr (Painting == TPainting::Marks) {
            Uncompressed = true;
            break;
          } else {
            FBits = Bits;
            Colour = this->Uncompressed(Row, A0);
            Bits = FBits;
          }
        }
      }
    } catch (...) {
      if constexpr (Painting == TPainting::Marks) PaintMarks(Row, A0, Colour);
      throw;
    }
    FBits = Bits;
    if constexpr (Painting == TPainting::Marks) PaintMarks(Row, A0, Colour);
    if (Uncompressed) {
      // Literal pixels are written as they come, and so is the rest of
      // the row.
      Colour = this->Uncompressed(Row, A0);
      return Row2DFrom<TPainting::Runs>(Row, A0, Colour, B);
    }
    if (A0 < Width) return false;  // the data ended first
    FinishRow();
    return !FBits.Overrun();
  }

  [[noreturn]] void Fail() const {
    throw ECodecFailure(TCodecFailure::cfBadHeader);
  }
  // No code matched: the data ended, or it is broken.
  [[noreturn]] void FailOrEnd(const TCodeBits& Bits, int CodeBits) const {
    if (Bits.Remaining() < size_t(CodeBits)) throw TEndOfData{};
    Fail();
  }
  [[noreturn]] void FailOrEnd(int CodeBits) const {
    FailOrEnd(FBits, CodeBits);
  }
  static void Skip(TCodeBits& Bits, int Count) {
    Bits.Skip(Count);
    if (Bits.Overrun()) throw TEndOfData{};
  }
  void Skip(int Count) { Skip(FBits, Count); }

  // A run: make-up codes and one terminating code. False at an EOL.
  bool ReadRun(TCodeBits& Bits, TColour Colour, int32_t& Run) const {
    const TRunTable& Table =
        Colour == TColour::White ? kWhiteRuns : kBlackRuns;
    Run = 0;
    for (;;) {
      const uint32_t Next = Bits.Peek(kRunBits);
      const uint16_t Code = Table[Next];
      if (RunCodeLength(Code) == 0) {
        if ((Next >> 1) == kEol && SkipEol(Bits)) return false;
        FailOrEnd(Bits, kRunBits);
      }
      Skip(Bits, RunCodeLength(Code));
      Run += RunOf(Code);
      if (Run > FWidth) Fail();
      if (RunOf(Code) < 64) return true;
    }
  }
  bool ReadRun(TColour Colour, int32_t& Run) {
    return ReadRun(FBits, Colour, Run);
  }

  // Uncompressed mode (ITU-T T.4 annex, T.6 table 5): literal pixels until
  // an exit code, which names the colour of the run that follows.
  TColour Uncompressed(uint8_t* Row, int32_t& A0) {
    TColour Last = TColour::White;
    for (;;) {
      int Zeros = 0;
      while (Zeros < 11 && FBits.Peek(Zeros + 1) == 0) ++Zeros;
      if (Zeros > 10) FailOrEnd(Zeros + 1);
      if (Zeros >= 6) {
        Skip(Zeros + 1);
        const TColour Next = FBits.Read(1) ? TColour::Black : TColour::White;
        if (FBits.Overrun()) throw TEndOfData{};
        Pixels(Row, A0, Zeros - 6, TColour::White, Last);
        if (Next != Last && A0 > 0 && A0 < FWidth) FCurrent.push_back(A0);
        return Next;
      }
      Skip(Zeros + 1);
      Pixels(Row, A0, Zeros, TColour::White, Last);
      if (Zeros < 5) Pixels(Row, A0, 1, TColour::Black, Last);
    }
  }

  void Pixels(uint8_t* Row, int32_t& A0, int Count, TColour Colour,
              TColour& Last) {
    if (Count == 0) return;
    if (A0 + Count > FWidth) Fail();
    if (Colour != Last && A0 > 0) FCurrent.push_back(A0);
    Fill(Row, A0, A0 + Count, Colour);
    A0 += Count;
    Last = Colour;
  }

  void Change(int32_t X) {
    if (X > FWidth) Fail();
    if (X < FWidth) FCurrent.push_back(X);
  }

  void Fill(uint8_t* Row, int32_t From, int32_t To, TColour Colour) {
    if (To > FWidth) Fail();
    if (Colour == TColour::White || From >= To) return;  // rows start white
    // The bits of pixels From.. in the first byte and ..To - 1 in the last,
    // whole bytes between. Bounds: every caller passes From >= 0 and To is
    // at most FWidth here, so the bytes touched, From / 8 to (To - 1) / 8,
    // lie in the row's (FWidth + 7) / 8.
    const int32_t First = From >> 3, Last = (To - 1) >> 3;
    const uint8_t Head = uint8_t(0xFF >> (From & 7));
    const uint8_t Tail = uint8_t(0xFF00 >> (((To - 1) & 7) + 1));
    if (First == Last) {
      Row[First] &= uint8_t(~(Head & Tail));
      return;
    }
    Row[First] &= uint8_t(~Head);
    std::fill(Row + First + 1, Row + Last, uint8_t(0));
    Row[Last] &= uint8_t(~Tail);
  }

  // The pixels From to To of a two-dimensional row, of Colour.
  template <TPainting Painting>
  void Paint(uint8_t* Row, int32_t From, int32_t To, TColour Colour) {
    if constexpr (Painting == TPainting::Runs)
      Fill(Row, From, To, Colour);
    else if (To > FWidth)
      Fail();
  }

  // Makes the pixels of a row from its changes, FCurrent: each change
  // marks its pixel, and a pixel is black where an odd number of marks lie
  // at or left of it. The row was decoded up to A0, where it is of Colour;
  // from A0 on it stays white, and so do the bits past the last pixel.
  void PaintMarks(uint8_t* Row, int32_t A0, TColour Colour) const {
    const size_t Bytes = size_t(FWidth + 7) / 8;
    std::fill(Row, Row + Bytes, uint8_t(0));
    auto Mark = [Row](int32_t X) { Row[X >> 3] ^= uint8_t(0x80 >> (X & 7)); };
    for (const int32_t X : FCurrent) Mark(X);
    if (Colour == TColour::Black && A0 >= 0 && A0 < FWidth) Mark(A0);
    // All ones when the pixel before the next byte is black.
    uint64_t Carry = 0;
    size_t I = 0;
    for (; I + 8 <= Bytes; I += 8) {
      uint64_t Word;
      std::memcpy(&Word, Row + I, 8);
      if constexpr (std::endian::native == std::endian::little)
        Word = __builtin_bswap64(Word);
      for (int Shift = 1; Shift < 64; Shift *= 2) Word ^= Word >> Shift;
      Word ^= Carry;
      Carry = 0 - (Word & 1);
      Word = ~Word;
      if constexpr (std::endian::native == std::endian::little)
        Word = __builtin_bswap64(Word);
      std::memcpy(Row + I, &Word, 8);
    }
    for (; I < Bytes; ++I) {
      uint8_t Byte = Row[I];
      for (int Shift = 1; Shift < 8; Shift *= 2) Byte ^= uint8_t(Byte >> Shift);
      Byte ^= uint8_t(Carry);
      Carry = 0 - uint64_t(Byte & 1);
      Row[I] = uint8_t(~Byte);
    }
    if (FWidth % 8 != 0) Row[Bytes - 1] |= uint8_t(0xFF >> (FWidth % 8));
  }

  void FinishRow() {
    FReference.swap(FCurrent);
    FReference.push_back(FWidth);
    FReference.push_back(FWidth);
  }

  TCodeBits FBits;
  int32_t FWidth;
  std::vector<int32_t> FReference;
  std::vector<int32_t> FCurrent;
};

void DecodeRows(Decoder& D, CcittCoding Coding, int32_t Rows,
                std::span<uint8_t> Output, size_t RowBytes, int32_t& Reached);

}  // namespace

int32_t DecodeCcitt(std::span<const uint8_t> Input, CcittCoding Coding,
                    FillOrder Order, int32_t Width, int32_t Rows,
                    std::span<uint8_t> Output, size_t RowBytes) {
  if (Width <= 0 || Rows <= 0) return 0;
  if (RowBytes < size_t(Width + 7) / 8 ||
      Output.size() / RowBytes < size_t(Rows))
    throw std::invalid_argument("DecodeCcitt: output smaller than the rows");
  Decoder D(Input, Order, Width);
  int32_t Reached = 0;
  try {
    DecodeRows(D, Coding, Rows, Output, RowBytes, Reached);
  } catch (const TEndOfData&) {
    // The data ended inside a row: what it held stays, the rest of the
    // picture is left as the caller made it.
  }
  return Reached;
}

namespace {

void DecodeRows(Decoder& D, CcittCoding Coding, int32_t Rows,
                std::span<uint8_t> Output, size_t RowBytes, int32_t& Reached) {
  for (int32_t Y = 0; Y < Rows; ++Y) {
    if (D.Bits().AtEnd()) return;
    Reached = Y + 1;
    uint8_t* Row = Output.data() + size_t(Y) * RowBytes;
    bool Complete;
    switch (Coding) {
      case CcittCoding::ModifiedHuffman:
        Complete = D.Row1D(Row, false);
        D.Bits().AlignToByte();
        break;
      case CcittCoding::T4OneDimensional:
        SkipEol(D.Bits());
        Complete = D.Row1D(Row, true);
        break;
      case CcittCoding::T4TwoDimensional:
        SkipEol(D.Bits());
        Complete = D.Bits().Read(1) ? D.Row1D(Row, true) : D.Row2D(Row);
        break;
      case CcittCoding::T6:
        Complete = D.Row2D(Row);
        break;
    }
    if (!Complete) return;
  }
}

}  // namespace

}  // namespace kerfa
