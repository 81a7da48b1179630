#include "Bmp.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>

#include "AlphaCompose.h"
#include "Ccitt.h"
#include "Jpeg.h"
#include "Png.h"
#include "common/ByteStream.h"
#include "common/PixelBudget.h"

namespace kerfa {

namespace {

[[noreturn]] void Fail(TCodecFailure Reason) { throw ECodecFailure(Reason); }

enum BmpCompression : uint32_t {
  biRGB = 0,
  biRLE8 = 1,
  biRLE4 = 2,
  biBitfields = 3,
  biJPEG = 4,
  biPNG = 5,
  biAlphaBitfields = 6,
  // OS/2 2.x gives two of the numbers other meanings; ReadHeader turns them
  // into these, which no file holds.
  bcHuffman1D = 0x100,  // ITU-T T.4 one-dimensional, 1 bit per pixel
  bcRLE24 = 0x101,      // RLE8 with three-byte pixels
};

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kV5HeaderSize = 124;

struct BmpHeader {
  int32_t Width = 0;
  int32_t Height = 0;  // always positive; TopDown gives the row order
  bool TopDown = false;
  uint16_t BitCount = 0;
  uint32_t Compression = biRGB;
  uint32_t ColorsUsed = 0;
  std::array<uint32_t, 3> Masks{};  // red, green, blue
  uint32_t AlphaMask = 0;           // with bit fields, from a header with one
  uint32_t OffBits = 0;             // where the pixel data begins
  uint32_t PaletteStart = 0;        // where the colour table begins
  uint32_t EntrySize = 4;
};

// A colour channel of a 16- or 32-bit pixel, scaled to 8 bits: a wider
// field keeps its high 8 bits, a narrower one repeats its bits downwards
// (5 bits abcde become abcdeabc), so that 0 stays 0 and all ones become 255.
class Channel {
 public:
  explicit Channel(uint32_t Mask) : FMask(Mask) {
    if (Mask == 0) return;
    FShift = std::countr_zero(Mask);
    const uint64_t Field = uint64_t(Mask) >> FShift;
    // The bits must be contiguous.
    if ((Field & (Field + 1)) != 0) Fail(TCodecFailure::cfBadHeader);
    FBits = std::popcount(Mask);
    if (FBits > 8) return;
    for (uint32_t V = 0; V <= Field; ++V) {
      uint32_t Scaled = 0;
      for (int Shift = 8 - FBits; Shift > -FBits; Shift -= FBits)
        Scaled |= Shift >= 0 ? V << Shift : V >> -Shift;
      FScaled[V] = uint8_t(Scaled);
    }
  }
  uint8_t operator()(uint32_t Pixel) const {
    if (FMask == 0) return 0;
    const uint32_t V = (Pixel & FMask) >> FShift;
    return FBits > 8 ? uint8_t(V >> (FBits - 8)) : FScaled[V];
  }

 private:
  uint32_t FMask;
  int FShift = 0;
  int FBits = 0;
  std::array<uint8_t, 256> FScaled{};
};

// A 64-bit file's channel: a signed fixed-point value with 13 fraction bits
// in linear light (8192 is full intensity), as 8 bits of sRGB.
uint8_t FromLinearFixed(uint16_t Value) {
  static const std::array<uint8_t, 8193> kTable = [] {
    std::array<uint8_t, 8193> Table{};
    for (size_t V = 0; V < Table.size(); ++V) {
      const double L = double(V) / 8192.0;
      const double E =
          L <= 0.0031308 ? 12.92 * L : 1.055 * std::pow(L, 1 / 2.4) - 0.055;
      Table[V] = uint8_t(std::lround(E * 255.0));
    }
    return Table;
  }();
  if (Value & 0x8000) return 0;  // below black
  return kTable[std::min<size_t>(Value, 8192)];
}

// A 64-bit file's alpha, fixed point as its colours but a plain fraction
// of coverage, which no transfer curve touches.
uint8_t FromFixedAlpha(uint16_t Value) {
  if (Value & 0x8000) return 0;
  return uint8_t((std::min<uint32_t>(Value, 8192) * 255 + 4096) / 8192);
}

BmpHeader ReadHeader(ByteReader& R) {
  std::array<uint8_t, 2> Signature = {R.U8(), R.U8()};
  // NOTE: an OS/2 bitmap array ("BA") chains versions of one picture made
  // for different displays, each behind a 14-byte array header (signature,
  // size, offset of the next, display width and height) and each a bitmap
  // file of its own. We read the first: it is the one other readers of
  // arrays show, and the offsets in it count from the start of the file,
  // as ours do for a plain file.
  if (Signature == std::array<uint8_t, 2>{'B', 'A'}) {
    R.Skip(12);
    Signature = {R.U8(), R.U8()};
  }
  if (Signature != std::array<uint8_t, 2>{'B', 'M'})
    Fail(TCodecFailure::cfBadHeader);
  R.Skip(8);  // file size and reserved words: often wrong, never needed
  BmpHeader H;
  H.OffBits = R.U32LE();
  const uint32_t HeaderSize = R.U32LE();
  if (HeaderSize == kCoreHeaderSize) {
    // OS/2 1.x: unsigned 16-bit sizes, three-byte colour table entries.
    H.Width = R.U16LE();
    H.Height = R.U16LE();
    R.Skip(2);  // planes
    H.BitCount = R.U16LE();
    H.EntrySize = 3;
  } else {
    const bool Windows = HeaderSize == kInfoHeaderSize || HeaderSize == 52 ||
                         HeaderSize == 56 || HeaderSize == 108 ||
                         HeaderSize == kV5HeaderSize;
    // OS/2 2.x headers may stop after any field; what is left out is zero.
    const bool Os2 = HeaderSize >= 16 && HeaderSize <= 64 && !Windows;
    if (!Windows && !Os2) Fail(TCodecFailure::cfBadHeader);
    std::array<uint8_t, kV5HeaderSize - 4> Fields{};
    R.Read(Fields.data(), HeaderSize - 4);
    ByteReader F(Fields);
    H.Width = int32_t(F.U32LE());
    const int32_t Height = int32_t(F.U32LE());
    F.Skip(2);  // planes
    H.BitCount = F.U16LE();
    H.Compression = F.U32LE();
    F.Skip(12);  // image size and resolution
    H.ColorsUsed = F.U32LE();
    F.Skip(4);  // important colours
    for (uint32_t& Mask : H.Masks) Mask = F.U32LE();
    // Headers of 56 bytes and more give an alpha mask after the colours'.
    const uint32_t AlphaMask = F.U32LE();
    // OS/2 2.x numbers Huffman 1D as 3 and RLE24 as 4. A 40-byte header
    // may be either kind; there the depth tells, since Windows' bit fields
    // need 16 or 32 bits and its embedded JPEG none.
    const bool Os2Numbers =
        Os2 || (HeaderSize == kInfoHeaderSize &&
                ((H.Compression == biBitfields && H.BitCount == 1) ||
                 (H.Compression == biJPEG && H.BitCount == 24)));
    if (Os2Numbers && H.Compression == biBitfields)
      H.Compression = bcHuffman1D;
    else if (Os2Numbers && H.Compression == biJPEG)
      H.Compression = bcRLE24;
    else if (Os2 && H.Compression > biRLE4)
      Fail(TCodecFailure::cfUnsupported);
    if (Height == INT32_MIN) Fail(TCodecFailure::cfBadHeader);
    H.TopDown = Height < 0;
    H.Height = H.TopDown ? -Height : Height;
    const bool BitFields =
        H.Compression == biBitfields || H.Compression == biAlphaBitfields;
    if (HeaderSize == kInfoHeaderSize && BitFields) {
      // The masks follow a 40-byte header (a fourth one for alpha).
      for (uint32_t& Mask : H.Masks) Mask = R.U32LE();
      if (H.Compression == biAlphaBitfields) H.AlphaMask = R.U32LE();
    } else if (Windows && BitFields && HeaderSize >= 56) {
      H.AlphaMask = AlphaMask;
    }
  }
  H.PaletteStart = uint32_t(R.Position());
  if (H.OffBits < H.PaletteStart) Fail(TCodecFailure::cfBadHeader);
  return H;
}

bool Embedded(const BmpHeader& H) {
  return H.Compression == biJPEG || H.Compression == biPNG;
}

void CheckHeader(const BmpHeader& H) {
  if (H.Width <= 0 || H.Height <= 0) Fail(TCodecFailure::cfBadHeader);
  // A JPEG or PNG file inside has its own size and depth.
  if (Embedded(H)) return;
  switch (H.BitCount) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
    case 64:
      break;
    default:
      Fail(TCodecFailure::cfBadHeader);
  }
  uint16_t Depth = H.BitCount;  // the one depth a coding allows, if any
  switch (H.Compression) {
    case biRGB:
      break;
    case biRLE8:
      Depth = 8;
      break;
    case biRLE4:
      Depth = 4;
      break;
    case bcRLE24:
      Depth = 24;
      break;
    case bcHuffman1D:
      Depth = 1;
      break;
    case biBitfields:
    case biAlphaBitfields:
      if (H.BitCount != 16 && H.BitCount != 32)
        Fail(TCodecFailure::cfBadHeader);
      break;
    default:
      Fail(TCodecFailure::cfUnsupported);
  }
  if (H.BitCount != Depth) Fail(TCodecFailure::cfBadHeader);
  CheckBitmapSize(H.Width, H.Height,
                  H.BitCount == 1 ? PixelFormat::pf1bit : PixelFormat::pf24bit);
  CheckPixelBudget(H.Width, H.Height);
}

// The colour table, 256 entries with the ones the file leaves out black.
// It ends where the pixel data begins, whatever the header claims.
std::array<TColor, 256> ReadPalette(ByteReader& R, const BmpHeader& H) {
  std::array<TColor, 256> Palette{};
  if (H.BitCount > 8) return Palette;
  uint32_t Count = 1u << H.BitCount;
  if (H.ColorsUsed != 0) Count = std::min(Count, H.ColorsUsed);
  Count = std::min(Count, (H.OffBits - H.PaletteStart) / H.EntrySize);
  R.Seek(H.PaletteStart);
  for (uint32_t I = 0; I < Count; ++I) {
    const uint8_t B = R.U8(), G = R.U8(), Red = R.U8();
    if (H.EntrySize == 4) R.Skip(1);
    Palette[I] = RGB(Red, G, B);
  }
  return Palette;
}

void PutColor(uint8_t* Row, int32_t X, TColor Color) {
  Row[X * 3] = GetBValue(Color);
  Row[X * 3 + 1] = GetGValue(Color);
  Row[X * 3 + 2] = GetRValue(Color);
}

int32_t DestRow(const BmpHeader& H, int32_t StoredRow) {
  return H.TopDown ? StoredRow : H.Height - 1 - StoredRow;
}

int64_t StrideOf(const BmpHeader& H) {
  return (int64_t(H.Width) * H.BitCount + 31) / 32 * 4;
}

// Whether the pixels carry alpha: bit fields with an alpha mask, or 64 bits.
bool CarriesAlpha(const BmpHeader& H) {
  if (H.BitCount == 64) return true;
  return H.AlphaMask != 0 && (H.BitCount == 16 || H.BitCount == 32) &&
         (H.Compression == biBitfields || H.Compression == biAlphaBitfields);
}

// Turns one stored row of an uncompressed file into 24-bit pixels (1-bit
// rows are kept as bits).
class RowDecoder {
 public:
  RowDecoder(const BmpHeader& H, const std::array<TColor, 256>& Palette)
      : FHeader(H),
        FPalette(Palette),
        FMasks(H.Compression != biRGB ? H.Masks
               : H.BitCount == 16
                   ? std::array<uint32_t, 3>{0x7C00, 0x03E0, 0x001F}
                   : std::array<uint32_t, 3>{0xFF0000, 0xFF00, 0xFF}),
        FRed(FMasks[0]),
        FGreen(FMasks[1]),
        FBlue(FMasks[2]),
        FAlpha(CarriesAlpha(H) ? H.AlphaMask : 0) {}

  // The alpha of one stored row's pixels into the fourth bytes of Plane's
  // row (its colours are set from Dst, the row as operator() made it);
  // true when some alpha is not zero.
  bool PutAlpha(std::span<const uint8_t> In, const uint8_t* Dst,
                uint8_t* Plane) const {
    const int Bytes = FHeader.BitCount / 8;
    bool NonZero = false;
    for (int32_t X = 0; X < FHeader.Width; ++X, Dst += 3, Plane += 4) {
      const uint8_t* P = &In[size_t(X) * Bytes];
      std::copy_n(Dst, 3, Plane);
      if (Bytes == 8) {
        Plane[3] = FromFixedAlpha(uint16_t(P[6] | (P[7] << 8)));
      } else {
        uint32_t V = P[0] | (uint32_t(P[1]) << 8);
        if (Bytes == 4) V |= (uint32_t(P[2]) << 16) | (uint32_t(P[3]) << 24);
        Plane[3] = FAlpha(V);
      }
      NonZero |= Plane[3] != 0;
    }
    return NonZero;
  }

  void operator()(std::span<const uint8_t> In, uint8_t* Dst) const {
    const BmpHeader& H = FHeader;
    switch (H.BitCount) {
      case 1: {
        // Raw bits; the bits past the last pixel are cleared.
        const int32_t Bytes = (H.Width + 7) / 8;
        std::copy_n(In.begin(), Bytes, Dst);
        if (H.Width % 8 != 0)
          Dst[Bytes - 1] &= uint8_t(0xFF00 >> (H.Width % 8));
        break;
      }
      case 2:
      case 4:
      case 8: {
        const int PerByte = 8 / H.BitCount;
        const uint8_t Mask = uint8_t((1 << H.BitCount) - 1);
        for (int32_t X = 0; X < H.Width; ++X) {
          const int Shift = 8 - H.BitCount * (X % PerByte + 1);
          PutColor(Dst, X, FPalette[(In[X / PerByte] >> Shift) & Mask]);
        }
        break;
      }
      case 24:
        std::copy_n(In.begin(), size_t(H.Width) * 3, Dst);
        break;
      case 64:
        // Blue, green, red and alpha, 16 bits each; alpha goes to PutAlpha.
        for (int32_t X = 0; X < H.Width; ++X)
          for (int C = 0; C < 3; ++C) {
            const size_t At = size_t(X) * 8 + size_t(C) * 2;
            Dst[X * 3 + C] =
                FromLinearFixed(uint16_t(In[At] | (In[At + 1] << 8)));
          }
        break;
      default: {
        const int Bytes = H.BitCount / 8;
        for (int32_t X = 0; X < H.Width; ++X) {
          const uint8_t* P = &In[size_t(X) * Bytes];
          uint32_t V = P[0] | (uint32_t(P[1]) << 8);
          if (Bytes == 4) V |= (uint32_t(P[2]) << 16) | (uint32_t(P[3]) << 24);
          Dst[X * 3] = FBlue(V);
          Dst[X * 3 + 1] = FGreen(V);
          Dst[X * 3 + 2] = FRed(V);
        }
      }
    }
  }

 private:
  BmpHeader FHeader;
  std::array<TColor, 256> FPalette;
  std::array<uint32_t, 3> FMasks;
  Channel FRed, FGreen, FBlue, FAlpha;
};

// Gives the alpha plane where the pixels carry alpha and some is not opaque.
// NOTE: a file whose alpha is zero everywhere is read as opaque, as the
// common readers do: such files come from writers that leave the fourth
// byte unset, not from pictures meant to be invisible.
Bitmap DecodeUncompressed(ByteReader& R, const BmpHeader& H,
                          const std::array<TColor, 256>& Palette,
                          Bitmap& Out) {
  const int64_t Stride = StrideOf(H);
  // NOTE: a pixel array cut short is an error, not a partial picture.
  if (Stride * H.Height > int64_t(R.Remaining()))
    Fail(TCodecFailure::cfTruncated);
  const RowDecoder Decode(H, Palette);
  Bitmap Plane;
  if (CarriesAlpha(H))
    Plane = Bitmap::ForOverwrite(H.Width, H.Height, PixelFormat::pf32bit);
  bool AnyAlpha = false;
  for (int32_t S = 0; S < H.Height; ++S) {
    const std::span<const uint8_t> Stored = R.Take(size_t(Stride));
    const int32_t Y = DestRow(H, S);
    Decode(Stored, Out.ScanLine(Y));
    if (!Plane.Empty())
      AnyAlpha |= Decode.PutAlpha(Stored, Out.ScanLine(Y), Plane.ScanLine(Y));
  }
  return AnyAlpha ? KeepIfTransparent(std::move(Plane)) : Bitmap();
}

// RLE8 and RLE4 as the Windows 3.x bitmap format defines them, and OS/2's
// RLE24, whose pixels are three bytes. Runs that overshoot the right edge
// lose their excess pixels; the stream ends at end-of-bitmap or once the
// last row is done. Pixels it never sets, skipped by a delta, left by an
// early end-of-bitmap or by data that runs out first, show palette entry 0
// (black without a palette), as the common readers show them, and are
// transparent in the alpha plane. Data that runs out before the picture is
// done is read as far as it goes; the result says where it stopped.
struct TRleResult {
  Bitmap Alpha;
  std::optional<int32_t> MissingFromRow;
};

TRleResult DecodeRle(ByteReader& R, const BmpHeader& H,
                     const std::array<TColor, 256>& Palette, Bitmap& Out) {
  for (int32_t Y = 0; Y < H.Height; ++Y) {
    uint8_t* Row = Out.ScanLine(Y);
    for (int32_t X = 0; X < H.Width; ++X) PutColor(Row, X, Palette[0]);
  }
  const bool Rle4 = H.Compression == biRLE4;
  const size_t PixelBytes = H.Compression == bcRLE24 ? 3 : 1;
  int32_t X = 0;
  int32_t Row = 0;  // stored row
  TRleResult Result;
  // Every pixel is set at most once, in stored order: X only grows within a
  // row and rows only follow one another. So the pixels left unset are the
  // ones Skip passes over.
  auto Unset = [&](int32_t StoredRow, int32_t From, int32_t To) {
    if (From >= To) return;
    if (Result.Alpha.Empty()) {
      Result.Alpha =
          Bitmap::ForOverwrite(H.Width, H.Height, PixelFormat::pf32bit);
      for (int32_t Y = 0; Y < H.Height; ++Y) {
        uint8_t* P = Result.Alpha.ScanLine(Y);
        for (int32_t I = 0; I < H.Width; ++I) P[I * 4 + 3] = 255;
      }
    }
    uint8_t* P = Result.Alpha.ScanLine(DestRow(H, StoredRow));
    for (int32_t I = From; I < To; ++I) P[I * 4 + 3] = 0;
  };
  // Moves to pixel ToX of stored row ToRow, the pixels between left unset.
  auto Skip = [&](int32_t ToRow, int32_t ToX) {
    for (; Row < ToRow && Row < H.Height; ++Row, X = 0)
      Unset(Row, X, H.Width);
    if (Row < H.Height) Unset(Row, X, ToX);
    Row = ToRow;
    X = ToX;
  };
  // Puts the Index-th pixel of Bytes, a run's value or an absolute run.
  auto Put = [&](std::span<const uint8_t> Bytes, int Index) {
    if (X >= H.Width) return;
    TColor Color;
    if (Rle4)
      Color = Palette[Index % 2 == 0 ? Bytes[Index / 2] >> 4
                                     : Bytes[Index / 2] & 0x0F];
    else if (PixelBytes == 1)
      Color = Palette[Bytes[Index]];
    else
      Color = RGB(Bytes[Index * 3 + 2], Bytes[Index * 3 + 1], Bytes[Index * 3]);
    PutColor(Out.ScanLine(DestRow(H, Row)), X, Color);
    ++X;
  };
  while (Row < H.Height && R.Remaining() >= 2) {
    const uint8_t Count = R.U8();
    if (Count > 0) {
      if (R.Remaining() < PixelBytes) break;
      const std::span<const uint8_t> Value = R.Take(PixelBytes);
      // RLE4 runs alternate the byte's two nibbles.
      for (int I = 0; I < Count && X < H.Width; ++I)
        Put(Value, Rle4 ? I % 2 : 0);
      continue;
    }
    const uint8_t Escape = R.U8();
    if (Escape == 0) {  // end of line
      Skip(Row + 1, 0);
    } else if (Escape == 1) {  // end of bitmap
      Skip(H.Height, 0);
    } else if (Escape == 2) {  // delta
      if (R.Remaining() < 2) break;
      const uint8_t Dx = R.U8();
      const uint8_t Dy = R.U8();
      Skip(Row + Dy, std::min(X + Dx, H.Width));
    } else {  // absolute run of Escape pixels, padded to a 16-bit word
      const size_t Bytes = Rle4 ? (Escape + 1) / 2 : Escape * PixelBytes;
      const size_t Have = std::min(Bytes, R.Remaining());
      const std::span<const uint8_t> Run = R.Take(Have);
      const size_t Pixels = Rle4 ? std::min<size_t>(Escape, Have * 2)
                                 : Have / PixelBytes;
      for (size_t I = 0; I < Pixels; ++I) Put(Run, int(I));
      if (Have < Bytes) break;
      R.Skip(std::min(Bytes % 2, R.Remaining()));
    }
  }
  // NOTE: data that runs out with pixels still to set is an early end;
  // one that only lacks its end-of-bitmap code after the last pixel is not.
  const bool Short = Row < H.Height && !(Row == H.Height - 1 && X >= H.Width);
  if (Short) {
    // A bottom-up file misses its top rows, which MissingFromRow, counting
    // rows from one down to the bottom, cannot name: it says the picture is
    // incomplete.
    Result.MissingFromRow =
        H.TopDown ? (X >= H.Width ? Row + 1 : Row) : H.Height;
  }
  Skip(H.Height, 0);
  if (!Result.Alpha.Empty())
    for (int32_t Y = 0; Y < H.Height; ++Y) {
      const uint8_t* Src = Out.ScanLine(Y);
      uint8_t* Dst = Result.Alpha.ScanLine(Y);
      for (int32_t I = 0; I < H.Width; ++I) std::copy_n(Src + I * 3, 3, Dst + I * 4);
    }
  return Result;
}

// OS/2's 1-bit Huffman coding: ITU-T T.4 one-dimensional rows, most
// significant bit first, each row of a stored picture ending in an EOL.
void DecodeHuffman(std::span<const uint8_t> Data, const BmpHeader& H,
                   Bitmap& Out) {
  const size_t RowBytes = size_t(H.Width + 7) / 8;
  std::vector<uint8_t> Stored(RowBytes * size_t(H.Height), 0);
  const int32_t Rows =
      DecodeCcitt(Data, CcittCoding::T4OneDimensional, FillOrder::MsbFirst,
                  H.Width, H.Height, Stored, RowBytes);
  if (Rows < H.Height) Fail(TCodecFailure::cfTruncated);
  for (int32_t S = 0; S < H.Height; ++S) {
    const uint8_t* Src = &Stored[size_t(S) * RowBytes];
    uint8_t* Dst = Out.ScanLine(DestRow(H, S));
    // NOTE: white runs are index 0 of the colour table, black runs index 1.
    for (size_t I = 0; I < RowBytes; ++I) Dst[I] = uint8_t(~Src[I]);
    if (H.Width % 8 != 0) Dst[RowBytes - 1] &= uint8_t(0xFF00 >> (H.Width % 8));
  }
}

// A JPEG or PNG file in place of the pixels, read as such a file is; a
// PNG's transparency is composed over white, as the program's PNG road does
// before anything sets a background, and its alpha plane kept.
// A JPEG that ends early is read as far as it goes, and says so.
TBmpImage DecodeEmbedded(std::span<const uint8_t> Data, const BmpHeader& H) {
  if (H.OffBits > Data.size()) Fail(TCodecFailure::cfTruncated);
  const std::span<const uint8_t> File = Data.subspan(H.OffBits);
  if (H.Compression == biJPEG) {
    TJpegImage Jpeg = DecodeJpeg(File);
    return {std::move(Jpeg.Picture), Bitmap(), Jpeg.MissingFromRow};
  }
  TPngImage Png = DecodePng(File, clWhite);
  return {std::move(Png.Picture), std::move(Png.Alpha), std::nullopt};
}

}  // namespace

TBmpImage ReadBmp(std::span<const uint8_t> Data) {
  ByteReader R(Data);
  const BmpHeader H = ReadHeader(R);
  CheckHeader(H);
  if (Embedded(H)) return DecodeEmbedded(Data, H);
  const std::array<TColor, 256> Palette = ReadPalette(R, H);

  TBmpImage Image;
  Image.Picture = Bitmap::ForOverwrite(
      H.Width, H.Height,
      H.BitCount == 1 ? PixelFormat::pf1bit : PixelFormat::pf24bit);
  if (H.BitCount == 1) Image.Picture.SetPalette({Palette[0], Palette[1]});
  R.Seek(H.OffBits);
  switch (H.Compression) {
    case biRLE8:
    case biRLE4:
    case bcRLE24: {
      TRleResult Rle = DecodeRle(R, H, Palette, Image.Picture);
      Image.Alpha = std::move(Rle.Alpha);
      Image.MissingFromRow = Rle.MissingFromRow;
      break;
    }
    case bcHuffman1D:
      DecodeHuffman(R.Take(R.Remaining()), H, Image.Picture);
      break;
    default:
      Image.Alpha = DecodeUncompressed(R, H, Palette, Image.Picture);
  }
  return Image;
}

Bitmap DecodeBmp(std::span<const uint8_t> Data) {
  return std::move(ReadBmp(Data).Picture);
}

struct TBmpRowReader::TState {
  BmpHeader Header;
  RowDecoder Decode;
  int64_t Stride;
  std::vector<uint8_t> Stored;  // rows as the file holds them
};

std::unique_ptr<TBmpRowReader> TBmpRowReader::Open(FileReader& File) {
  std::unique_ptr<TBmpRowReader> Reader(new TBmpRowReader(File));
  // A pipe or a device is read whole, by LoadBmp.
  if (!Reader->FFile->Seekable()) return nullptr;
  // A bitmap array's header, the file header, the largest information
  // header with its masks and the largest colour table: all that ReadBmp
  // reads before the pixels.
  const std::vector<uint8_t> Head =
      Reader->FFile->Read(0, 14 + 14 + 124 + 16 + 1024);
  ByteReader R(Head);
  const BmpHeader H = ReadHeader(R);
  CheckHeader(H);
  if (H.BitCount == 1 || Embedded(H) || CarriesAlpha(H) ||
      (H.Compression != biRGB && H.Compression != biBitfields &&
       H.Compression != biAlphaBitfields))
    return nullptr;
  const std::array<TColor, 256> Palette = ReadPalette(R, H);
  const int64_t Stride = StrideOf(H);
  // As DecodeBmp: the pixels must begin within the file and all be there.
  if (H.OffBits > Reader->FFile->Size() ||
      Stride * H.Height > Reader->FFile->Size() - H.OffBits)
    Fail(TCodecFailure::cfTruncated);
  Reader->FState.reset(new TState{H, RowDecoder(H, Palette), Stride, {}});
  return Reader;
}

TBmpRowReader::TBmpRowReader(FileReader& File) : FFile(&File) {}

TBmpRowReader::~TBmpRowReader() = default;

int32_t TBmpRowReader::Width() const { return FState->Header.Width; }

int32_t TBmpRowReader::Height() const { return FState->Header.Height; }

void TBmpRowReader::ReadRows(uint8_t* const* Rows, int32_t Count) {
  TState& S = *FState;
  const BmpHeader& H = S.Header;
  if (Count <= 0) return;
  if (FNext + Count > H.Height)
    throw std::out_of_range("TBmpRowReader: rows past the picture");
  // The stored rows of the Count picture rows lie together in the file:
  // top-down files store them in this order, bottom-up ones in the other.
  const int32_t FirstStored = H.TopDown ? FNext : H.Height - FNext - Count;
  const size_t Bytes = size_t(S.Stride) * size_t(Count);
  S.Stored.resize(Bytes);
  if (FFile->ReadAt(H.OffBits + FirstStored * S.Stride, S.Stored.data(),
                    Bytes) != Bytes)
    Fail(TCodecFailure::cfTruncated);
  for (int32_t I = 0; I < Count; ++I) {
    const int32_t Stored = H.TopDown ? I : Count - 1 - I;
    S.Decode(std::span(S.Stored).subspan(size_t(Stored) * size_t(S.Stride),
                                         size_t(S.Stride)),
             Rows[I]);
  }
  FNext += Count;
}

std::vector<uint8_t> EncodeBmp(const Bitmap& Source) {
  std::vector<uint8_t> Bytes;
  Bytes.reserve(kFileHeaderSize + kInfoHeaderSize + 8 +
                size_t(Source.RowBytes()) * size_t(Source.Height()));
  EncodeBmp(Source, [&](std::span<const uint8_t> Piece) {
    Bytes.insert(Bytes.end(), Piece.begin(), Piece.end());
  });
  return Bytes;
}

void EncodeBmp(const Bitmap& Source, const TByteSink& Put) {
  if (Source.Format() == PixelFormat::pf32bit) {
    Bitmap Converted = Source;
    Converted.SetPixelFormat(PixelFormat::pf24bit);
    EncodeBmp(Converted, Put);
    return;
  }
  const bool OneBit = Source.Format() == PixelFormat::pf1bit;
  const int32_t Width = Source.Width();
  const int32_t Height = Source.Height();
  const uint32_t PaletteBytes = OneBit ? 8 : 0;
  const uint32_t OffBits = kFileHeaderSize + kInfoHeaderSize + PaletteBytes;
  const uint32_t ImageBytes = uint32_t(Source.RowBytes()) * uint32_t(Height);

  ByteWriter W;
  W.U8('B');
  W.U8('M');
  W.U32LE(OffBits + ImageBytes);
  W.U32LE(0);
  W.U32LE(OffBits);
  W.U32LE(kInfoHeaderSize);
  W.U32LE(uint32_t(Width));
  W.U32LE(uint32_t(Height));
  W.U16LE(1);  // planes
  W.U16LE(OneBit ? 1 : 24);
  W.U32LE(biRGB);
  W.U32LE(ImageBytes);
  W.U32LE(0);  // horizontal resolution
  W.U32LE(0);  // vertical resolution
  W.U32LE(OneBit ? 2 : 0);
  W.U32LE(0);  // important colours
  if (OneBit) {
    for (const TColor C : Source.Palette()) {
      W.U8(GetBValue(C));
      W.U8(GetGValue(C));
      W.U8(GetRValue(C));
      W.U8(0);
    }
  }
  Put(W.Data());
  if (Width <= 0 || Height <= 0) return;

  // Pixel bytes as they are, padding (and the bits past the last pixel of a
  // 1-bit row) zero; rows gathered into pieces of about a megabyte.
  const size_t RowBytes = size_t(Source.RowBytes());
  const size_t PixelBytes = OneBit ? size_t(Width + 7) / 8 : size_t(Width) * 3;
  const size_t RowsPerPiece = std::max<size_t>(1, (size_t(1) << 20) / RowBytes);
  std::vector<uint8_t> Piece(RowBytes * std::min(RowsPerPiece, size_t(Height)));
  size_t Filled = 0;
  for (int32_t Y = Height - 1; Y >= 0; --Y) {
    uint8_t* Out = Piece.data() + Filled;
    std::memcpy(Out, Source.ScanLine(Y), PixelBytes);
    if (OneBit && Width % 8 != 0)
      Out[PixelBytes - 1] &= uint8_t(0xFF00 >> (Width % 8));
    std::memset(Out + PixelBytes, 0, RowBytes - PixelBytes);
    Filled += RowBytes;
    if (Filled == Piece.size() || Y == 0) {
      Put(std::span<const uint8_t>(Piece.data(), Filled));
      Filled = 0;
    }
  }
}

}  // namespace kerfa
