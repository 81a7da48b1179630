#include "Targa.h"

#include <algorithm>

#include "common/ByteStream.h"
#include "common/PixelBudget.h"

namespace kerfa {

namespace {

constexpr size_t kHeaderSize = 18;
constexpr uint8_t kTopOriginBit = 0x20;
constexpr uint8_t kRightOriginBit = 0x10;

// A 16-bit pixel or colour-map entry: 5 bits a channel, scaled by 8.
TBGR Decode555(uint16_t V) {
  return TBGR{uint8_t(8 * (V & 31)), uint8_t(8 * ((V >> 5) & 31)),
              uint8_t(8 * ((V >> 10) & 31))};
}

enum class PixelKind { pkNone, pkMapped, pkTrue, pkGrey };

PixelKind KindOf(uint8_t ImageType, uint8_t Depth) {
  switch (ImageType) {
    case 1:
    case 9:
      return Depth == 8 ? PixelKind::pkMapped : PixelKind::pkNone;
    case 2:
    case 10:
      return Depth == 16 || Depth == 24 || Depth == 32 ? PixelKind::pkTrue
                                                       : PixelKind::pkNone;
    case 3:
    case 11:
      // NOTE: 16-bit grey is a grey byte followed by an alpha byte; the
      // alpha is dropped as it is for 32-bit true colour.
      return Depth == 8 || Depth == 16 ? PixelKind::pkGrey : PixelKind::pkNone;
    default:
      return PixelKind::pkNone;
  }
}

// Reads the 18-byte header and the colour map into Image and leaves In at
// the pixel data. A file without a whole header holds no picture
// (cfTruncated); past the header, the end of the data ends the reading.
void ReadHeaderAndMap(ByteReader& In, TTargaImage& Image) {
  Image.IdLength = In.U8();
  Image.ColorMapType = In.U8();
  Image.ImageType = In.U8();
  Image.ColorMapFirst = int16_t(In.U16LE());
  Image.ColorMapLength = In.U16LE();
  Image.ColorMapEntrySize = In.U8();
  Image.XOrigin = int16_t(In.U16LE());
  Image.YOrigin = int16_t(In.U16LE());
  Image.ImageWidth = In.U16LE();
  Image.ImageHeight = In.U16LE();
  Image.PixelDepth = In.U8();
  const uint8_t Descriptor = In.U8();
  Image.AttributeBits = Descriptor & 0x0F;
  Image.TopOrigin = (Descriptor & kTopOriginBit) != 0;
  Image.RightOrigin = (Descriptor & kRightOriginBit) != 0;
  Image.Width = Image.ImageWidth;
  Image.Height = Image.ImageHeight;

  CheckBitmapSize(Image.Width, Image.Height, PixelFormat::pf32bit);
  CheckPixelBudget(Image.Width, Image.Height);

  In.Seek(std::min(In.Size(), kHeaderSize + Image.IdLength));
  Image.ColorMap.fill(TTargaImage::TColorMapEntry{});
  if (Image.ColorMapType != 1) return;
  size_t EntryBytes = 0;
  switch (Image.ColorMapEntrySize) {
    case 15:
    case 16:
      EntryBytes = 2;
      break;
    case 24:
      EntryBytes = 3;
      break;
    case 32:
      EntryBytes = 4;
      break;
  }
  // The first-entry index of the header is not applied: entry n of the
  // file is map position n. NOTE: entries past the map's capacity are
  // skipped; an 8-bit index never reaches them.
  for (int N = 0; EntryBytes != 0 && N < Image.ColorMapLength &&
                  In.Remaining() >= EntryBytes;
       ++N) {
    const std::span<const uint8_t> E = In.Take(EntryBytes);
    if (N >= TTargaImage::kColorMapCapacity) continue;
    TTargaImage::TColorMapEntry& Entry = Image.ColorMap[N];
    if (EntryBytes == 2) {
      const TBGR P = Decode555(uint16_t(E[0] | (E[1] << 8)));
      Entry = {P.R, P.G, P.B, 0};
    } else {
      Entry = {E[2], E[1], E[0], uint8_t(EntryBytes == 4 ? E[3] : 0)};
    }
  }
}

// Decodes the pixel data at In into Target (32 or 24 bits per pixel, sized
// to the picture and white). The end of the data ends the decoding: rows
// the file does not hold stay white.
void DecodePixels(ByteReader& In, const TTargaImage& Image, Bitmap& Target) {
  const PixelKind Kind = KindOf(Image.ImageType, Image.PixelDepth);
  if (Kind == PixelKind::pkNone) return;
  const size_t PixelBytes = Image.PixelDepth / 8;
  const size_t TargetBytes = size_t(BitsPerPixel(Target.Format()) / 8);
  const bool RunLength = Image.ImageType >= 9;

  // Reads one pixel value into Dest (blue, green, red); false at the end
  // of the data.
  auto ReadPixel = [&](uint8_t* Dest) {
    if (In.Remaining() < PixelBytes) return false;
    const std::span<const uint8_t> S = In.Take(PixelBytes);
    switch (Kind) {
      case PixelKind::pkMapped: {
        const TTargaImage::TColorMapEntry& E = Image.ColorMap[S[0]];
        Dest[0] = E.Blue;
        Dest[1] = E.Green;
        Dest[2] = E.Red;
        break;
      }
      case PixelKind::pkTrue:
        if (PixelBytes == 2) {
          const TBGR P = Decode555(uint16_t(S[0] | (S[1] << 8)));
          Dest[0] = P.B;
          Dest[1] = P.G;
          Dest[2] = P.R;
        } else {
          std::copy_n(S.begin(), 3, Dest);
        }
        break;
      case PixelKind::pkGrey:
        Dest[0] = Dest[1] = Dest[2] = S[0];
        break;
      case PixelKind::pkNone:
        break;
    }
    return true;
  };

  // The pixels come in file order: row after row, each from the left.
  const int32_t Width = Image.Width, Height = Image.Height;
  const bool TopFirst = Image.TopOrigin || Image.RightOrigin;
  const int64_t Total = int64_t(Width) * Height;
  auto Place = [&](int64_t Index) {
    const int32_t I = int32_t(Index / Width);
    return Target.ScanLine(TopFirst ? I : Height - 1 - I) +
           TargetBytes * size_t(Index % Width);
  };
  if (!RunLength) {
    for (int64_t Index = 0; Index < Total; ++Index)
      if (!ReadPixel(Place(Index))) return;
    return;
  }
  // NOTE: a packet may run past the end of a row; it goes on in the next
  // row, as TGA 1.0 allows and common encoders write. Pixels past the last
  // row are dropped.
  for (int64_t Index = 0; Index < Total;) {
    if (In.AtEnd()) return;
    const uint8_t Head = In.U8();
    const int64_t Count = (Head & 127) + 1;
    uint8_t Value[3];
    if (Head & 128) {
      if (!ReadPixel(Value)) return;
      for (int64_t K = 0; K < Count && Index < Total; ++K, ++Index)
        std::copy_n(Value, 3, Place(Index));
    } else {
      for (int64_t K = 0; K < Count; ++K, ++Index)
        if (!ReadPixel(Index < Total ? Place(Index) : Value)) return;
    }
  }
}

}  // namespace

TTargaImage::TTargaImage() : Bitmap(0, 0, PixelFormat::pf32bit) {}

void TTargaImage::LoadTgaData(std::span<const uint8_t> Data) {
  ByteReader In(Data);
  ReadHeaderAndMap(In, *this);
  Bitmap.SetSize(0, 0);
  Bitmap.SetPixelFormat(PixelFormat::pf32bit);
  Bitmap.SetSize(Width, Height);
  DecodePixels(In, *this, Bitmap);
}

namespace {

void PutPixel(const TBGR& P, ByteWriter& Out) {
  Out.U8(P.B);
  Out.U8(P.G);
  Out.U8(P.R);
}

// Appends one row of 3-byte pixels as run-length packets of at most 128
// pixels. Two or more equal pixels make a run packet; other pixels gather
// in a raw packet, which ends where a pair of equal pixels begins.
void EncodeRow(const std::vector<TBGR>& Row, ByteWriter& Out) {
  const size_t N = Row.size();
  size_t I = 0;
  while (I < N) {
    size_t Run = 1;
    while (I + Run < N && Run < 128 && Row[I + Run] == Row[I]) ++Run;
    if (Run >= 2) {
      Out.U8(uint8_t(128 + Run - 1));
      PutPixel(Row[I], Out);
      I += Run;
      continue;
    }
    size_t End = I + 1;
    while (End < N && End - I < 128 &&
           !(End + 1 < N && Row[End] == Row[End + 1]))
      ++End;
    Out.U8(uint8_t(End - I - 1));
    for (; I < End; ++I) PutPixel(Row[I], Out);
  }
}

}  // namespace

std::vector<uint8_t> TTargaImage::SaveTgaData() const {
  if (ImageType != 2 && ImageType != 10) return {};
  ByteWriter Out;
  Out.Fill(0, 2);  // no image ID, no colour map
  Out.U8(ImageType);
  Out.Fill(0, 9);  // colour-map fields, X and Y origin
  Out.U16LE(uint16_t(Bitmap.Width()));
  Out.U16LE(uint16_t(Bitmap.Height()));
  Out.U8(24);
  Out.U8(0);  // bottom-left origin, no attribute bits

  std::vector<TBGR> Row(size_t(Bitmap.Width()));
  for (int32_t Y = Bitmap.Height() - 1; Y >= 0; --Y) {
    for (int32_t X = 0; X < Bitmap.Width(); ++X)
      Row[X] = ColorToBGR(Bitmap.Pixel(X, Y));
    if (ImageType == 10) {
      EncodeRow(Row, Out);
    } else {
      for (const TBGR& P : Row) PutPixel(P, Out);
    }
  }
  return std::move(Out.Data());
}

void TTargaImage::AssignFromBitmap(const kerfa::Bitmap& Source) {
  Bitmap.SetSize(0, 0);
  Bitmap.SetPixelFormat(PixelFormat::pf32bit);
  Bitmap.SetSize(Source.Width(), Source.Height());
  for (int32_t Y = 0; Y < Source.Height(); ++Y)
    for (int32_t X = 0; X < Source.Width(); ++X)
      Bitmap.SetPixel(X, Y, Source.Pixel(X, Y));
}

kerfa::Bitmap TTargaImage::ToBitmap() const {
  kerfa::Bitmap Result(Bitmap.Width(), Bitmap.Height(), PixelFormat::pf24bit);
  for (int32_t Y = 0; Y < Bitmap.Height(); ++Y) {
    const uint8_t* Src = Bitmap.ScanLine(Y);
    uint8_t* Dst = Result.ScanLine(Y);
    for (int32_t X = 0; X < Bitmap.Width(); ++X)
      std::copy(Src + 4 * X, Src + 4 * X + 3, Dst + 3 * X);
  }
  return Result;
}

Bitmap DecodeTga(std::span<const uint8_t> Data) {
  // Straight into a 24-bit picture, without the object's 32-bit bitmap.
  TTargaImage Image;
  ByteReader In(Data);
  ReadHeaderAndMap(In, Image);
  Bitmap Picture(Image.Width, Image.Height, PixelFormat::pf24bit);
  DecodePixels(In, Image, Picture);
  return Picture;
}

std::vector<uint8_t> EncodeTga(const Bitmap& Picture) {
  TTargaImage Image;
  Image.ImageType = 10;
  Image.AssignFromBitmap(Picture);
  return Image.SaveTgaData();
}

}  // namespace kerfa
