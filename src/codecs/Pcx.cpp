#include "Pcx.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>

#include "DecodedRows.h"
#include "TwoColour.h"
#include "common/ByteStream.h"
#include "common/PixelBudget.h"
#include "common/ReadProgress.h"

namespace kerfa {

namespace {

constexpr size_t kHeaderSize = 128;
constexpr size_t kHeaderPaletteOffset = 16;
constexpr size_t kVgaPaletteSize = 768;
constexpr uint8_t kCountBits = 0xC0;
constexpr int kMaxRun = 63;

[[noreturn]] void Fail(TCodecFailure Reason) { throw ECodecFailure(Reason); }

enum class PcxLayout { plMono, plNibbles, plIndexed, plTrueColour };

// Fills one plane line of Line.size() bytes. A run that goes past the end of
// the line fills the line; the rest of the run is dropped.
void DecodeLine(ByteReader& In, bool RunLength, std::span<uint8_t> Line) {
  if (!RunLength) {
    In.Read(Line.data(), Line.size());
    return;
  }
  size_t I = 0;
  while (I < Line.size()) {
    const uint8_t B = In.U8();
    if ((B & kCountBits) == kCountBits) {
      const size_t Count = std::min<size_t>(B & kMaxRun, Line.size() - I);
      const uint8_t Value = In.U8();
      std::fill_n(Line.begin() + I, Count, Value);
      I += Count;
    } else {
      Line[I++] = B;
    }
  }
}

// The red, green, blue of a 1-bit picture's clear and set bits: the header
// palette's first two entries, or black and white where they say nothing.
std::array<const uint8_t*, 2> MonoColoursOf(
    std::span<const uint8_t> HeaderPalette) {
  static constexpr uint8_t kBlackAndWhite[6] = {0, 0, 0, 255, 255, 255};
  const std::span<const uint8_t> Entries = HeaderPalette.first(6);
  // NOTE: writers that leave the EGA default palette in the header (entry 0
  // black, entry 1 blue at two thirds, 170, or 168 from a 6-bit DAC) mean a
  // black-and-white picture, as Pillow and ImageMagick show it.
  const bool EgaDefault = Entries[0] == 0 && Entries[1] == 0 &&
                          Entries[2] == 0 && Entries[3] == 0 &&
                          Entries[4] == 0 &&
                          (Entries[5] == 170 || Entries[5] == 168);
  const bool AllBlack = std::all_of(Entries.begin(), Entries.end(),
                                    [](uint8_t B) { return B == 0; });
  if (EgaDefault || AllBlack) return {kBlackAndWhite, kBlackAndWhite + 3};
  return {Entries.data(), Entries.data() + 3};
}

struct TPcxHeader {
  bool RunLength = false;
  uint8_t BitsPerPixel = 0;
  uint8_t Planes = 0;
  int64_t Width = 0;
  int64_t Height = 0;
  uint16_t HorizontalResolution = 0;
  uint16_t VerticalResolution = 0;
  uint16_t BytesPerLine = 0;
  std::span<const uint8_t> Palette;  // 16 entries of red, green, blue
};

// Reads the 128-byte header and checks what it says about the picture.
TPcxHeader ReadHeader(ByteReader& In) {
  TPcxHeader H;
  const uint8_t Manufacturer = In.U8();
  In.Skip(1);  // version
  const uint8_t Encoding = In.U8();
  H.BitsPerPixel = In.U8();
  const uint16_t XMin = In.U16LE();
  const uint16_t YMin = In.U16LE();
  const uint16_t XMax = In.U16LE();
  const uint16_t YMax = In.U16LE();
  H.HorizontalResolution = In.U16LE();
  H.VerticalResolution = In.U16LE();
  H.Palette = In.Take(48);
  In.Skip(1);  // reserved
  H.Planes = In.U8();
  H.BytesPerLine = In.U16LE();
  In.Seek(kHeaderSize);

  // NOTE: a depth of 0 bits would make every line need no bytes at all.
  if (Manufacturer != 10 || H.BitsPerPixel == 0 || Encoding > 1)
    Fail(TCodecFailure::cfBadHeader);
  if (H.BitsPerPixel > 8 || (H.Planes != 1 && H.Planes != 3))
    Fail(TCodecFailure::cfUnsupported);
  H.RunLength = Encoding == 1;
  H.Width = int64_t(XMax) - XMin + 1;
  H.Height = int64_t(YMax) - YMin + 1;
  if (H.Width < 0 || H.Height < 0) Fail(TCodecFailure::cfBadHeader);
  CheckBitmapSize(H.Width, H.Height, PixelFormat::pf24bit);
  // NOTE: three planes of fewer than 8 bits are not a layout we know. One
  // plane of 2 bits is CGA's, whose four colours other readers take from
  // different places (the header palette, or CGA's own palettes chosen by
  // its first bytes) or refuse; rather than guess, it is refused too.
  if (H.Planes == 3 && H.BitsPerPixel != 8) Fail(TCodecFailure::cfUnsupported);
  if (H.Planes == 1 && H.BitsPerPixel != 1 && H.BitsPerPixel != 4 &&
      H.BitsPerPixel != 8)
    Fail(TCodecFailure::cfUnsupported);
  return H;
}

PcxLayout LayoutOf(const TPcxHeader& H) {
  if (H.Planes == 3) return PcxLayout::plTrueColour;
  switch (H.BitsPerPixel) {
    case 8:
      return PcxLayout::plIndexed;
    case 4:
      return PcxLayout::plNibbles;
    default:
      return PcxLayout::plMono;
  }
}

// The pixel data must all be there: a line shorter than its pixels, or a
// file too short to hold every line even at the densest coding, is refused
// before the bitmap is made.
void CheckPixelData(const TPcxHeader& H, size_t Available) {
  const int64_t Lines = H.Height * H.Planes;
  const int64_t LineBytesNeeded = (H.Width * H.BitsPerPixel + 7) / 8;
  const int64_t MinBytesPerLine =
      H.RunLength ? (H.BytesPerLine + kMaxRun - 1) / kMaxRun : H.BytesPerLine;
  if (H.BytesPerLine < LineBytesNeeded) Fail(TCodecFailure::cfBadHeader);
  if (Lines * MinBytesPerLine > int64_t(Available))
    Fail(TCodecFailure::cfTruncated);
  CheckPixelBudget(H.Width, H.Height);
}

// Turns the plane lines of one row into 24-bit pixels.
class RowColours {
 public:
  RowColours(const TPcxHeader& H, std::span<const uint8_t> Data)
      : FLayout(LayoutOf(H)),
        FHeaderPalette(H.Palette),
        FMonoColours(MonoColoursOf(H.Palette)) {
    if (FLayout != PcxLayout::plIndexed) return;
    if (Data.size() < kHeaderSize + kVgaPaletteSize)
      Fail(TCodecFailure::cfTruncated);
    FVgaPalette = Data.subspan(Data.size() - kVgaPaletteSize);
  }

  void operator()(std::span<const std::span<uint8_t>> Plane, uint8_t* Row,
                  int32_t Width) const {
    const std::span<const uint8_t> Line = Plane[0];
    for (int32_t X = 0; X < Width; ++X) {
      uint8_t* Pixel = Row + 3 * X;
      const uint8_t* Rgb = nullptr;
      switch (FLayout) {
        case PcxLayout::plTrueColour:
          Pixel[0] = Plane[2][X];
          Pixel[1] = Plane[1][X];
          Pixel[2] = Plane[0][X];
          continue;
        case PcxLayout::plMono:
          Rgb = FMonoColours[(Line[X >> 3] >> (7 - (X & 7))) & 1];
          break;
        case PcxLayout::plNibbles: {
          // The high four bits are the left pixel of the two.
          const uint8_t Byte = Line[X >> 1];
          const int Index = (X & 1) ? (Byte & 15) : (Byte >> 4);
          Rgb = FHeaderPalette.data() + 3 * Index;
          break;
        }
        case PcxLayout::plIndexed:
          Rgb = FVgaPalette.data() + 3 * Line[X];
          break;
      }
      Pixel[0] = Rgb[2];
      Pixel[1] = Rgb[1];
      Pixel[2] = Rgb[0];
    }
  }

 private:
  PcxLayout FLayout;
  std::span<const uint8_t> FHeaderPalette;
  std::array<const uint8_t*, 2> FMonoColours;
  std::span<const uint8_t> FVgaPalette;
};

TPcxImage Decode(std::span<const uint8_t> Data, int32_t FallbackResolution) {
  ByteReader In(Data);
  const TPcxHeader H = ReadHeader(In);
  TPcxImage Result;
  const bool Unset = H.HorizontalResolution == 0 || H.VerticalResolution == 0;
  Result.HorizontalResolution =
      Unset ? FallbackResolution : H.HorizontalResolution;
  Result.VerticalResolution = Unset ? FallbackResolution : H.VerticalResolution;

  CheckPixelData(H, In.Remaining());
  const RowColours Colours(H, Data);
  Result.Picture = Bitmap::Untouched(int32_t(H.Width), int32_t(H.Height));

  std::vector<uint8_t> Buffer(size_t(H.BytesPerLine) * H.Planes);
  std::array<std::span<uint8_t>, 3> Plane;
  for (int P = 0; P < H.Planes; ++P)
    Plane[P] =
        std::span(Buffer).subspan(size_t(H.BytesPerLine) * P, H.BytesPerLine);
  // Rows the data ends in or before are left to SettleRows.
  int32_t Y = 0;
  try {
    for (; Y < H.Height; ++Y) {
      for (int P = 0; P < H.Planes; ++P) DecodeLine(In, H.RunLength, Plane[P]);
      Colours(Plane, Result.Picture.ScanLine(Y), int32_t(H.Width));
      ReportRowsRead(Y + 1, H.Height);
    }
  } catch (const ECodecFailure& E) {
    if (E.Reason() != TCodecFailure::cfTruncated) throw;
  }
  Result.MissingFromRow =
      SettleRows(Result.Picture, nullptr, Y, TRowOrder::roTopFirst);
  return Result;
}

// Codes one plane line: runs of up to 63 equal bytes, never past the line's
// end; a single byte below 192 stands for itself.
void EncodeLine(std::span<const uint8_t> Line, ByteWriter& Out) {
  size_t I = 0;
  while (I < Line.size()) {
    const uint8_t Value = Line[I];
    size_t Run = 1;
    while (I + Run < Line.size() && Run < kMaxRun && Line[I + Run] == Value)
      ++Run;
    if (Run > 1 || (Value & kCountBits) == kCountBits)
      Out.U8(uint8_t(kCountBits + Run));
    Out.U8(Value);
    I += Run;
  }
}

}  // namespace

TPcxImage DecodePcx(std::span<const uint8_t> Data, int32_t FallbackResolution) {
  return Decode(Data, FallbackResolution);
}

namespace {

void WritePcx(ByteWriter& Out, const Bitmap& Source,
              int32_t HorizontalResolution, int32_t VerticalResolution) {
  // A 1-bit picture goes through the two-colour test as it is; one that is
  // not of two colours is written at 24 bits, like any other depth.
  std::optional<Bitmap> Mono;
  if (Source.Format() != PixelFormat::pf32bit) Mono = TwoColourBitmap(Source);
  if (Source.Format() != PixelFormat::pf24bit && !Mono) {
    Bitmap Copy = Source;
    Copy.SetPixelFormat(PixelFormat::pf24bit);
    WritePcx(Out, Copy, HorizontalResolution, VerticalResolution);
    return;
  }
  const int32_t Width = Source.Width();
  const int32_t Height = Source.Height();
  const int32_t Samples = Mono ? (Width + 7) / 8 : Width;
  const int32_t BytesPerLine = Samples + (Samples & 1);

  Out.U8(10);  // manufacturer
  Out.U8(5);   // version
  Out.U8(1);   // run-length encoding
  Out.U8(Mono ? 1 : 8);
  Out.U16LE(0);
  Out.U16LE(0);
  Out.U16LE(uint16_t(Width - 1));
  Out.U16LE(uint16_t(Height - 1));
  Out.U16LE(uint16_t(HorizontalResolution));
  Out.U16LE(uint16_t(VerticalResolution));
  const size_t PaletteStart = Out.Size();
  Out.Fill(0, 48);
  if (Mono) {
    // Entries 0 and 1 (red, green, blue) hold the darker and the lighter
    // colour, the colours of bits 0 and 1, for the readers that take them.
    for (int Entry = 0; Entry < 2; ++Entry) {
      const TColor Colour = Mono->Palette()[Entry];
      Out.Data()[PaletteStart + 3 * Entry] = GetRValue(Colour);
      Out.Data()[PaletteStart + 3 * Entry + 1] = GetGValue(Colour);
      Out.Data()[PaletteStart + 3 * Entry + 2] = GetBValue(Colour);
    }
  }
  Out.U8(0);  // reserved
  Out.U8(Mono ? 1 : 3);
  Out.U16LE(uint16_t(BytesPerLine));
  Out.U16LE(Mono ? 1 : 0);  // palette information
  Out.Fill(0, 58);

  std::vector<uint8_t> Line(static_cast<size_t>(Samples));
  for (int32_t Y = 0; Y < Height; ++Y) {
    if (Mono) {
      EncodeLine(std::span(Mono->ScanLine(Y), size_t(Samples)), Out);
      if (Samples & 1) Out.U8(0);
      continue;
    }
    const uint8_t* Row = Source.ScanLine(Y);
    for (int Channel = 2; Channel >= 0; --Channel) {  // red, green, blue
      for (int32_t X = 0; X < Width; ++X) Line[X] = Row[3 * X + Channel];
      EncodeLine(Line, Out);
      if (Width & 1) Out.U8(0);
    }
  }
}

}  // namespace

std::vector<uint8_t> EncodePcx(const Bitmap& Source,
                               int32_t HorizontalResolution,
                               int32_t VerticalResolution) {
  ByteWriter Out;
  WritePcx(Out, Source, HorizontalResolution, VerticalResolution);
  return std::move(Out.Data());
}

}  // namespace kerfa
