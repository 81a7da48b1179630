#include "codecs/Tiff.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "codecs/Ccitt.h"
#include "codecs/DecodedRows.h"
#include "codecs/Lzw.h"
#include "codecs/PackBits.h"
#include "common/ByteStream.h"
#include "common/PixelBudget.h"
#include "common/ReadProgress.h"

namespace kerfa {

namespace {

enum TTag : uint16_t {
  ImageWidth = 256,
  ImageLength = 257,
  BitsPerSample = 258,
  Compression = 259,
  PhotometricInterpretation = 262,
  FillOrderTag = 266,
  StripOffsets = 273,
  SamplesPerPixel = 277,
  RowsPerStrip = 278,
  StripByteCounts = 279,
  XResolution = 282,
  YResolution = 283,
  PlanarConfiguration = 284,
  T4Options = 292,
  ResolutionUnit = 296,
  Predictor = 317,
  ColorMap = 320,
  TileOffsets = 324,
};

enum TCompression : uint32_t {
  cpNone = 1,
  cpModifiedHuffman = 2,
  cpT4 = 3,
  cpT6 = 4,
  cpLzw = 5,
  cpPackBits = 32773,
};

enum TPhotometric : uint32_t {
  piWhiteIsZero = 0,
  piBlackIsZero = 1,
  piRgb = 2,
  piPalette = 3,
};

struct TEntry {
  uint16_t Type;
  uint32_t Count;
  uint32_t Value;      // the value field, in the file's byte order
  size_t FieldOffset;  // where the value field sits in the file
};

// Bytes of one item of a field type (TIFF 6.0 section 2); 0 when unknown.
size_t TypeSize(uint16_t Type) {
  switch (Type) {
    case 1:
    case 2:
    case 6:
    case 7:
      return 1;  // BYTE ASCII SBYTE UNDEFINED
    case 3:
    case 8:
      return 2;  // SHORT SSHORT
    case 4:
    case 9:
    case 11:
    case 13:
      return 4;  // LONG SLONG FLOAT IFD
    case 5:
    case 10:
    case 12:
      return 8;  // RATIONAL SRATIONAL DOUBLE
    default:
      return 0;
  }
}

[[noreturn]] void Fail(TCodecFailure Reason = TCodecFailure::cfBadHeader) {
  throw ECodecFailure(Reason);
}

class TDirectory {
 public:
  TDirectory(ByteReader& Reader, bool BigEndian)
      : FReader(Reader), FBigEndian(BigEndian) {}

  void Add(uint16_t Tag, const TEntry& Entry) { FEntries[Tag] = Entry; }
  bool Has(uint16_t Tag) const { return FEntries.count(Tag) != 0; }

  // The values of an integer field. NOTE: as TIFF 6.0 section 2 says, the
  // values sit in the entry itself whenever they fit in four bytes, so two
  // SHORTs are read from there too.
  std::vector<uint32_t> Values(uint16_t Tag) const {
    const TEntry& E = FEntries.at(Tag);
    const size_t Size = TypeSize(E.Type);
    if (Size == 0 || Size == 8) Fail();
    const uint64_t Bytes = uint64_t(E.Count) * Size;
    size_t Offset = E.FieldOffset;
    if (Bytes > 4) {
      if (Bytes > FReader.Size() || E.Value > FReader.Size() - Bytes)
        Fail(TCodecFailure::cfTruncated);
      Offset = E.Value;
    }
    FReader.Seek(Offset);
    std::vector<uint32_t> Result(E.Count);
    for (uint32_t& V : Result) {
      if (Size == 1)
        V = FReader.U8();
      else if (Size == 2)
        V = FReader.U16(FBigEndian);
      else
        V = FReader.U32(FBigEndian);
    }
    return Result;
  }

  uint32_t Value(uint16_t Tag, uint32_t Default) const {
    if (!Has(Tag)) return Default;
    const std::vector<uint32_t> V = Values(Tag);
    if (V.empty()) return Default;
    return V[0];
  }

  // A RATIONAL as a number; a denominator of 0 counts as 1.
  double Rational(uint16_t Tag) const {
    if (!Has(Tag)) return 0;
    const TEntry& E = FEntries.at(Tag);
    if (E.Type != 5 || E.Count == 0) return Value(Tag, 0);
    FReader.Seek(E.Value);
    const uint32_t Numerator = FReader.U32(FBigEndian);
    const uint32_t Denominator = FReader.U32(FBigEndian);
    return double(Numerator) / (Denominator == 0 ? 1 : Denominator);
  }

 private:
  ByteReader& FReader;
  bool FBigEndian;
  std::map<uint16_t, TEntry> FEntries;
};

// The layout of one page, and how its rows are decoded.
struct TLayout {
  int32_t Width = 0;
  int32_t Height = 0;
  uint32_t Bits = 1;
  uint32_t Samples = 1;
  uint32_t Compression = cpNone;
  uint32_t Photometric = piRgb;
  FillOrder Order = FillOrder::MsbFirst;
  bool TwoDimensional = false;
  bool Planar = false;
  bool Predictor = false;
  std::vector<TColor> Palette;  // as 0x00BBGGRR
};

bool IsCcitt(uint32_t Compression) {
  return Compression == cpModifiedHuffman || Compression == cpT4 ||
         Compression == cpT6;
}

// Decompresses a strip of LZW, PackBits or uncompressed data into Out, up
// to its size; returns the bytes that came out.
size_t DecompressInto(const TLayout& L, std::span<const uint8_t> Strip,
                      std::span<uint8_t> Out) {
  switch (L.Compression) {
    case cpLzw: {
      size_t Written = 0;
      const LzwStatus Status =
          LzwDecoder(8, LzwBitOrder::MsbFirst, LzwEarlyChange::Yes)
              .Decode(Strip, Out, Written);
      if (Status == LzwStatus::BadCode) Fail();
      return Written;
    }
    case cpPackBits:
      return UnpackBits(Strip, Out);
    default: {
      const size_t Size = std::min(Out.size(), Strip.size());
      std::copy_n(Strip.begin(), Size, Out.begin());
      return Size;
    }
  }
}

// Decompresses one strip of Rows rows of RowBytes bytes. Rows the data
// does not reach are missing from the result.
std::vector<uint8_t> Decompress(const TLayout& L,
                                std::span<const uint8_t> Strip, int32_t Rows,
                                size_t RowBytes) {
  std::vector<uint8_t> Out(size_t(Rows) * RowBytes);
  Out.resize(DecompressInto(L, Strip, Out));
  return Out;
}

// Whether bilevel rows are inverted on their way to the bitmap, whose set
// bits are white. NOTE: raw (and LZW or PackBits) samples are white where
// they are 1 under BlackIsZero and 0 under WhiteIsZero; CCITT runs are
// decoded with white set, which is the WhiteIsZero reading of the samples,
// so BlackIsZero flips them.
bool InvertBilevel(const TLayout& L) {
  return IsCcitt(L.Compression) ? L.Photometric == piBlackIsZero
                                : L.Photometric == piWhiteIsZero;
}

// The pixel bytes of a row of the bitmap, without its padding.
size_t PixelBytes(const TLayout& L) {
  return L.Bits == 1 && L.Samples == 1 ? (size_t(L.Width) + 7) / 8
                                       : size_t(L.Width) * 3;
}

// Makes one stored row (undone from its compression) a row of the bitmap.
// Dest may be Row itself or lie after it: the pixels are written from the
// right, each after the samples left of it were read. The padding of the
// row becomes white, as a new bitmap's is.
void PutChunkyRow(const TLayout& L, uint8_t* Row, uint8_t* Dest,
                  size_t RowBytes) {
  const int32_t Width = L.Width;
  const size_t Pixels = PixelBytes(L);
  if (L.Bits == 1) {
    std::memmove(Dest, Row, Pixels);
    if (InvertBilevel(L))
      for (size_t I = 0; I < Pixels; ++I) Dest[I] = uint8_t(~Dest[I]);
  } else if (L.Photometric == piRgb) {
    if (L.Predictor)
      for (size_t I = 3; I < size_t(Width) * 3; ++I) Row[I] += Row[I - 3];
    for (int32_t X = Width - 1; X >= 0; --X) {
      const uint8_t Red = Row[X * 3], Green = Row[X * 3 + 1];
      const uint8_t Blue = Row[X * 3 + 2];
      Dest[X * 3] = Blue;
      Dest[X * 3 + 1] = Green;
      Dest[X * 3 + 2] = Red;
    }
  } else {
    if (L.Predictor)
      for (int32_t X = 1; X < Width; ++X) Row[X] += Row[X - 1];
    for (int32_t X = Width - 1; X >= 0; --X) {
      // 4-bit samples, high four bits first.
      const uint8_t Sample =
          L.Bits == 4 ? (X % 2 == 0 ? Row[X / 2] >> 4 : Row[X / 2] & 0x0F)
                      : Row[X];
      TColor Colour;
      if (L.Photometric == piPalette) {
        Colour = L.Palette[Sample];
      } else {
        uint8_t Grey = L.Bits == 4 ? uint8_t(Sample * 16) : Sample;
        if (L.Photometric == piWhiteIsZero) Grey = 255 - Grey;
        Colour = RGB(Grey, Grey, Grey);
      }
      Dest[X * 3] = uint8_t(Colour >> 16);
      Dest[X * 3 + 1] = uint8_t(Colour >> 8);
      Dest[X * 3 + 2] = uint8_t(Colour);
    }
  }
  std::fill(Dest + Pixels, Dest + RowBytes, uint8_t(0xFF));
}

// Rows From to To of the bitmap become white, as in a new bitmap.
void WhiteRows(Bitmap& Picture, int32_t From, int32_t To) {
  if (From >= To) return;
  std::fill(Picture.ScanLine(From),
            Picture.ScanLine(To - 1) + Picture.RowBytes(), uint8_t(0xFF));
}

// Whether the page's pixels are one of the layouts the reader decodes.
bool Decodable(const TLayout& L) {
  if (L.Planar) return true;  // unsupported planar layouts stay white
  if (IsCcitt(L.Compression) && (L.Bits != 1 || L.Samples != 1)) return false;
  switch (L.Photometric) {
    case piRgb:
      return L.Samples == 3 && L.Bits == 8;
    case piPalette:
      return L.Samples == 1 && (L.Bits == 8 || L.Bits == 4);
    case piWhiteIsZero:
    case piBlackIsZero:
      return L.Samples == 1 && (L.Bits == 8 || L.Bits == 4 || L.Bits == 1);
    default:
      return false;
  }
}

// Row size as the strips store it.
size_t StoredRowBytes(const TLayout& L) {
  const uint64_t Samples = uint64_t(L.Width) * (L.Planar ? 1 : L.Samples);
  return size_t((Samples * L.Bits + 7) / 8);
}

class TReader {
 public:
  explicit TReader(std::span<const uint8_t> Data)
      : FData(Data), FReader(Data) {}

  TTiffPage Read(int32_t PageIndex) {
    const uint16_t Mark = FReader.U16LE();
    if (Mark != 0x4949 && Mark != 0x4D4D) Fail();
    FBigEndian = Mark == 0x4D4D;
    FReader.Skip(2);

    TDirectory Directory(FReader, FBigEndian);
    std::optional<uint16_t> EntryCount;
    TTiffPage Page;
    // NOTE: a chain that comes back to a directory already seen is refused
    // rather than walked for ever. Only the directories up to the requested
    // page must be sound: damage after it (a next offset past the end, a
    // loop) ends the count of pages there, as viewers show such a file.
    std::set<uint32_t> Visited;
    uint32_t Offset = FReader.U32(FBigEndian);
    while (Offset != 0) {
      if (Page.PageCount > PageIndex && !SoundDirectory(Offset, Visited)) break;
      if (!Visited.insert(Offset).second) Fail();
      FReader.Seek(Offset);
      const uint16_t Count = FReader.U16(FBigEndian);
      if (Page.PageCount == PageIndex) {
        EntryCount = Count;
        for (uint16_t I = 0; I < Count; ++I) {
          const uint16_t Tag = FReader.U16(FBigEndian);
          TEntry E;
          E.Type = FReader.U16(FBigEndian);
          E.Count = FReader.U32(FBigEndian);
          E.FieldOffset = FReader.Position();
          E.Value = FReader.U32(FBigEndian);
          Directory.Add(Tag, E);
        }
      } else {
        FReader.Skip(size_t(Count) * 12);
      }
      Offset = FReader.U32(FBigEndian);
      if (Page.PageCount == std::numeric_limits<int32_t>::max()) Fail();
      ++Page.PageCount;
    }
    if (!EntryCount || *EntryCount == 0) Fail();
    Decode(Directory, Page);
    return Page;
  }

 private:
  // Whether a directory after the requested page can be counted: not seen
  // before, and its entries and next offset inside the file.
  bool SoundDirectory(uint32_t Offset,
                      const std::set<uint32_t>& Visited) const {
    if (Visited.count(Offset) || FData.size() < 2 || Offset > FData.size() - 2)
      return false;
    ByteReader Probe(FData);
    Probe.Seek(Offset);
    const uint64_t Count = Probe.U16(FBigEndian);
    return Count * 12 + 4 <= Probe.Remaining();
  }

  void Decode(const TDirectory& D, TTiffPage& Page) {
    const uint32_t Unit = D.Value(ResolutionUnit, 2);
    Page.XResolution = TiffDpi(D.Rational(XResolution), Unit);
    Page.YResolution = TiffDpi(D.Rational(YResolution), Unit);

    TLayout L;
    const uint32_t Width = D.Value(ImageWidth, 0);
    const uint32_t Height = D.Value(ImageLength, 0);
    if (D.Has(BitsPerSample)) {
      const std::vector<uint32_t> Bits = D.Values(BitsPerSample);
      if (Bits.empty()) Fail();
      if (std::any_of(Bits.begin(), Bits.end(),
                      [&](uint32_t B) { return B != Bits[0]; }))
        Fail(TCodecFailure::cfUnsupported);
      L.Bits = Bits[0];
    }
    L.Samples = D.Value(SamplesPerPixel, 1);
    L.Compression = D.Value(Compression, cpNone);
    L.Photometric = D.Value(PhotometricInterpretation, piRgb);
    L.Order = D.Value(FillOrderTag, 1) == 2 ? FillOrder::LsbFirst
                                            : FillOrder::MsbFirst;
    L.TwoDimensional = (D.Value(T4Options, 0) & 1) != 0;
    // NOTE: with one sample per pixel both configurations store the same
    // bytes (TIFF 6.0 section 8), so such a page is read as chunky.
    L.Planar = D.Value(PlanarConfiguration, 1) == 2 && L.Samples > 1;
    L.Predictor = D.Value(Predictor, 1) == 2 && L.Bits == 8;

    const PixelFormat Format = L.Bits == 1 && L.Samples == 1
                                   ? PixelFormat::pf1bit
                                   : PixelFormat::pf24bit;
    CheckBitmapSize(Width, Height, Format);
    CheckPixelBudget(Width, Height);
    L.Width = int32_t(Width);
    L.Height = int32_t(Height);
    // Pages whose strips are not decoded are white, as a new bitmap is.
    Page.Picture = Bitmap(0, 0, Format);
    auto White = [&] { Page.Picture.SetSize(L.Width, L.Height); };

    if (L.Compression != cpNone && L.Compression != cpLzw &&
        L.Compression != cpPackBits && !IsCcitt(L.Compression))
      Fail(TCodecFailure::cfUnsupported);
    if (!D.Has(StripOffsets)) {  // tiled, or no pixels
      Page.LayoutDecoded = !D.Has(TileOffsets);
      return White();
    }
    if (!Decodable(L)) Fail(TCodecFailure::cfUnsupported);
    if (!D.Has(StripByteCounts)) Fail();
    if (L.Photometric == piPalette && !L.Planar) ReadPalette(D, L);
    if (L.Width == 0 || L.Height == 0) return White();

    const std::vector<uint32_t> Offsets = D.Values(StripOffsets);
    const std::vector<uint32_t> Counts = D.Values(StripByteCounts);
    // NOTE: RowsPerStrip 0, or more rows than the image has, means one
    // strip, like the default.
    uint32_t Rows = D.Value(RowsPerStrip, Height);
    if (Rows == 0 || Rows > Height) Rows = Height;
    const size_t StripsDown = (size_t(Height) + Rows - 1) / Rows;

    // The strips write every row they cover, rows below the last strip
    // are made white, and where the file ends in the strips the rows from
    // there on are left to SettleRows.
    auto Finish = [&](size_t Strips, std::optional<int32_t> Ended) {
      if (!Ended)
        WhiteRows(Page.Picture,
                  int32_t(std::min<size_t>(Strips * Rows, Height)), L.Height);
      Page.MissingFromRow = SettleRows(Page.Picture, nullptr,
                                       Ended.value_or(L.Height),
                                       TRowOrder::roTopFirst);
    };
    if (!L.Planar) {
      const size_t Strips = std::min(StripsDown, Offsets.size());
      if (Counts.size() < Strips) Fail();
      Page.Picture = Bitmap::Untouched(L.Width, L.Height, Format);
      for (size_t K = 0; K < Strips; ++K) {
        const int32_t Top = int32_t(K * Rows);
        const bool Cut = CutByTheEnd(Offsets[K], Counts[K]);
        const int32_t Complete = PutChunkyStrip(
            L, Strip(Offsets[K], Counts[K]), Top, Rows, Page.Picture, Cut);
        if (Cut) return Finish(Strips, Top + Complete);
        ReportRowsRead(Top + Complete, L.Height);
      }
      return Finish(Strips, std::nullopt);
    }
    // Planar: only three 8-bit planes of RGB are decoded.
    if (L.Samples != 3 || L.Bits != 8 || L.Photometric != piRgb) {
      Page.LayoutDecoded = false;
      return White();
    }
    const size_t PerPlane = std::min(StripsDown, Offsets.size() / 3);
    if (Counts.size() < Offsets.size() / 3 * 3) Fail();
    const size_t N = Offsets.size() / 3;
    Page.Picture = Bitmap::Untouched(L.Width, L.Height, Format);
    for (size_t K = 0; K < PerPlane; ++K) {
      const int32_t Top = int32_t(K * Rows);
      bool Cut = false;
      for (size_t P = K; P < 3 * N; P += N)
        Cut = Cut || CutByTheEnd(Offsets[P], Counts[P]);
      const int32_t Complete = PutPlanarStrip(
          L,
          {Strip(Offsets[K], Counts[K]), Strip(Offsets[K + N], Counts[K + N]),
           Strip(Offsets[K + 2 * N], Counts[K + 2 * N])},
          Top, Rows, Page.Picture, Cut);
      if (Cut) return Finish(PerPlane, Top + Complete);
    }
    Finish(PerPlane, std::nullopt);
  }

  // Whether the file ends before the strip at Offset of Count bytes does:
  // the file was cut short.
  bool CutByTheEnd(uint32_t Offset, uint32_t Count) const {
    return uint64_t(Offset) + Count > FData.size();
  }

  void ReadPalette(const TDirectory& D, TLayout& L) {
    if (!D.Has(ColorMap)) Fail();
    const std::vector<uint32_t> Map = D.Values(ColorMap);
    const size_t Entries = size_t(1) << L.Bits;
    if (Map.size() < 3 * Entries) Fail();
    for (size_t I = 0; I < Entries; ++I)
      L.Palette.push_back(RGB(uint8_t(Map[I] >> 8),
                              uint8_t(Map[I + Entries] >> 8),
                              uint8_t(Map[I + 2 * Entries] >> 8)));
  }

  // The bytes of a strip. NOTE: a strip running past the end of the file is
  // cut there; the rows it cannot fill stay white.
  std::span<const uint8_t> Strip(uint32_t Offset, uint32_t Count) {
    FReader.Seek(Offset);
    return FReader.Take(std::min<size_t>(Count, FReader.Remaining()));
  }

  static int32_t RowsOfStrip(const TLayout& L, int32_t Top, uint32_t Rows) {
    return int32_t(std::min<int64_t>(Rows, int64_t(L.Height) - Top));
  }

  // Decodes strip rows straight into the bitmap: the stored bytes land
  // at the strip's first row as one run, then each row is made a bitmap
  // row in place, the last row first (a stored row is never longer than a
  // bitmap row). Gives the rows completed. Rows the data does not complete
  // are white, unless the file ended in the strip (Cut): they are then
  // left as they are.
  int32_t PutChunkyStrip(const TLayout& L, std::span<const uint8_t> Data,
                         int32_t Top, uint32_t Rows, Bitmap& Picture,
                         bool Cut) {
    const int32_t Count = RowsOfStrip(L, Top, Rows);
    const size_t RowBytes = Picture.RowBytes();
    uint8_t* const First = Picture.ScanLine(Top);
    if (IsCcitt(L.Compression)) {
      // CCITT rows are written whole, padding aside, also the one the data
      // ends in; the rows after it stay white.
      const CcittCoding Coding =
          L.Compression == cpModifiedHuffman ? CcittCoding::ModifiedHuffman
          : L.Compression == cpT6            ? CcittCoding::T6
          : L.TwoDimensional                 ? CcittCoding::T4TwoDimensional
                                             : CcittCoding::T4OneDimensional;
      const int32_t Reached =
          DecodeCcitt(Data, Coding, L.Order, L.Width, Count,
                      {First, size_t(Count) * RowBytes}, RowBytes);
      for (int32_t Y = 0; Y < Reached; ++Y) {
        uint8_t* Row = First + size_t(Y) * RowBytes;
        PutChunkyRow(L, Row, Row, RowBytes);
      }
      if (!Cut) WhiteRows(Picture, Top + Reached, Top + Count);
      return Reached;
    }
    const size_t Stored = StoredRowBytes(L);
    const size_t Size =
        DecompressInto(L, Data, {First, size_t(Count) * Stored});
    const int32_t Complete = int32_t(Size / Stored);
    if (!Cut) WhiteRows(Picture, Top + Complete, Top + Count);
    for (int32_t Y = Complete - 1; Y >= 0; --Y)
      PutChunkyRow(L, First + size_t(Y) * Stored, First + size_t(Y) * RowBytes,
                   RowBytes);
    return Complete;
  }

  // As PutChunkyStrip, for a strip of each of three planes.
  int32_t PutPlanarStrip(const TLayout& L,
                         const std::array<std::span<const uint8_t>, 3>& Data,
                         int32_t Top, uint32_t Rows, Bitmap& Picture,
                         bool Cut) {
    const int32_t Count = RowsOfStrip(L, Top, Rows);
    const size_t RowBytes = size_t(L.Width);
    std::array<std::vector<uint8_t>, 3> Planes;
    int32_t Complete = Count;
    for (int P = 0; P < 3; ++P) {
      Planes[P] = Decompress(L, Data[P], Count, RowBytes);
      Complete = std::min(Complete, int32_t(Planes[P].size() / RowBytes));
    }
    for (int32_t Y = 0; Y < Complete; ++Y) {
      std::array<uint8_t*, 3> Samples;
      for (int P = 0; P < 3; ++P) {
        Samples[P] = Planes[P].data() + size_t(Y) * RowBytes;
        if (L.Predictor)
          for (int32_t X = 1; X < L.Width; ++X)
            Samples[P][X] += Samples[P][X - 1];
      }
      uint8_t* Dest = Picture.ScanLine(Top + Y);
      for (int32_t X = 0; X < L.Width; ++X) {
        Dest[X * 3] = Samples[2][X];
        Dest[X * 3 + 1] = Samples[1][X];
        Dest[X * 3 + 2] = Samples[0][X];
      }
      Picture.FillPadding(Top + Y, Top + Y + 1);
    }
    if (!Cut) WhiteRows(Picture, Top + Complete, Top + Count);
    return Complete;
  }

  std::span<const uint8_t> FData;
  ByteReader FReader;
  bool FBigEndian = false;
};

}  // namespace

int32_t TiffDpi(double Value, uint32_t Unit) {
  if (Unit == 3) Value *= 2.54;
  return int32_t(std::clamp(std::trunc(Value), 0.0,
                            double(std::numeric_limits<int32_t>::max())));
}

TTiffPage DecodeTiff(std::span<const uint8_t> Data, int32_t PageIndex) {
  return TReader(Data).Read(PageIndex);
}

}  // namespace kerfa
