#include "Targa.h"

#include <algorithm>
#include <array>

#include "AlphaCompose.h"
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
      // 16-bit grey is a grey byte followed by an alpha byte.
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

// Whether the pixels carry alpha: the descriptor's attribute bits say so
// for 32-bit true colour (8 bits), 16-bit true colour (the top bit) and
// 16-bit grey (the second byte).
bool CarriesAlpha(const TTargaImage& Image) {
  const PixelKind Kind = KindOf(Image.ImageType, Image.PixelDepth);
  return Image.AttributeBits > 0 &&
         ((Kind == PixelKind::pkTrue && Image.PixelDepth != 24) ||
          (Kind == PixelKind::pkGrey && Image.PixelDepth == 16));
}

// Decodes the pixel data at In into Target (32 or 24 bits per pixel, sized
// to the picture) and gives the pixels it wrote, in file order. The end of
// the data ends the decoding: the pixels the file does not hold are left as
// they are. The fourth byte of a 32-bit Target takes the pixel's alpha
// where CarriesAlpha says the file has one. Pixels of a kind not read make
// a white picture.
int64_t DecodePixels(ByteReader& In, const TTargaImage& Image, Bitmap& Target) {
  const PixelKind Kind = KindOf(Image.ImageType, Image.PixelDepth);
  if (Kind == PixelKind::pkNone) {
    Target.FillRows(0, Target.Height());
    return int64_t(Target.Width()) * Target.Height();
  }
  const size_t PixelBytes = Image.PixelDepth / 8;
  const size_t TargetBytes = size_t(BitsPerPixel(Target.Format()) / 8);
  const bool RunLength = Image.ImageType >= 9;
  const bool Alpha = TargetBytes == 4 && CarriesAlpha(Image);
  const size_t ValueBytes = Alpha ? 4 : 3;

  // Reads one pixel value into Dest (blue, green, red, and alpha when the
  // file has one); false at the end of the data.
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
          if (Alpha) Dest[3] = (S[1] & 0x80) ? 255 : 0;
        } else {
          std::copy_n(S.begin(), ValueBytes, Dest);
        }
        break;
      case PixelKind::pkGrey:
        Dest[0] = Dest[1] = Dest[2] = S[0];
        if (Alpha) Dest[3] = S[1];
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
      if (!ReadPixel(Place(Index))) return Index;
    return Total;
  }
  // NOTE: a packet may run past the end of a row; it goes on in the next
  // row, as TGA 1.0 allows and common encoders write. Pixels past the last
  // row are dropped.
  int64_t Index = 0;
  while (Index < Total) {
    if (In.AtEnd()) return Index;
    const uint8_t Head = In.U8();
    const int64_t Count = (Head & 127) + 1;
    uint8_t Value[4];
    if (Head & 128) {
      if (!ReadPixel(Value)) return Index;
      for (int64_t K = 0; K < Count && Index < Total; ++K, ++Index)
        std::copy_n(Value, ValueBytes, Place(Index));
    } else {
      for (int64_t K = 0; K < Count; ++K, ++Index)
        if (!ReadPixel(Index < Total ? Place(Index) : Value))
          return std::min(Index, Total);
    }
  }
  return Total;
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

// A pixel as the file stores it: blue, green, red, and alpha in 32 bits.
using TPixelValue = std::array<uint8_t, 4>;

void PutPixel(const TPixelValue& P, size_t Bytes, ByteWriter& Out) {
  Out.Bytes(std::span<const uint8_t>(P.data(), Bytes));
}

// Appends one row of pixels of Bytes bytes as run-length packets of at most
// 128 pixels. Two or more equal pixels make a run packet; other pixels
// gather in a raw packet, which ends where a pair of equal pixels begins.
void EncodeRow(const std::vector<TPixelValue>& Row, size_t Bytes,
               ByteWriter& Out) {
  const size_t N = Row.size();
  size_t I = 0;
  while (I < N) {
    size_t Run = 1;
    while (I + Run < N && Run < 128 && Row[I + Run] == Row[I]) ++Run;
    if (Run >= 2) {
      Out.U8(uint8_t(128 + Run - 1));
      PutPixel(Row[I], Bytes, Out);
      I += Run;
      continue;
    }
    size_t End = I + 1;
    while (End < N && End - I < 128 &&
           !(End + 1 < N && Row[End] == Row[End + 1]))
      ++End;
    Out.U8(uint8_t(End - I - 1));
    for (; I < End; ++I) PutPixel(Row[I], Bytes, Out);
  }
}

}  // namespace

std::vector<uint8_t> TTargaImage::SaveTgaData() const {
  if (ImageType != 2 && ImageType != 10) return {};
  const bool Alpha = PixelDepth == 32;
  const size_t Bytes = Alpha ? 4 : 3;
  ByteWriter Out;
  Out.Fill(0, 2);  // no image ID, no colour map
  Out.U8(ImageType);
  Out.Fill(0, 9);  // colour-map fields, X and Y origin
  Out.U16LE(uint16_t(Bitmap.Width()));
  Out.U16LE(uint16_t(Bitmap.Height()));
  Out.U8(uint8_t(Bytes * 8));
  Out.U8(Alpha ? 8 : 0);  // bottom-left origin, the alpha bits

  // A 24-bit file's pixels leave their fourth byte 0, so that equal
  // colours make one run.
  const bool HasFourth = Bitmap.Format() == PixelFormat::pf32bit;
  std::vector<TPixelValue> Row(size_t(Bitmap.Width()));
  for (int32_t Y = Bitmap.Height() - 1; Y >= 0; --Y) {
    for (int32_t X = 0; X < Bitmap.Width(); ++X) {
      const TBGR P = ColorToBGR(Bitmap.Pixel(X, Y));
      const uint8_t A = !Alpha      ? 0
                        : HasFourth ? Bitmap.ScanLine(Y)[size_t(X) * 4 + 3]
                                    : 255;
      Row[X] = {P.B, P.G, P.R, A};
    }
    if (ImageType == 10) {
      EncodeRow(Row, Bytes, Out);
    } else {
      for (const TPixelValue& P : Row) PutPixel(P, Bytes, Out);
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
  kerfa::Bitmap Result =
      kerfa::Bitmap::ForOverwrite(Bitmap.Width(), Bitmap.Height());
  for (int32_t Y = 0; Y < Bitmap.Height(); ++Y) {
    const uint8_t* Src = Bitmap.ScanLine(Y);
    uint8_t* Dst = Result.ScanLine(Y);
    for (int32_t X = 0; X < Bitmap.Width(); ++X)
      std::copy(Src + 4 * X, Src + 4 * X + 3, Dst + 3 * X);
  }
  return Result;
}

Bitmap DecodeTga(std::span<const uint8_t> Data, Bitmap* Alpha,
                 std::optional<int32_t>* MissingFromRow) {
  TTargaImage Image;
  ByteReader In(Data);
  ReadHeaderAndMap(In, Image);
  const TRowOrder Order = Image.TopOrigin || Image.RightOrigin
                              ? TRowOrder::roTopFirst
                              : TRowOrder::roBottomFirst;
  // NOTE: a file whose data reaches no row still shows, white, as a short
  // file always has.
  auto Settle = [&](Bitmap& Target, int64_t Pixels) {
    const int64_t Width = Image.Width;
    const bool Whole = Pixels >= Width * Image.Height;
    const std::optional<int32_t> Missing = SettleRows(
        Target, nullptr, Whole ? Image.Height : int32_t(Pixels / Width), Order,
        TNoRows::nrShowWhite, Whole ? 0 : int32_t(Pixels % Width));
    if (MissingFromRow) *MissingFromRow = Missing;
  };
  if (Alpha) Alpha->SetSize(0, 0);
  if (Alpha && CarriesAlpha(Image)) {
    // Into the alpha plane first; the picture is its colours.
    Bitmap Plane =
        Bitmap::Untouched(Image.Width, Image.Height, PixelFormat::pf32bit);
    Settle(Plane, DecodePixels(In, Image, Plane));
    Image.Bitmap = std::move(Plane);
    Bitmap Picture = Image.ToBitmap();
    *Alpha = KeepIfTransparent(std::move(Image.Bitmap));
    return Picture;
  }
  // Straight into a 24-bit picture, without the object's 32-bit bitmap.
  Bitmap Picture = Bitmap::Untouched(Image.Width, Image.Height);
  Settle(Picture, DecodePixels(In, Image, Picture));
  return Picture;
}

TRowOrder TgaRowOrder(std::span<const uint8_t> Data) {
  constexpr size_t kDescriptor = kHeaderSize - 1;
  return Data.size() > kDescriptor &&
                 (Data[kDescriptor] & (kTopOriginBit | kRightOriginBit))
             ? TRowOrder::roTopFirst
             : TRowOrder::roBottomFirst;
}

std::vector<uint8_t> EncodeTga(const Bitmap& Picture, const Bitmap* Alpha) {
  TTargaImage Image;
  Image.ImageType = 10;
  if (Alpha) {
    Image.PixelDepth = 32;
    Image.Bitmap = *Alpha;
  } else {
    Image.AssignFromBitmap(Picture);
  }
  return Image.SaveTgaData();
}

}  // namespace kerfa
