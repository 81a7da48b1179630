#include "JpegCodeCopy.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "common/Bitmap.h"
#include "common/OrderedWork.h"

namespace kerfa {
namespace {

// ITU-T T.81 markers.
constexpr uint8_t kSof0 = 0xC0, kSof1 = 0xC1, kDht = 0xC4, kSoi = 0xD8,
                  kEoi = 0xD9, kSos = 0xDA, kDqt = 0xDB, kDnl = 0xDC,
                  kDri = 0xDD, kTem = 0x01;

constexpr int kFastBits = 9;
// An AC table reads up to two codes at once from this many bits (a longer
// code is looked up the canonical way).
constexpr int kPairBits = 11;
// The most a walk notes down: more marks than this leave the file to the
// decoder, more units than this keep the walk on one thread.
constexpr uint64_t kMaxMarkBytes = uint64_t(256) << 20;
// A second walk started near the middle of the data starts again at most
// this many times when the bits it reads are no codes.
constexpr int kStartTries = 256;
// Where it starts, in hundredths of the data: a little past the middle,
// since noting every unit it passes makes it about a tenth slower than the
// first walk.
constexpr size_t kSecondStartsAt = 53;
// It tells a first walk waiting for it how far it has come every so many
// units.
constexpr size_t kNoticeUnits = 64;

// A Huffman table as ITU-T T.81 Annex C builds it.
struct THuffman {
  bool Defined = false;
  uint8_t Counts[17] = {};  // codes of each length 1..16
  std::vector<uint8_t> Symbols;
  // Decoding: for a DC table, the next kFastBits bits' code: its length
  // << 8 | its symbol, 0 for a longer code.
  uint16_t Fast[1 << kFastBits] = {};
  // For an AC table, the next kPairBits bits' first code and, when its
  // value's bits and the whole of another code fit in them too, the code
  // after it: the length of both with their values' bits (low byte: a
  // shift count as it is), the first's alone (second byte), the first's
  // AcStep (third) and both steps together (high byte); 0 where the first
  // code is longer.
  uint32_t Pair[1 << kPairBits] = {};
  int32_t MaxCode[18] = {};
  int32_t ValOffset[18] = {};
  // Coding: each symbol's code and its length (0: the table lacks it).
  uint16_t Code[256] = {};
  uint8_t Size[256] = {};
};

// How far an AC code moves the coefficient index, as a decoder counts:
// past the zeros of its run and its own coefficient; 16 for a run of 16
// zeros; past the end for an end of block.
int AcStep(int Symbol) {
  if (Symbol & 15) return (Symbol >> 4) + 1;
  return (Symbol >> 4) == 15 ? 16 : 64;
}

// The code the top bits of Bits (Room of them) start with: its length and
// symbol, or false where none of Room bits or fewer is one.
bool CodeIn(const THuffman& T, uint32_t Bits, int Room, int& Length,
            int& Symbol) {
  for (int L = 1; L <= Room; ++L) {
    const int32_t Code = int32_t(Bits >> (Room - L));
    if (T.Counts[L] && Code <= T.MaxCode[L]) {
      Length = L;
      Symbol = T.Symbols[size_t(Code + T.ValOffset[L])];
      return true;
    }
  }
  return false;
}

void BuildPairs(THuffman& T) {
  for (uint32_t I = 0; I < (1u << kPairBits); ++I) {
    int L1, S1;
    if (!CodeIn(T, I, kPairBits, L1, S1)) {
      T.Pair[I] = 0;
      continue;
    }
    const uint32_t Advance1 = uint32_t(L1 + (S1 & 15));
    const uint32_t Step1 = uint32_t(AcStep(S1));
    uint32_t Advance = Advance1, Step = Step1;
    int L2, S2;
    if (Step1 < 64 && Advance1 < uint32_t(kPairBits) &&
        CodeIn(T, I & ((1u << (kPairBits - Advance1)) - 1),
               kPairBits - int(Advance1), L2, S2)) {
      Advance += uint32_t(L2 + (S2 & 15));
      Step += uint32_t(AcStep(S2));
    }
    T.Pair[I] = Advance | Advance1 << 8 | Step1 << 16 | Step << 24;
  }
}

// Builds the tables; false for counts no decoder accepts (more symbols
// than 256, a code of all ones, a DC symbol above 15).
bool Build(THuffman& T, bool Dc) {
  size_t Total = 0;
  for (int L = 1; L <= 16; ++L) Total += T.Counts[L];
  if (Total > 256 || Total != T.Symbols.size()) return false;
  std::fill(std::begin(T.Fast), std::end(T.Fast), uint16_t(0));
  std::fill(std::begin(T.Size), std::end(T.Size), uint8_t(0));
  uint32_t Code = 0;
  size_t K = 0;
  for (int L = 1; L <= 16; ++L) {
    if (T.Counts[L]) {
      T.ValOffset[L] = int32_t(K) - int32_t(Code);
      for (int I = 0; I < T.Counts[L]; ++I, ++K, ++Code) {
        // More codes of this length than it has room for.
        if (Code >= (1u << L)) return false;
        const uint8_t Symbol = T.Symbols[K];
        if (Dc && Symbol > 15) return false;
        if (!T.Size[Symbol]) {
          T.Code[Symbol] = uint16_t(Code);
          T.Size[Symbol] = uint8_t(L);
        }
        if (Dc && L <= kFastBits) {
          const int Spare = kFastBits - L;
          for (uint32_t J = 0; J < (1u << Spare); ++J)
            T.Fast[(Code << Spare) | J] = uint16_t(L << 8 | Symbol);
        }
      }
      T.MaxCode[L] = int32_t(Code) - 1;
    } else {
      T.MaxCode[L] = -1;
    }
    if (Code >= (1u << L)) return false;
    Code <<= 1;
  }
  T.MaxCode[17] = 0x7FFFFFFF;
  if (!Dc) BuildPairs(T);
  return true;
}

// The 64 bits from bit Pos on, first bit highest.
inline uint64_t PeekAt(const uint8_t* Bytes, uint64_t Pos) {
  uint64_t Word;
  std::memcpy(&Word, Bytes + (Pos >> 3), 8);
  return __builtin_bswap64(Word) << (Pos & 7);
}

// A code longer than the fast table's: its length and symbol, or false.
inline bool DecodeLong(const THuffman& T, uint64_t Peek, int& Length,
                       int& Symbol) {
  for (int L = kFastBits + 1; L <= 16; ++L) {
    const int32_t Code = int32_t(Peek >> (64 - L));
    if (Code <= T.MaxCode[L]) {
      Length = L;
      Symbol = T.Symbols[size_t(Code + T.ValOffset[L])];
      return true;
    }
  }
  return false;
}

int Category(int32_t Value) {
  const uint32_t Magnitude = uint32_t(Value < 0 ? -Value : Value);
  return Magnitude ? 32 - __builtin_clz(Magnitude) : 0;
}

struct TComponent {
  uint8_t Id = 0;
  int H = 1, V = 1;
  int Blocks = 1;  // in one coding unit
  THuffman* Dc = nullptr;
  THuffman* Ac = nullptr;
};

// What the walk notes at the start of a coding unit in a column where a
// box starts or ends: where its bits start, the DC predictors before it,
// and for each component where its first block's DC code starts and its
// AC codes start (from the unit's start) and that block's DC value. DC
// values are kept as the 16 bits a decoder keeps of them.
struct TMark {
  uint64_t Bit;
  uint16_t Pred[4];
  uint16_t Dc[4];
  uint16_t DcAt[4];
  uint16_t AcAt[4];
};

// A file's bytes, grown without being cleared first.
using TFileBytes = std::vector<uint8_t, DefaultInitAllocator<uint8_t>>;

// Bits into a JPEG file's coded data, a zero byte after each 0xFF. Whole
// words (32 or 64 bits) go out at once when none of their bytes is 0xFF.
class TBitWriter {
 public:
  explicit TBitWriter(TFileBytes& Out) : FOut(Out), FUsed(Out.size()) {}
  // The low Bits bits of Value, Bits 1 to 32.
  void Put(uint32_t Value, int Bits) {
    // Fewer than 32 bits are held before, so at most 63 after.
    FAcc = (FAcc << Bits) | (Value & ((uint64_t(1) << Bits) - 1));
    FCount += Bits;
    if (FCount >= 32) {
      FCount -= 32;
      Emit(uint64_t(uint32_t(FAcc >> FCount)) << 32, 4);
    }
  }
  // Bits From to To of Source (bytes without stuffing, 8 readable past
  // the one holding bit To - 1), 64 at a time.
  void Copy(const uint8_t* Source, uint64_t From, uint64_t To) {
    while (To - From >= 64) {
      uint64_t Word;
      std::memcpy(&Word, Source + From / 8, 8);
      Word = __builtin_bswap64(Word);
      if (const unsigned Shift = unsigned(From % 8))
        Word = Word << Shift | Source[From / 8 + 8] >> (8 - Shift);
      // The bits held go out first; the last FCount of Word stay held.
      Emit(FCount ? FAcc << (64 - FCount) | Word >> FCount : Word, 8);
      FAcc = Word;
      From += 64;
    }
    while (To - From >= 32) {
      Put(uint32_t(PeekAt(Source, From) >> 32), 32);
      From += 32;
    }
    if (To > From) {
      const int Bits = int(To - From);
      Put(uint32_t(PeekAt(Source, From) >> (64 - Bits)), Bits);
    }
  }
  // The last byte filled with one bits; the bytes end where the data does.
  void Finish() {
    if (FCount % 8) Put((1u << (8 - FCount % 8)) - 1, 8 - FCount % 8);
    Room(8);
    while (FCount) {
      FCount -= 8;
      Byte(uint8_t(FAcc >> FCount));
    }
    FOut.resize(FUsed);
  }

 private:
  void Room(size_t Bytes) {
    if (FOut.size() - FUsed < Bytes)
      FOut.resize(std::max(FOut.size() * 2, FUsed + Bytes));
  }
  void Byte(uint8_t B) {
    FOut[FUsed++] = B;
    if (B == 0xFF) FOut[FUsed++] = 0;
  }
  // The first Bytes bytes of Word, highest first (the others zero).
  void Emit(uint64_t Word, int Bytes) {
    Room(16);
    // Some byte of Word is 0xFF exactly when some byte of ~Word is zero
    // (the zero bytes after the ones put out flag nothing).
    if (((~Word - 0x0101010101010101u) & Word & 0x8080808080808080u) == 0) {
      const uint64_t Big = __builtin_bswap64(Word);
      std::memcpy(FOut.data() + FUsed, &Big, 8);
      FUsed += size_t(Bytes);
      return;
    }
    for (int I = 0; I < Bytes; ++I) Byte(uint8_t(Word >> (56 - 8 * I)));
  }

  TFileBytes& FOut;
  size_t FUsed;
  uint64_t FAcc = 0;
  int FCount = 0;
};

uint16_t Big16(const uint8_t* P) { return uint16_t(P[0] << 8 | P[1]); }

// The scan's coded data as the file holds it: a zero byte stuffed after
// each 0xFF, ended by a marker (0xFF and a byte neither zero nor 0xFF).
// A place in it is a bit of a byte counted from Base, never of a stuffed
// zero.
struct TCoded {
  const uint8_t* Base;  // the first byte after the scan's header
  const uint8_t* End;   // the end of the file
};

// Whether the data ends, after bit Bit, in the picture's end marker (with
// any bytes between, as a decoder skips them).
bool EndsInEoi(const TCoded& Data, uint64_t Bit) {
  const uint8_t* P = Data.Base + (Bit + 7) / 8;
  const uint8_t* End = Data.End;
  while (P < End) {
    const void* Found = std::memchr(P, 0xFF, size_t(End - P));
    if (!Found) return false;
    const uint8_t* F = static_cast<const uint8_t*>(Found);
    if (F + 1 >= End) return false;
    if (F[1] == 0) {
      P = F + 2;
      continue;
    }
    const uint8_t* R = F + 1;
    while (R < End && *R == 0xFF) ++R;
    return R < End && *R == kEoi;
  }
  return false;
}

// A stretch of the coded data without its stuffing, for its bits to be
// copied: places in the data become bit offsets into Bytes.
class TStretch {
 public:
  // Places From to To of Data.
  void Take(const TCoded& Data, uint64_t From, uint64_t To) {
    const uint8_t* P = Data.Base + From / 8;
    const uint8_t* End = Data.Base + (To + 7) / 8;
    FFirst = From / 8;
    FBytes.clear();
    FStuffed.clear();
    FCursor = 0;
    while (P < End) {
      const void* Found = std::memchr(P, 0xFF, size_t(End - P));
      const uint8_t* Stop = Found ? static_cast<const uint8_t*>(Found) + 1 : End;
      FBytes.insert(FBytes.end(), P, Stop);
      P = Stop;
      // The zero after a 0xFF (at a place's byte only past To).
      if (Found && P < End) FStuffed.push_back(uint64_t(P++ - Data.Base));
    }
    // What PeekAt reads past the last byte.
    FBytes.insert(FBytes.end(), 8, uint8_t(0));
  }
  // The offset in Bytes of place Bit; asked with Bit growing.
  uint64_t At(uint64_t Bit) {
    while (FCursor < FStuffed.size() && FStuffed[FCursor] < Bit / 8) ++FCursor;
    return (Bit / 8 - FFirst - FCursor) * 8 + Bit % 8;
  }
  const uint8_t* Bytes() const { return FBytes.data(); }

 private:
  std::vector<uint8_t> FBytes;
  std::vector<uint64_t> FStuffed;  // the stuffed zeros passed over
  uint64_t FFirst = 0;
  size_t FCursor = 0;
};

// Walks coding units from a bit of the coded data, reading every code and
// storing nothing but what a mark asks for. The bits ahead are kept in a
// register, topped up to at least 56 before each code from the byte after
// the last one taken in: 8 bytes at once up to the next 0xFF, byte by byte
// from there, a stuffed zero passed over. At a marker or the
// end of the file the data has ended: zeros are read from there on, and
// a unit that reads them ends past EndBits.
class TWalker {
 public:
  // From Bit, or from the next byte where Bit lies in a stuffed zero.
  TWalker(const TCoded& Data, uint64_t Bit, const TComponent* Comps,
          int Count)
      : FBase(Data.Base),
        FEnd(Data.End) {
    for (int C = 0; C < Count; ++C)
      for (int B = 0; B < Comps[C].Blocks; ++B)
        FPlan[FBlocks++] = {Comps[C].Dc, Comps[C].Ac, C, B == 0};
    const size_t Size = size_t(FEnd - FBase);
    size_t Byte = size_t(std::min<uint64_t>(Bit / 8, Size));
    if (Byte > 0 && Byte < Size && FBase[Byte] == 0 && FBase[Byte - 1] == 0xFF)
      Bit = uint64_t(++Byte) * 8;
    FNext = FBase + Byte;
    TopUp(FNext, FBuffer, FHeld, FClear);
    FBuffer <<= Bit % 8;
    FHeld -= unsigned(Bit % 8);
  }
  uint64_t Position() const { return PositionOf(FNext, FHeld); }
  // Where the data ends (its marker), once a top-up has reached it.
  uint64_t EndBits() const { return FEndBits; }
  // The byte read next.
  size_t Next() const { return size_t(FNext - FBase); }

  // One unit; its start and the predictors before it, and its first
  // blocks' DC values and places, into Mark when given. False for bits no
  // code of the tables starts with.
  bool Unit(TMark* Mark) {
    return Mark ? Walk<true>(Mark) : Walk<false>(nullptr);
  }

  uint16_t Pred[4] = {};

 private:
  // One unit, its blocks in the order the plan lists them; noting them
  // down is left out of the walk that notes nothing.
  template <bool Marking>
  bool Walk(TMark* Mark) {
    const uint8_t* Next = FNext;
    uint64_t Buffer = FBuffer;
    unsigned Held = FHeld;
    uintptr_t Clear = FClear;
    auto TopUp = [&] { this->TopUp(Next, Buffer, Held, Clear); };
    auto Position = [&] { return PositionOf(Next, Held); };
    uint64_t Start = 0;
    if constexpr (Marking) {
      Start = Mark->Bit = Position();
      std::copy(Pred, Pred + 4, Mark->Pred);
    }
    for (int I = 0; I < FBlocks; ++I) {
      const TBlockPlan& Block = FPlan[I];
      const THuffman& Dc = *Block.Dc;
      const THuffman& Ac = *Block.Ac;
      const int C = Block.C;
      if constexpr (Marking)
        if (Block.First) Mark->DcAt[C] = uint16_t(Position() - Start);
      TopUp();
      int Length, Symbol;
      const uint16_t Fast = Dc.Fast[Buffer >> (64 - kFastBits)];
      if (Fast) {
        Length = Fast >> 8;
        Symbol = Fast & 0xFF;
      } else if (!DecodeLong(Dc, Buffer, Length, Symbol)) {
        return false;
      }
      // The value's bits, read off the walk's way to the next code.
      const uint64_t Value = Buffer << Length;
      Buffer <<= Length + Symbol;
      Held -= unsigned(Length + Symbol);
      int32_t Diff = 0;
      if (Symbol) {
        const int32_t Raw = int32_t(Value >> (64 - Symbol));
        Diff = Raw < (1 << (Symbol - 1)) ? Raw - (1 << Symbol) + 1 : Raw;
      }
      Pred[C] = uint16_t(Pred[C] + uint16_t(Diff));
      if constexpr (Marking)
        if (Block.First) {
          Mark->AcAt[C] = uint16_t(Position() - Start);
          Mark->Dc[C] = Pred[C];
        }
      // The AC codes, counted as a decoder counts them, two at a time
      // where they are short: the second is taken only when the block
      // goes on after the first.
      for (int K = 1; K < 64;) {
        TopUp();
        const uint32_t Entry = Ac.Pair[Buffer >> (64 - kPairBits)];
        unsigned Advance;
        if (Entry) {
          if (K + int(Entry >> 16 & 0xFF) > 63) {
            Advance = Entry >> 8 & 0xFF;
            K = 64;
          } else {
            Advance = Entry & 0xFF;
            K += int(Entry >> 24);
          }
        } else {
          if (!DecodeLong(Ac, Buffer, Length, Symbol)) return false;
          Advance = unsigned(Length + (Symbol & 15));
          K += AcStep(Symbol);
        }
        Buffer <<= Advance;
        Held -= Advance;
      }
    }
    FNext = Next;
    FBuffer = Buffer;
    FHeld = Held;
    FClear = Clear;
    return true;
  }

  // The place of the first bit held: Held bits before the end of what was
  // taken in, whole bytes back from Next (the zeros read past the end
  // first), passing over stuffed zeros.
  uint64_t PositionOf(const uint8_t* Next, unsigned Held) const {
    const uint64_t Real = uint64_t(Next - FBase);
    uint64_t Byte = Real + FFed;
    const unsigned Back = (Held + 7) / 8;
    for (unsigned I = 0; I < Back; ++I) {
      --Byte;
      if (Byte < Real && Byte > 0 && FBase[Byte] == 0 &&
          FBase[Byte - 1] == 0xFF)
        --Byte;
    }
    return Byte * 8 + (Back * 8 - Held);
  }

  struct TBits {
    const uint8_t* Next;
    uint64_t Buffer;
    unsigned Held;
    uintptr_t Clear;
  };

  // Clear is where the next 0xFF lies (or a byte before it), at most 8
  // bytes before the end of the file: the bytes before it are read 8 at a
  // time.
  __attribute__((always_inline)) void TopUp(const uint8_t*& Next,
                                            uint64_t& Buffer, unsigned& Held,
                                            uintptr_t& Clear) {
    const unsigned Take = (63 - Held) >> 3;  // 0 to 7 bytes
    if (reinterpret_cast<uintptr_t>(Next) + Take <= Clear) {
      uint64_t Word;
      std::memcpy(&Word, Next, 8);
      Buffer |= __builtin_bswap64(Word) >> Held;
      Next += Take;
      Held |= 56;
      return;
    }
    // Passed and handed back by value: the walk's registers stay
    // registers.
    const TBits Now = TopUpByBytes({Next, Buffer, Held, Clear});
    Next = Now.Next;
    Buffer = Now.Buffer;
    Held = Now.Held;
    Clear = Now.Clear;
  }

  __attribute__((noinline)) TBits TopUpByBytes(TBits B) {
    // Bits read ahead below those held go: the bytes are taken again.
    B.Buffer &= B.Held ? ~uint64_t(0) << (64 - B.Held) : 0;
    while (B.Held < 56) {
      uint64_t Byte = 0;
      if (B.Next < FEnd && *B.Next != 0xFF) {
        Byte = *B.Next++;
      } else if (FEnd - B.Next >= 2 && B.Next[1] == 0) {
        Byte = 0xFF;
        B.Next += 2;
      } else {
        if (!FFed) FEndBits = uint64_t(B.Next - FBase) * 8;
        ++FFed;
      }
      B.Buffer |= Byte << (56 - B.Held);
      B.Held += 8;
    }
    // The next 0xFF, looked for a stretch ahead at a time.
    constexpr size_t kLook = 4096;
    if (FEnd - B.Next < 8) {
      B.Clear = 0;
    } else {
      const size_t Look = std::min(size_t(FEnd - B.Next) - 8, kLook);
      const void* Found = std::memchr(B.Next, 0xFF, Look);
      B.Clear = reinterpret_cast<uintptr_t>(
          Found ? static_cast<const uint8_t*>(Found) : B.Next + Look);
    }
    return B;
  }

  const uint8_t* FBase;
  const uint8_t* FEnd;
  const uint8_t* FNext = nullptr;
  uint64_t FBuffer = 0;
  unsigned FHeld = 0;
  uintptr_t FClear = 0;
  uint64_t FFed = 0;  // zero bytes read past the end
  uint64_t FEndBits = ~uint64_t(0);
  // The unit's blocks in order: their tables, component, and whether each
  // is its component's first.
  struct TBlockPlan {
    const THuffman* Dc;
    const THuffman* Ac;
    int C;
    bool First;
  };
  TBlockPlan FPlan[10];
  int FBlocks = 0;
};

// A unit the second walk passed: where it starts and the predictors
// before it (all a unit needs to be walked again).
struct TStep {
  uint64_t Bit;
  uint16_t Pred[4];
};

// A second walk, on a thread of its own, from a bit near the middle of the
// coded data taken for the start of a unit: it notes where every unit it
// walks starts.
// Started at a guess, its codes soon fall in step with the true ones (a
// Huffman code finds its own step); once the first walk reaches a unit
// that starts where one of these does, the units from there on are the
// same, their DC values off by what the predictors were off by there.
// Each unit is noted as its length in bits and its predictors, 2 bytes
// each (a unit of ten blocks of 64 codes of at most 26 bits is shorter
// than 2^16 bits): the walk writes these pages first, and on a machine
// that hands out memory at its first touch, half the bytes are half the
// wait. Where a unit starts is summed from the lengths, from the start of
// its run (each start again begins one).
class TSecondWalk {
 public:
  TSecondWalk(const TCoded& Data, uint64_t StartBit,
              const TComponent* Comps, int Count, size_t Capacity)
      : FData(Data),
        FStartBit(StartBit),
        FComps(Comps),
        FCount(Count),
        FStride(size_t(Count) + 1),
        FCapacity(Capacity),
        FUnits(new uint16_t[Capacity * FStride]),
        FThread(&TSecondWalk::Run, this) {}
  ~TSecondWalk() {
    FStop.store(true, std::memory_order_relaxed);
    FThread.join();
  }
  TSecondWalk(const TSecondWalk&) = delete;
  TSecondWalk& operator=(const TSecondWalk&) = delete;

  uint64_t StartBit() const { return FStartBit; }
  // The unit that starts at Bit, if this walk has one; called with Bit
  // growing. Waits while this walk has not yet passed Bit: walking on
  // alone would only walk the units it is about to walk.
  std::optional<size_t> Find(uint64_t Bit) {
    for (;;) {
      const uint32_t Tick = FTick.load(std::memory_order_acquire);
      const bool Done = FDone.load(std::memory_order_acquire);
      const size_t Starts = FStarts.load(std::memory_order_acquire);
      if (Starts > 0) {
        if (!FFoundSet) {
          FFound.Bit = FRuns[0].Bit;
          FFoundSet = true;
        }
        while (FFound.Index + 1 < Starts && FFound.Bit < Bit) Move(FFound);
        if (FFound.Bit == Bit) return FFound.Index;
        if (FFound.Bit > Bit) return std::nullopt;
      }
      if (Done) return std::nullopt;
      FTick.wait(Tick, std::memory_order_acquire);
    }
  }
  // Once the walk has ended: where its last run of units starts (each
  // start again begins a run), the units up to the last one it walked
  // whole, and those whose start is known (one more where the walk ended
  // at a unit it could not walk).
  void Wait() const { FDone.wait(false, std::memory_order_acquire); }
  size_t LastRun() const { return FRun.load(std::memory_order_acquire); }
  size_t Complete() const { return FComplete.load(std::memory_order_acquire); }
  size_t Starts() const { return FStarts.load(std::memory_order_acquire); }
  // Unit I, once the walk has ended; asked with I growing from the unit
  // Find found last.
  TStep Unit(size_t I) {
    if (!FSeeking) {
      FSeek = FFound;
      FSeeking = true;
    }
    while (FSeek.Index < I) Move(FSeek);
    TStep Step{FSeek.Bit, {}};
    const uint16_t* Noted = FUnits.get() + I * FStride;
    std::copy(Noted + 1, Noted + FStride, Step.Pred);
    return Step;
  }

 private:
  // A unit's place in the notes: its index, its run and where it starts.
  struct TPlace {
    size_t Index = 0;
    size_t Run = 0;
    uint64_t Bit = 0;
  };
  struct TRunStart {
    size_t First;  // the index of its first unit
    uint64_t Bit;
  };

  // From a unit whose start is known to the next one's.
  void Move(TPlace& P) const {
    ++P.Index;
    if (P.Run + 1 < FRunCount.load(std::memory_order_acquire) &&
        FRuns[P.Run + 1].First == P.Index) {
      P.Bit = FRuns[++P.Run].Bit;
    } else {
      P.Bit += FUnits[(P.Index - 1) * FStride];
    }
  }

  void Run() {
    uint64_t Start = FStartBit;
    const uint64_t Last = uint64_t(FData.End - FData.Base) * 8;
    size_t N = 0;
    bool Again = true;
    for (int Try = 0; Try < kStartTries && Again; ++Try) {
      Again = false;
      if (Start >= Last) break;
      TWalker Walk(FData, Start, FComps, FCount);
      FRuns[Try] = {N, Walk.Position()};
      FRunCount.store(size_t(Try) + 1, std::memory_order_release);
      FRun.store(N, std::memory_order_release);
      for (; N < FCapacity; ++N) {
        if (FStop.load(std::memory_order_relaxed)) break;
        const uint64_t At = Walk.Position();
        uint16_t* Note = FUnits.get() + N * FStride;
        std::copy(Walk.Pred, Walk.Pred + FCount, Note + 1);
        const bool Whole = Walk.Unit(nullptr);
        const uint64_t Length = Walk.Position() - At;
        Note[0] = uint16_t(Length);
        if (!Whole || Length > 0xFFFF) {
          FStarts.store(N + 1, std::memory_order_release);
          // Bits out of step with the codes may meet none of the tables'
          // codes (a DC table seldom uses its whole code space): the walk
          // starts again a bit further on, unless it is at the end (the
          // last byte's spare bits are ones, no unit).
          if (At + 8 > Walk.EndBits()) break;
          Start = At + 1;
          Again = true;
          ++N;
          break;
        }
        FStarts.store(N + 1, std::memory_order_release);
        if (Walk.Position() > Walk.EndBits()) break;
        FComplete.store(N + 1, std::memory_order_release);
        if (N % kNoticeUnits == 0) Notify();
      }
    }
    FDone.store(true, std::memory_order_release);
    FDone.notify_all();
    Notify();
  }
  // Wakes a first walk waiting in Find.
  void Notify() {
    FTick.fetch_add(1, std::memory_order_release);
    FTick.notify_all();
  }

  const TCoded FData;
  const uint64_t FStartBit;
  const TComponent* FComps;
  const int FCount;
  const size_t FStride;  // 2-byte words a unit: its length, its predictors
  const size_t FCapacity;
  std::unique_ptr<uint16_t[]> FUnits;
  TRunStart FRuns[kStartTries] = {};
  std::atomic<bool> FStop{false};
  // What the walk writes as it goes, and what the first walk does, each on
  // a cache line of its own: neither walk slows the other.
  alignas(64) std::atomic<size_t> FStarts{0};
  std::atomic<size_t> FComplete{0};
  std::atomic<size_t> FRun{0};
  std::atomic<size_t> FRunCount{0};
  std::atomic<bool> FDone{false};
  std::atomic<uint32_t> FTick{0};
  alignas(64) TPlace FFound;
  bool FFoundSet = false;
  TPlace FSeek;
  bool FSeeking = false;
  alignas(64) std::thread FThread;  // last: it starts once the rest is set up
};

struct TSegment {
  uint8_t Marker;
  size_t Start;  // of the payload, after the length
  size_t End;
};

}  // namespace

bool CropJpegByCopyingCodes(
    std::span<const uint8_t> Data, std::span<const TRect> Boxes,
    const std::function<void(size_t Index, std::span<const uint8_t> File)>&
        Write,
    int Threads, size_t SecondWalkBytes, bool* Joined,
    const std::function<void(size_t Index, std::span<const uint8_t> File)>&
        Made) {
  if (Joined) *Joined = false;
  const uint8_t* D = Data.data();
  const size_t Size = Data.size();
  if (Size < 4 || D[0] != 0xFF || D[1] != kSoi) return false;

  // The markers up to the scan.
  THuffman Tables[2][4];
  std::vector<TSegment> Segments;
  TComponent Frame[4];
  int FrameCount = 0;
  int32_t Width = 0, Height = 0;
  uint32_t Quantised = 0;  // the quantisation tables defined
  int Quantiser[4] = {};
  size_t P = 2;
  TSegment Scan{};
  for (;;) {
    if (P >= Size || D[P] != 0xFF) return false;
    while (P < Size && D[P] == 0xFF) ++P;
    if (P >= Size) return false;
    const uint8_t Marker = D[P++];
    if (Marker == kTem) continue;
    if (Marker == kSoi || Marker == kEoi || (Marker >= 0xD0 && Marker <= 0xD7))
      return false;
    if (P + 2 > Size) return false;
    const size_t Length = Big16(D + P);
    if (Length < 2 || P + Length > Size) return false;
    const TSegment Segment{Marker, P + 2, P + Length};
    const uint8_t* S = D + Segment.Start;
    const size_t N = Length - 2;
    P += Length;
    if (Marker == kSof0 || Marker == kSof1) {
      if (FrameCount || N < 6 || S[0] != 8) return false;
      Height = Big16(S + 1);
      Width = Big16(S + 3);
      FrameCount = S[5];
      if (!Height || !Width || FrameCount < 1 || FrameCount > 4 ||
          N != 6 + size_t(FrameCount) * 3)
        return false;
      for (int C = 0; C < FrameCount; ++C) {
        Frame[C].Id = S[6 + C * 3];
        Frame[C].H = S[7 + C * 3] >> 4;
        Frame[C].V = S[7 + C * 3] & 15;
        Quantiser[C] = S[8 + C * 3];
        for (int E = 0; E < C; ++E)
          if (Frame[E].Id == Frame[C].Id) return false;
        if (Quantiser[C] > 3 || Frame[C].H < 1 || Frame[C].H > 4 || Frame[C].V < 1 ||
            Frame[C].V > 4)
          return false;
      }
    } else if ((Marker >= 0xC2 && Marker <= 0xCF && Marker != kDht) ||
               Marker == kDnl) {
      // Progressive, lossless, hierarchical or arithmetic-coded frames,
      // arithmetic conditioning, a height given after the scan.
      return false;
    } else if (Marker == kDht) {
      size_t Q = 0;
      while (Q < N) {
        if (Q + 17 > N) return false;
        const int Class = S[Q] >> 4, Id = S[Q] & 15;
        if (Class > 1 || Id > 3) return false;
        THuffman& T = Tables[Class][Id];
        // A table defined twice would have to be rewritten twice.
        if (T.Defined) return false;
        T.Defined = true;
        size_t Count = 0;
        for (int L = 1; L <= 16; ++L) Count += T.Counts[L] = S[Q + size_t(L)];
        if (Q + 17 + Count > N) return false;
        T.Symbols.assign(S + Q + 17, S + Q + 17 + Count);
        if (!Build(T, Class == 0)) return false;
        Q += 17 + Count;
      }
    } else if (Marker == kDqt) {
      for (size_t Q = 0; Q < N;) {
        const int Precision = S[Q] >> 4, Id = S[Q] & 15;
        if (Precision > 1 || Id > 3) return false;
        Quantised |= 1u << Id;
        Q += 1 + 64 * size_t(Precision + 1);
        if (Q > N) return false;
      }
    } else if (Marker == kDri) {
      if (N < 2 || Big16(S)) return false;
    } else if (Marker == kSos) {
      Scan = Segment;
      break;
    }
    Segments.push_back(Segment);
  }
  if (!FrameCount) return false;
  // The decoder takes each component's quantisation table as the scan
  // starts; a file without one is the decoder's to refuse.
  for (int C = 0; C < FrameCount; ++C)
    if (!(Quantised >> Quantiser[C] & 1)) return false;

  // The scan: every component of the frame, sequential.
  TComponent Comps[4];
  const uint8_t* S = D + Scan.Start;
  const size_t ScanLength = Scan.End - Scan.Start;
  if (ScanLength < 1) return false;
  const int Count = S[0];
  if (Count != FrameCount || ScanLength != 4 + size_t(Count) * 2) return false;
  int MaxH = 1, MaxV = 1;
  for (int C = 0; C < FrameCount; ++C) {
    MaxH = std::max(MaxH, Frame[C].H);
    MaxV = std::max(MaxV, Frame[C].V);
  }
  int UnitBlocks = 0;
  for (int C = 0; C < Count; ++C) {
    const uint8_t Id = S[1 + C * 2];
    const int DcId = S[2 + C * 2] >> 4, AcId = S[2 + C * 2] & 15;
    const TComponent* Of = nullptr;
    for (int F = 0; F < FrameCount; ++F)
      if (Frame[F].Id == Id) Of = &Frame[F];
    for (int E = 0; E < C; ++E)
      if (Comps[E].Id == Id) return false;
    if (!Of || DcId > 3 || AcId > 3 || !Tables[0][DcId].Defined ||
        !Tables[1][AcId].Defined)
      return false;
    Comps[C] = *Of;
    Comps[C].Blocks = Count == 1 ? 1 : Of->H * Of->V;
    Comps[C].Dc = &Tables[0][DcId];
    Comps[C].Ac = &Tables[1][AcId];
    UnitBlocks += Comps[C].Blocks;
  }
  const uint8_t* Tail = S + 1 + Count * 2;
  if (Tail[0] != 0 || Tail[1] != 63 || Tail[2] != 0 || UnitBlocks > 10)
    return false;

  const TCoded Coded{D + Scan.End, D + Size};

  // The grid of coding units and the columns where boxes start and end.
  const int32_t UnitWidth = Count == 1 ? 8 : 8 * MaxH;
  const int32_t UnitHeight = Count == 1 ? 8 : 8 * MaxV;
  const int32_t Columns = (Width + UnitWidth - 1) / UnitWidth;
  const int32_t Rows = (Height + UnitHeight - 1) / UnitHeight;
  std::vector<int32_t> Slot(size_t(Columns) + 1, -1);
  for (const TRect& Box : Boxes) {
    if (Box.Left < 0 || Box.Top < 0 || Box.Right > Width ||
        Box.Bottom > Height || Box.Left >= Box.Right ||
        Box.Top >= Box.Bottom || Box.Left % UnitWidth ||
        Box.Top % UnitHeight)
      return false;
    Slot[size_t(Box.Left / UnitWidth)] = 0;
    Slot[size_t((Box.Right + UnitWidth - 1) / UnitWidth)] = 0;
  }
  int32_t Slots = 0;
  for (int32_t& S2 : Slot)
    if (S2 == 0) S2 = Slots++;
  if (uint64_t(Rows) * uint64_t(Slots) * sizeof(TMark) > kMaxMarkBytes)
    return false;
  std::vector<TMark> Marks(size_t(Rows) * size_t(Slots));

  // The walk from the first unit; with a second core, a second walk from
  // near the middle of the data, joined where the two fall in step.
  {
    const size_t Total = size_t(Rows) * size_t(Columns);
    // Room for every unit and the end, and for the units of runs that
    // fell out of step.
    const size_t Capacity = Total + 1 + 4096;
    std::unique_ptr<TSecondWalk> Second;
    if (Threads > 1 && Size - Scan.End >= SecondWalkBytes &&
        uint64_t(Capacity) * uint64_t(Count + 1) * 2 <= kMaxMarkBytes) {
      try {
        Second = std::make_unique<TSecondWalk>(
            Coded, uint64_t((Size - Scan.End) * kSecondStartsAt / 100) * 8,
            Comps, Count, Capacity);
      } catch (const std::system_error&) {
      }
    }
    const uint64_t SecondStart = Second ? Second->StartBit() : 0;
    TWalker Walk(Coded, 0, Comps, Count);
    uint64_t EndBit = 0;  // where the last unit ends
    bool Taken = false;
    for (int32_t Row = 0; Row < Rows && !Taken; ++Row) {
      TMark* RowMarks = Marks.data() + size_t(Row) * size_t(Slots);
      for (int32_t Column = 0; Column < Columns; ++Column) {
        // (The byte read next lies at most 8 bytes past the place.)
        if (Second && uint64_t(Walk.Next()) * 8 >= SecondStart) {
          const size_t Here = size_t(Row) * size_t(Columns) + size_t(Column);
          if (const std::optional<size_t> Found =
                  Second->Find(Walk.Position())) {
            Second->Wait();
            const size_t Left = Total - Here;
            if (*Found >= Second->LastRun() &&
                Second->Complete() >= *Found + Left &&
                Second->Starts() > *Found + Left) {
              // The second walk's units from here, with the predictors
              // this walk has; the end of each row is the next row's
              // start.
              uint16_t Off[4];
              for (int C = 0; C < 4; ++C)
                Off[C] = uint16_t(Walk.Pred[C] - Second->Unit(*Found).Pred[C]);
              // Where a box starts or ends, the unit is walked again from
              // its start to note its first blocks.
              for (int32_t R = Row; R < Rows; ++R)
                for (int32_t X = 0; X <= Columns; ++X) {
                  const size_t Unit = size_t(R) * size_t(Columns) + size_t(X);
                  if (Slot[size_t(X)] < 0 || Unit < Here) continue;
                  TMark& M = Marks[size_t(R) * size_t(Slots) +
                                   size_t(Slot[size_t(X)])];
                  const TStep Step = Second->Unit(*Found + (Unit - Here));
                  if (X == Columns) {
                    M.Bit = Step.Bit;
                    for (int C = 0; C < 4; ++C)
                      M.Pred[C] = uint16_t(Step.Pred[C] + Off[C]);
                    continue;
                  }
                  TWalker Again(Coded, Step.Bit, Comps, Count);
                  for (int C = 0; C < 4; ++C)
                    Again.Pred[C] = uint16_t(Step.Pred[C] + Off[C]);
                  if (!Again.Unit(&M)) return false;
                }
              EndBit = Second->Unit(*Found + Left).Bit;
              Taken = true;
              break;
            }
            // The second walk did not reach the end: this one goes on.
            Second.reset();
          }
        }
        TMark* M = Slot[size_t(Column)] >= 0
                       ? RowMarks + Slot[size_t(Column)]
                       : nullptr;
        if (!Walk.Unit(M)) return false;
        if (Walk.EndBits() != ~uint64_t(0) &&
            Walk.Position() > Walk.EndBits())
          return false;
      }
      if (!Taken && Slot[size_t(Columns)] >= 0) {
        TMark& End = RowMarks[Slot[size_t(Columns)]];
        End.Bit = Walk.Position();
        std::copy(Walk.Pred, Walk.Pred + 4, End.Pred);
      }
    }
    if (!Taken) EndBit = Walk.Position();
    if (Joined) *Joined = Taken;
    // The data must end in the picture's end marker, after the units.
    if (!EndsInEoi(Coded, EndBit)) return false;
  }

  // Visit(From, To, C, Diff) for each unit row of Box and each component:
  // the marks where the box's row starts and ends, and the difference of
  // the component's first DC value from the box's own predictor.
  auto EachRowStart = [&](const TRect& Box, auto&& Visit) {
    const size_t First = size_t(Slot[size_t(Box.Left / UnitWidth)]);
    const size_t Last =
        size_t(Slot[size_t((Box.Right + UnitWidth - 1) / UnitWidth)]);
    uint16_t Pred[4] = {};
    for (int32_t Row = Box.Top / UnitHeight;
         Row < (Box.Bottom + UnitHeight - 1) / UnitHeight; ++Row) {
      const TMark& From = Marks[size_t(Row) * size_t(Slots) + First];
      const TMark& To = Marks[size_t(Row) * size_t(Slots) + Last];
      for (int C = 0; C < Count; ++C) {
        Visit(From, To, C, int32_t(int16_t(uint16_t(From.Dc[C] - Pred[C]))));
        Pred[C] = To.Pred[C];
      }
    }
  };
  // Each box's first DC differences, against the box's own predictors:
  // a table that lacks one's size gains it, as a code of 16 bits after
  // every code it has (its codes stay as they are).
  uint32_t Needed[4] = {};
  bool Codable = true;
  for (const TRect& Box : Boxes)
    EachRowStart(Box, [&](const TMark&, const TMark&, int C, int32_t Diff) {
      const int Bits = Category(Diff);
      if (Bits > 15)
        Codable = false;
      else
        Needed[Comps[C].Dc - Tables[0]] |= 1u << Bits;
    });
  if (!Codable) return false;
  for (int Id = 0; Id < 4; ++Id) {
    THuffman& T = Tables[0][Id];
    if (!Needed[Id] || !T.Defined) continue;
    for (int Symbol = 0; Symbol <= 15; ++Symbol)
      if ((Needed[Id] >> Symbol & 1) && !T.Size[Symbol]) {
        if (T.Counts[16] == 255) return false;
        ++T.Counts[16];
        T.Symbols.push_back(uint8_t(Symbol));
      }
    if (!Build(T, true)) return false;
  }

  // The header every box's file shares: the source's markers, the tables
  // as extended, the frame's size set per box.
  std::vector<uint8_t> Header{0xFF, kSoi};
  size_t SizeAt = 0;
  auto PutSegment = [&](uint8_t Marker, const uint8_t* Payload, size_t N) {
    Header.push_back(0xFF);
    Header.push_back(Marker);
    Header.push_back(uint8_t((N + 2) >> 8));
    Header.push_back(uint8_t(N + 2));
    Header.insert(Header.end(), Payload, Payload + N);
  };
  for (const TSegment& Segment : Segments) {
    const uint8_t* Payload = D + Segment.Start;
    const size_t N = Segment.End - Segment.Start;
    if (Segment.Marker == kDht) {
      std::vector<uint8_t> Rebuilt;
      for (size_t Q = 0; Q < N;) {
        const int Class = Payload[Q] >> 4, Id = Payload[Q] & 15;
        size_t Old = 0;
        for (int L = 1; L <= 16; ++L) Old += Payload[Q + size_t(L)];
        const THuffman& T = Tables[Class][Id];
        Rebuilt.push_back(Payload[Q]);
        Rebuilt.insert(Rebuilt.end(), T.Counts + 1, T.Counts + 17);
        Rebuilt.insert(Rebuilt.end(), T.Symbols.begin(), T.Symbols.end());
        Q += 17 + Old;
      }
      PutSegment(kDht, Rebuilt.data(), Rebuilt.size());
    } else {
      if (Segment.Marker == kSof0 || Segment.Marker == kSof1)
        SizeAt = Header.size() + 5;
      PutSegment(Segment.Marker, Payload, N);
    }
  }
  PutSegment(kSos, D + Scan.Start, Scan.End - Scan.Start);

  auto MakeFile = [&](const TRect& Box, TFileBytes& File) {
    File.assign(Header.begin(), Header.end());
    File[SizeAt] = uint8_t(Box.Height() >> 8);
    File[SizeAt + 1] = uint8_t(Box.Height());
    File[SizeAt + 2] = uint8_t(Box.Width() >> 8);
    File[SizeAt + 3] = uint8_t(Box.Width());
    TBitWriter Out(File);
    TStretch Row;
    EachRowStart(Box, [&](const TMark& From, const TMark& To, int C,
                          int32_t Diff) {
      if (C == 0) Row.Take(Coded, From.Bit, To.Bit);
      const int Bits = Category(Diff);
      const THuffman& T = *Comps[C].Dc;
      Out.Put(T.Code[Bits], T.Size[Bits]);
      if (Bits) Out.Put(uint32_t(Diff < 0 ? Diff - 1 : Diff), Bits);
      const uint64_t CopyFrom = Row.At(From.Bit + From.AcAt[C]);
      Out.Copy(Row.Bytes(), CopyFrom,
               Row.At(C + 1 < Count ? From.Bit + From.DcAt[C + 1] : To.Bit));
    });
    Out.Finish();
    File.push_back(0xFF);
    File.push_back(kEoi);
  };
  if (Threads <= 1 || Boxes.size() < 2) {
    TFileBytes File;
    for (size_t I = 0; I < Boxes.size(); ++I) {
      MakeFile(Boxes[I], File);
      if (Made) Made(I, File);
      Write(I, Made ? std::span<const uint8_t>() : File);
    }
    return true;
  }
  // Side by side, handed to Write in order on this thread; a file Made
  // takes is done with at once, so that a worker's buffer serves its next
  // file (fresh pages cost more than the copying).
  TSpares<TFileBytes> Spares;
  // Eight files a thread in hand: each file handed from a worker to this
  // thread costs a wake-up or two, and with few in hand the workers
  // waited on them (100 tiles of 270 KB: 35 ms against 50 with two).
  TOrderedWork Work(Threads, size_t(Threads) * 8);
  for (size_t I = 0; I < Boxes.size(); ++I) {
    auto File = std::make_shared<TFileBytes>();
    Work.Add(
        [&, I, File] {
          *File = Spares.Take();
          MakeFile(Boxes[I], *File);
          if (Made) {
            Made(I, *File);
            Spares.Give(std::move(*File));
          }
        },
        [&, I, File] {
          if (Made) {
            Write(I, {});
            return;
          }
          Write(I, *File);
          Spares.Give(std::move(*File));
        });
  }
  Work.Drain();
  return true;
}

}  // namespace kerfa
