#include "Gif.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "codecs/BitWriter.h"
#include "codecs/Lzw.h"
#include "codecs/Octree.h"
#include "common/ByteStream.h"
#include "common/PixelBudget.h"

namespace kerfa {

namespace {

// ---------------------------------------------------------------- reading

using TColorTable = std::vector<TBGR>;

// A table of 2^(Bits + 1) entries stored red, green, blue.
TColorTable ReadColorTable(ByteReader& In, uint8_t Bits) {
  TColorTable Table(size_t(2) << (Bits & 7));
  for (TBGR& Entry : Table) {
    Entry.R = In.U8();
    Entry.G = In.U8();
    Entry.B = In.U8();
  }
  return Table;
}

// NOTE: an index outside the table (or no table at all) names no colour;
// black stands for it, as for a missing background.
TBGR TableEntry(const TColorTable& Table, size_t Index) {
  return Index < Table.size() ? Table[Index] : TBGR{};
}

// Data sub-blocks up to the zero-length block; a block shorter in the file
// than its length byte fails.
std::vector<uint8_t> ReadSubBlocks(ByteReader& In) {
  std::vector<uint8_t> Data;
  while (const uint8_t Length = In.U8()) {
    const std::span<const uint8_t> Block = In.Take(Length);
    Data.insert(Data.end(), Block.begin(), Block.end());
  }
  return Data;
}

void SkipSubBlocks(ByteReader& In) {
  while (const uint8_t Length = In.U8()) In.Skip(Length);
}

// The rows in the order the image data stores them; interlaced, in the
// four passes of GIF89a appendix E (every 8th row from 0, every 8th from 4,
// every 4th from 2, every 2nd from 1), so every row comes exactly once.
std::vector<int32_t> RowOrder(int32_t Height, bool Interlaced) {
  static constexpr int32_t kStart[4] = {0, 4, 2, 1};
  static constexpr int32_t kStep[4] = {8, 8, 4, 2};
  std::vector<int32_t> Rows;
  Rows.reserve(size_t(Height));
  if (!Interlaced) {
    for (int32_t Y = 0; Y < Height; ++Y) Rows.push_back(Y);
    return Rows;
  }
  for (int Pass = 0; Pass < 4; ++Pass)
    for (int32_t Y = kStart[Pass]; Y < Height; Y += kStep[Pass])
      Rows.push_back(Y);
  return Rows;
}

// The image's pixels; with a transparent colour, the alpha plane of its
// pixels in Alpha (those of the transparent index alpha 0), empty when no
// pixel has that index.
Bitmap DecodeImage(ByteReader& In, const TGifGraphicControl& Control,
                   const TColorTable& Table, uint8_t TransparentIndex,
                   Bitmap& Alpha, std::optional<int32_t>& MissingFromRow) {
  const int MinCodeSize = In.U8();
  const std::vector<uint8_t> Codes = ReadSubBlocks(In);
  const int32_t Width = Control.Width;
  const int32_t Height = Control.Height;
  const size_t PixelCount = size_t(Width) * size_t(Height);
  if (PixelCount == 0) return Bitmap(Width, Height);

  // NOTE: a code size above 11 leaves no room for 12-bit codes (GIF89a
  // appendix F), and pixels without any colour table have no colour:
  // neither is decoded.
  if (MinCodeSize > 11 || Table.empty())
    throw ECodecFailure(TCodecFailure::cfBadHeader);
  CheckBitmapSize(Width, Height, PixelFormat::pf24bit);
  CheckPixelBudget(Width, Height,
                   Control.Transparent ? TAlphaPlane::apKept
                                       : TAlphaPlane::apNone);

  // The indexes go into storage left unwritten, whose pages are committed
  // as the codes fill them.
  const std::unique_ptr<uint8_t[]> IndexStore(new uint8_t[PixelCount]);
  size_t Decoded = 0;
  LzwDecoder Decoder(MinCodeSize, LzwBitOrder::LsbFirst, LzwEarlyChange::No);
  if (Decoder.Decode(Codes, {IndexStore.get(), PixelCount}, Decoded) ==
      LzwStatus::BadCode)
    throw ECodecFailure(TCodecFailure::cfBadHeader);
  const std::span<const uint8_t> Indexes(IndexStore.get(), Decoded);

  // Pixels the data does not supply take the colour of index 0. The rows
  // of an interlaced image it ends in are spread over the picture.
  if (Indexes.size() < PixelCount)
    MissingFromRow = Control.Interlaced
                         ? Height
                         : int32_t(Indexes.size() / size_t(Width));
  const std::vector<int32_t> Rows = RowOrder(Height, Control.Interlaced);
  std::vector<uint8_t> Unsupplied(static_cast<size_t>(Width));
  auto IndexesOfRow = [&](size_t Row) -> const uint8_t* {
    const size_t First = Row * size_t(Width);
    if (First + size_t(Width) <= Indexes.size()) return Indexes.data() + First;
    std::fill(Unsupplied.begin(), Unsupplied.end(), uint8_t(0));
    if (First < Indexes.size())
      std::copy(Indexes.begin() + ptrdiff_t(First), Indexes.end(),
                Unsupplied.begin());
    return Unsupplied.data();
  };
  // NOTE: an index beyond the table makes the image corrupt.
  if (std::any_of(Indexes.begin(), Indexes.end(),
                  [&](uint8_t Index) { return Index >= Table.size(); }))
    throw ECodecFailure(TCodecFailure::cfBadHeader);
  const bool AnyTransparent =
      Control.Transparent &&
      (std::find(Indexes.begin(), Indexes.end(), TransparentIndex) !=
           Indexes.end() ||
       (Indexes.size() < PixelCount && TransparentIndex == 0));
  const size_t Supplied = (Indexes.size() + size_t(Width) - 1) / size_t(Width);
  Bitmap Image = Bitmap::Untouched(Width, Height);
  if (AnyTransparent)
    Alpha = Bitmap::Untouched(Width, Height, PixelFormat::pf32bit);
  // Rows the data does not reach at all are copies of the first of them,
  // all index 0, made pixel by pixel once.
  const uint8_t* Blank[2] = {nullptr, nullptr};
  for (size_t R = 0; R < Rows.size(); ++R) {
    const int32_t Y = Rows[R];
    uint8_t* Pixel = Image.ScanLine(Y);
    uint8_t* To = AnyTransparent ? Alpha.ScanLine(Y) : nullptr;
    if (R >= Supplied && Blank[0]) {
      std::copy_n(Blank[0], Image.RowBytes(), Pixel);
      if (To) std::copy_n(Blank[1], Alpha.RowBytes(), To);
      continue;
    }
    const uint8_t* Index = IndexesOfRow(R);
    for (int32_t X = 0; X < Width; ++X, Pixel += 3) {
      const TBGR& Color = Table[Index[X]];
      Pixel[0] = Color.B;
      Pixel[1] = Color.G;
      Pixel[2] = Color.R;
      if (To) {
        std::copy_n(Pixel, 3, To);
        To[3] = Index[X] == TransparentIndex ? 0 : 255;
        To += 4;
      }
    }
    Image.FillPadding(Y, Y + 1);
    if (R >= Supplied)
      Blank[0] = Image.ScanLine(Y), Blank[1] = To ? Alpha.ScanLine(Y) : nullptr;
  }
  return Image;
}

// ---------------------------------------------------------------- writing

constexpr int kMinCodeSize = 8;
constexpr int kClearCode = 1 << kMinCodeSize;
constexpr int kEndCode = kClearCode + 1;
constexpr int kInitialWidth = kMinCodeSize + 1;

// Packs codes least significant bit first (GIF89a) into data sub-blocks of
// BlockSize bytes.
class CodePacker {
 public:
  CodePacker(ByteWriter& Out, size_t BlockSize)
      : FOut(Out),
        FBlockSize(BlockSize),
        FBits(BitOrder::LsbFirst, BlockSink{this}) {
    FBlock.reserve(BlockSize);
  }

  void Put(int Code, int Width) { FBits.Put(uint32_t(Code), Width); }

  // The last partial byte, the pending block and the zero-length block.
  void Finish() {
    FBits.Flush();
    WriteBlock();
    FOut.U8(0);
  }

 private:
  struct BlockSink {
    CodePacker* Packer;
    void operator()(uint8_t B) const { Packer->Byte(B); }
  };

  void Byte(uint8_t B) {
    FBlock.push_back(B);
    if (FBlock.size() >= FBlockSize) WriteBlock();
  }

  void WriteBlock() {
    if (FBlock.empty()) return;
    FOut.U8(uint8_t(FBlock.size()));
    FOut.Bytes(FBlock);
    FBlock.clear();
  }

  ByteWriter& FOut;
  size_t FBlockSize;
  std::vector<uint8_t> FBlock;
  BitWriter<BlockSink> FBits;
};

// Emits only literal codes and codes that a GIF LZW decoder is known to have
// defined as runs of one index: after a clear, each code repeats the last
// string plus one pixel, so code 258 + n - 2 stands for a run of n. The
// decoder's table is tracked without being stored.
class RunLengthEncoder {
 public:
  explicit RunLengthEncoder(ByteWriter& Out) : FOut(Out), FBits(Out, 255) {}

  void Encode(std::span<const uint8_t> Indexes) {
    FOut.U8(kMinCodeSize);
    Reset();
    Emit(kClearCode);
    for (const uint8_t Value : Indexes) {
      if (FRunLength > 0 && Value != FRunPixel) FlushRun();
      if (Value == FRunPixel) {
        ++FRunLength;
      } else {
        FRunPixel = Value;
        FRunLength = 1;
      }
    }
    if (FRunLength > 0) FlushRun();
    Emit(kEndCode);
    FBits.Finish();
  }

 private:
  static constexpr int kBaseCode = kClearCode + 2;
  static constexpr int64_t kCodeLimit = 4096 - (kClearCode + 3);
  static constexpr int64_t kClearThreshold = kClearCode - 2;

  void Emit(int Code) { FBits.Put(Code, FWidth); }

  void Reset() {
    FWidth = kInitialWidth;
    FBumpThreshold = kClearCode - 1;
    FClearThreshold = kClearThreshold;
    FEmitted = 0;
    FTableMax = 0;
    FJustCleared = true;
  }

  void EmitPlain(int Code) {
    FJustCleared = false;
    Emit(Code);
    ++FEmitted;
    if (FEmitted >= FBumpThreshold) {
      ++FWidth;
      FBumpThreshold += int64_t(1) << (FWidth - 1);
    }
    if (FEmitted >= FClearThreshold) {
      Emit(kClearCode);
      Reset();
    }
  }

  void RestoreClearThreshold() {
    FClearThreshold = kClearThreshold;
    if (FEmitted >= kClearThreshold) {
      Emit(kClearCode);
      Reset();
    }
  }

  // Codes needed to send Count repetitions of one index right after a
  // clear, when at most N codes fit before the next clear.
  static int64_t TriangleCount(int64_t Count, int64_t N) {
    const int64_t Per = N * (N + 1) / 2;
    int64_t Cost = 0;
    while (Count >= Per) {
      Cost += N;
      Count -= Per;
    }
    if (Count > 0) {
      int64_t K = int64_t(std::sqrt(double(Count)));
      while (K * (K + 1) >= 2 * Count) --K;
      while (K * (K + 1) < 2 * Count) ++K;
      Cost += K;
    }
    return Cost;
  }

  void FlushFromClear(int64_t Count) {
    FClearThreshold = kCodeLimit;
    FTablePixel = FRunPixel;
    int64_t N = 1;
    while (Count > 0) {
      if (N == 1) {
        FTableMax = 1;
        EmitPlain(FRunPixel);
        Count -= 1;
      } else if (Count >= N) {
        FTableMax = N;
        EmitPlain(int(kBaseCode + N - 2));
        Count -= N;
      } else if (Count == 1) {
        ++FTableMax;
        EmitPlain(FRunPixel);
        Count = 0;
      } else {
        ++FTableMax;
        EmitPlain(int(kBaseCode + Count - 2));
        Count = 0;
      }
      N = FEmitted == 0 ? 1 : N + 1;
    }
    RestoreClearThreshold();
  }

  void ClearAndFlush(int64_t Count) {
    Emit(kClearCode);
    Reset();
    FlushFromClear(Count);
  }

  void FlushClearOrRepeat(int64_t Count) {
    if (1 + TriangleCount(Count, kCodeLimit) < Count) {
      ClearAndFlush(Count);
      return;
    }
    for (int64_t I = 0; I < Count; ++I) EmitPlain(FRunPixel);
  }

  void FlushWithTable(int64_t Count) {
    int64_t Reps = Count / FTableMax;
    int64_t Left = Count % FTableMax;
    int64_t Extra = Left > 0 ? 1 : 0;
    if (FEmitted + Reps + Extra > kCodeLimit) {
      Reps = kCodeLimit - FEmitted;
      Left = Count - Reps * FTableMax;
      Extra = 1 + TriangleCount(Left, kCodeLimit);
    }
    if (1 + TriangleCount(Count, kCodeLimit) < Reps + Extra) {
      ClearAndFlush(Count);
      return;
    }
    FClearThreshold = kCodeLimit;
    for (int64_t I = 0; I < Reps; ++I)
      EmitPlain(int(kBaseCode + FTableMax - 2));
    if (Left > 0) {
      if (FJustCleared)
        FlushFromClear(Left);
      else if (Left == 1)
        EmitPlain(FRunPixel);
      else
        EmitPlain(int(kBaseCode + Left - 2));
    }
    RestoreClearThreshold();
  }

  void FlushRun() {
    if (FRunLength == 1)
      EmitPlain(FRunPixel);
    else if (FJustCleared)
      FlushFromClear(FRunLength);
    else if (FTableMax < 2 || FTablePixel != FRunPixel)
      FlushClearOrRepeat(FRunLength);
    else
      FlushWithTable(FRunLength);
    FRunLength = 0;
  }

  ByteWriter& FOut;
  CodePacker FBits;
  int FWidth = kInitialWidth;
  int64_t FBumpThreshold = 0;
  int64_t FClearThreshold = 0;
  int64_t FEmitted = 0;
  uint8_t FRunPixel = 0;
  int64_t FRunLength = 0;
  uint8_t FTablePixel = 0;
  int64_t FTableMax = 0;
  bool FJustCleared = false;
};

// A conventional LZW compressor with an open-addressing table of strings
// keyed by (prefix code, next index).
class LzwEncoder {
 public:
  explicit LzwEncoder(ByteWriter& Out) : FOut(Out), FBits(Out, 254) {}

  void Encode(std::span<const uint8_t> Indexes, int32_t Width, int32_t Height,
              bool Interlaced) {
    FOut.U8(kMinCodeSize);
    ClearBlock();
    bool First = true;
    int Prefix = 0;
    for (const int32_t Y : RowOrder(Height, Interlaced)) {
      const uint8_t* Row = Indexes.data() + size_t(Y) * size_t(Width);
      for (int32_t X = 0; X < Width; ++X) {
        const uint8_t C = Row[X];
        if (First) {
          Prefix = C;
          First = false;
          continue;
        }
        const uint32_t Key = (uint32_t(Prefix) << 8) | C;
        const size_t Slot = Find(Key);
        if (FTable[Slot] < kEmpty) {
          Prefix = int(FTable[Slot] & 0xFFF);
          continue;
        }
        Output(Prefix);
        if (FNextCode >= kMaxCode) {
          ClearBlock();
        } else {
          FTable[Slot] = (Key << 12) | uint32_t(FNextCode);
          ++FNextCode;
        }
        Prefix = C;
      }
    }
    if (!First) Output(Prefix);
    Output(kEndCode);
    FBits.Finish();
  }

 private:
  static constexpr int kHashSize = 8009;
  static constexpr uint32_t kEmpty = 0xFFFFF000;
  // The last code ever assigned is 4094, one below the 12-bit maximum.
  static constexpr int kMaxCode = 4095;

  // The slot holding Key, or the empty slot where it would go. The step
  // from slot s is 8009 - s, that is s goes to 2s mod 8009: 2 has order
  // 4004 modulo the prime 8009, more slots than the 3837 strings a table
  // ever holds, so the walk always meets an empty slot.
  size_t Find(uint32_t Key) const {
    int32_t S = int32_t((Key ^ (Key >> 4)) % kHashSize);
    while (FTable[size_t(S)] < kEmpty && (FTable[size_t(S)] >> 12) != Key) {
      S = S == 0 ? -1 : S - (kHashSize - S);
      if (S < 0) S += kHashSize;
    }
    return size_t(S);
  }

  void ClearBlock() {
    FTable.fill(0xFFFFFFFF);
    FNextCode = kClearCode + 2;
    FClearFlag = true;
    Output(kClearCode);
  }

  void Output(int Code) {
    FBits.Put(Code, FWidth);
    if (FNextCode > FMaxCodeOfWidth || FClearFlag) {
      if (FClearFlag) {
        FWidth = kInitialWidth;
        FMaxCodeOfWidth = (1 << kInitialWidth) - 1;
        FClearFlag = false;
      } else {
        ++FWidth;
        FMaxCodeOfWidth = FWidth == 12 ? 4096 : (1 << FWidth) - 1;
      }
    }
  }

  ByteWriter& FOut;
  CodePacker FBits;
  std::array<uint32_t, kHashSize> FTable{};
  int FNextCode = kClearCode + 2;
  int FWidth = kInitialWidth;
  int FMaxCodeOfWidth = (1 << kInitialWidth) - 1;
  bool FClearFlag = false;
};

// Reads one block (extension, image or trailer); false at the trailer.
bool ReadBlock(ByteReader& In, int32_t ImageIndex,
               const TColorTable& GlobalTable, uint8_t& TransparentIndex,
               TGifReadResult& Result) {
  TGifGraphicControl& Control = Result.Control;
  const uint8_t Introducer = In.U8();
  if (Introducer == 0x21) {
    const uint8_t Label = In.U8();
    if (Label == 0xF9 && Result.ImageCount == ImageIndex) {
      In.U8();  // block size, 4
      const uint8_t Packed = In.U8();
      Control.Delay = In.U16LE();
      TransparentIndex = In.U8();
      In.U8();  // block terminator
      Control.Transparent = (Packed & 1) != 0;
    } else {
      SkipSubBlocks(In);
    }
  } else if (Introducer == 0x2C) {
    const uint16_t Left = In.U16LE();
    const uint16_t Top = In.U16LE();
    const uint16_t Width = In.U16LE();
    const uint16_t Height = In.U16LE();
    const uint8_t Packed = In.U8();
    TColorTable LocalTable;
    if (Packed & 0x80) LocalTable = ReadColorTable(In, Packed);
    if (Result.ImageCount == ImageIndex) {
      Control.Left = Left;
      Control.Top = Top;
      Control.Width = Width;
      Control.Height = Height;
      Control.Interlaced = (Packed & 0x40) != 0;
      const TColorTable& Table = (Packed & 0x80) ? LocalTable : GlobalTable;
      Control.TransparentColor = TableEntry(Table, TransparentIndex);
      Result.Alpha = Bitmap();
      Result.Image = DecodeImage(In, Control, Table, TransparentIndex,
                                 Result.Alpha, Result.MissingFromRow);
    } else {
      In.U8();  // minimum code size
      SkipSubBlocks(In);
    }
    ++Result.ImageCount;
  } else if (Introducer == 0x3B) {
    return false;
  }
  return true;
}

}  // namespace

TGifReadResult DecodeGif(std::span<const uint8_t> Data, int32_t ImageIndex) {
  ByteReader In(Data);
  TGifReadResult Result;
  if (In.U8() != 'G' || In.U8() != 'I' || In.U8() != 'F')
    throw ECodecFailure(TCodecFailure::cfBadHeader);
  In.Skip(3);  // 87a or 89a: read alike
  Result.Screen.Width = In.U16LE();
  Result.Screen.Height = In.U16LE();
  const uint8_t ScreenPacked = In.U8();
  const uint8_t BackgroundIndex = In.U8();
  Result.Screen.Aspect = In.U8();
  TColorTable GlobalTable;
  if (ScreenPacked & 0x80) GlobalTable = ReadColorTable(In, ScreenPacked);
  Result.Screen.Background = TableEntry(GlobalTable, BackgroundIndex);

  uint8_t TransparentIndex = 0;
  // NOTE: only the blocks up to the requested image must be sound. Damage
  // after it (a later frame, table or sub-block cut short, garbage in place
  // of a block) ends the walk and the count of images there, as viewers
  // show such files.
  bool Ended = false;
  while (!Ended && !In.AtEnd()) {
    const bool PastRequested = Result.ImageCount > ImageIndex;
    try {
      Ended = !ReadBlock(In, ImageIndex, GlobalTable, TransparentIndex, Result);
    } catch (const ECodecFailure&) {
      if (!PastRequested) throw;
      Ended = true;
    }
  }
  return Result;
}

namespace {

// Source with each pixel that Alpha makes transparent replaced by the
// colour of the last pixel shown before it (of the first one shown for
// those before that), so that it adds no colour to a palette.
Bitmap WithoutHidden(const Bitmap& Source, const Bitmap& Alpha) {
  Bitmap Shown = Source;
  std::optional<TBGR> Stand;
  std::vector<std::pair<int32_t, int32_t>> Before;
  for (int32_t Y = 0; Y < Shown.Height(); ++Y) {
    uint8_t* Pixel = Shown.ScanLine(Y);
    const uint8_t* A = Alpha.ScanLine(Y) + 3;
    for (int32_t X = 0; X < Shown.Width(); ++X, Pixel += 3, A += 4) {
      if (*A != 0) {
        Stand = TBGR{Pixel[0], Pixel[1], Pixel[2]};
      } else if (Stand) {
        Pixel[0] = Stand->B;
        Pixel[1] = Stand->G;
        Pixel[2] = Stand->R;
      } else {
        Before.emplace_back(X, Y);
      }
    }
  }
  if (Stand)
    for (const auto& [X, Y] : Before) Shown.SetPixel(X, Y, BGRToColor(*Stand));
  return Shown;
}

}  // namespace

std::vector<uint8_t> EncodeGif(const Bitmap& Picture,
                               const TGifWriteOptions& Options) {
  Bitmap Converted;
  if (Picture.Format() != PixelFormat::pf24bit) {
    Converted = Picture;
    Converted.SetPixelFormat(PixelFormat::pf24bit);
  }
  const Bitmap& Source =
      Picture.Format() == PixelFormat::pf24bit ? Picture : Converted;
  const bool Interlaced = Options.UseLZW && Options.Interlaced;
  const int32_t Width = Source.Width();
  const int32_t Height = Source.Height();
  ByteWriter Out;
  Out.Bytes(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("GIF89a"), 6));
  // The logical screen holds the image at its offset: a screen smaller than
  // that leaves the image outside it, which readers refuse (GIF89a section
  // 20: the image must fit in the logical screen).
  const auto ScreenSide = [](int32_t Offset, int32_t Side) {
    return uint16_t(std::min<int64_t>(int64_t(uint16_t(Offset)) + Side, 65535));
  };
  Out.U16LE(ScreenSide(Options.Left, Width));
  Out.U16LE(ScreenSide(Options.Top, Height));
  Out.U8(0xF7);  // global table of 256 entries, 8-bit colour resolution
  Out.U8(0);     // background index
  Out.U8(0);     // pixel aspect ratio

  // Palette index k is written as k + 1: entry 0 holds the background,
  // and the pixels an alpha plane makes transparent.
  const Bitmap* Alpha = Options.Alpha;
  const auto Hidden = [&](int32_t X, int32_t Y) {
    return Alpha && Alpha->ScanLine(Y)[size_t(X) * 4 + 3] == 0;
  };
  std::array<uint8_t, 768> Table{};
  std::vector<uint8_t> Indexes(size_t(Width) * size_t(Height));
  {
    // Transparent pixels take no colour of the palette: the tree is built
    // without them (each stands in as the colour of a pixel shown).
    Bitmap Shown;
    if (Alpha) Shown = WithoutHidden(Source, *Alpha);
    TOctreeQuantizer Quantizer(Alpha ? Shown : Source, 255);
    // NOTE: a tree that cannot be allocated would leave every pixel
    // without a colour; that is reported rather than written.
    if (!Quantizer.BuildTree()) throw std::bad_alloc();
    std::array<uint8_t, 768> Palette{};
    const int32_t Colors = Quantizer.BuildPalette(Palette);
    std::copy(Palette.begin(), Palette.begin() + Colors * 3, Table.begin() + 3);
    uint8_t* Index = Indexes.data();
    for (int32_t Y = 0; Y < Height; ++Y) {
      const uint8_t* Pixel = Source.ScanLine(Y);
      for (int32_t X = 0; X < Width; ++X, Pixel += 3)
        *Index++ = Hidden(X, Y) ? 0
                                : uint8_t(Quantizer.IndexOf(TBGR{
                                              Pixel[0], Pixel[1], Pixel[2]}) +
                                          1);
    }
  }
  const bool Transparent =
      Options.Transparent ||
      std::find(Indexes.begin(), Indexes.end(), 0) != Indexes.end();
  Table[0] = Options.Background.R;
  Table[1] = Options.Background.G;
  Table[2] = Options.Background.B;
  Out.Bytes(Table);

  Out.U8(0x21);
  Out.U8(0xF9);
  Out.U8(4);
  Out.U8(Transparent ? 9 : 8);  // disposal 2: restore to background
  Out.U16LE(Options.Delay);
  Out.U8(0);  // transparent index
  Out.U8(0);

  Out.U8(0x2C);
  Out.U16LE(uint16_t(Options.Left));
  Out.U16LE(uint16_t(Options.Top));
  Out.U16LE(uint16_t(Width));
  Out.U16LE(uint16_t(Height));
  Out.U8(Interlaced ? 0x40 : 0);

  if (Options.UseLZW)
    LzwEncoder(Out).Encode(Indexes, Width, Height, Interlaced);
  else
    RunLengthEncoder(Out).Encode(Indexes);
  Out.U8(0x3B);
  return std::move(Out.Data());
}

}  // namespace kerfa
