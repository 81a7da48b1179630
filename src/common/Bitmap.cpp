/*
 * Holds a Bitmap's pixel storage and the operations on it. Every resize goes through
 * SetDimensions, which checks the limits, drops the detail and sets width, height and row bytes
 * before any storage changes. SetSize, SetSizeForOverwrite and Untouched differ only in what they
 * write into the bytes. Pixel and SetPixel read and write one pixel in any of the three formats,
 * and SetPixelFormat and StretchCopy use them wherever no faster path fits. StretchCopy and
 * StretchOverChecks share ForEachStretched, which maps each destination pixel to a source pixel
 * and hands the pair to a per-format writer.
 */
#include "Bitmap.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>

#include "CodecFailure.h"

namespace kerfa {

void AdviseHugePages(void* Block, std::size_t Bytes) {
  // 2 MiB; a block under 4 MiB is skipped.
  constexpr std::size_t kHuge = std::size_t(2) << 20;
  if (Bytes < 2 * kHuge) return;
  // The whole huge pages inside the block.
  const std::uintptr_t Start =
      (reinterpret_cast<std::uintptr_t>(Block) + kHuge - 1) / kHuge * kHuge;
  // Start rounds the block's first address up to a 2 MiB boundary and End rounds its end down. A 5
  // MiB block at 1 MiB gives Start 2 MiB and End 6 MiB, so 4 MiB are advised and the ragged ends
  // are not.
  const std::uintptr_t End =
      (reinterpret_cast<std::uintptr_t>(Block) + Bytes) / kHuge * kHuge;
  if (End > Start)
    ::madvise(reinterpret_cast<void*>(Start), End - Start, MADV_HUGEPAGE);
}


// An enumerator the switch does not list falls through to 24.
int BitsPerPixel(PixelFormat Format) {
  switch (Format) {
    case PixelFormat::pf1bit:
      return 1;
    case PixelFormat::pf24bit:
      return 24;
    case PixelFormat::pf32bit:
      return 32;
  }
  return 24;
}

// Row width in bits, rounded up to whole 32-bit words and taken in 64 bits. For example, 3 pixels
// at 24 bits is 72 bits, three words, 12 bytes; 33 pixels at 1 bit is two words, 8 bytes.
int32_t Bitmap::RowBytesFor(int32_t Width, PixelFormat Format) {
  const int64_t Bits = int64_t(Width) * BitsPerPixel(Format);
  return static_cast<int32_t>(((Bits + 31) / 32) * 4);
}

// Each side is checked before anything is multiplied, so with sides at most 65535 the row and
// total bytes stay well inside int64. A negative side counts as too large.
bool Bitmap::TooLarge(int64_t Width, int64_t Height, PixelFormat Format) {
  if (Width < 0 || Height < 0 || Width > kMaxDimension ||
      Height > kMaxDimension)
    return true;
  const int64_t Row = ((Width * BitsPerPixel(Format) + 31) / 32) * 4;
  return Row * Height > kMaxBytes;
}

Bitmap::Bitmap(int32_t Width, int32_t Height, PixelFormat Format)
    : FFormat(Format) {
  SetSize(Width, Height);
}

// CheckBitmapSize throws before any field changes, so a refused size leaves the bitmap as it was.
// The returned byte count is what the caller sizes FData to.
size_t Bitmap::SetDimensions(int32_t Width, int32_t Height) {
  CheckBitmapSize(Width, Height, FFormat);
  FDetail.reset();
  FWidth = Width;
  FHeight = Height;
  FRowBytes = RowBytesFor(Width, FFormat);
  return size_t(FRowBytes) * size_t(Height);
}

void Bitmap::SetSize(int32_t Width, int32_t Height) {
  // Every byte is 0xFF, padding included: white at 24 and 32 bits, bit 1 in a 1-bit bitmap.
  FData.assign(SetDimensions(Width, Height), 0xFF);
}

void Bitmap::SetSizeForOverwrite(int32_t Width, int32_t Height) {
  // resize keeps the bytes already there and, through DefaultInitAllocator, leaves any new ones
  // unwritten. Only the padding is set, so the caller must write every pixel.
  FData.resize(SetDimensions(Width, Height));
  FillPadding(0, Height);
}

Bitmap Bitmap::Untouched(int32_t Width, int32_t Height, PixelFormat Format) {
  Bitmap Result;
  Result.FFormat = Format;
  const size_t Bytes = Result.SetDimensions(Width, Height);
  // A vector of its own, so that no smaller block is copied into it.
  Result.FData = decltype(Result.FData)(Bytes);
  return Result;
}

void Bitmap::FillPadding(int32_t From, int32_t To) {
  // Bytes of a row that hold pixels: width 3 at 24 bits uses 9 of 12 bytes, so 3 are filled; width
  // 10 at 1 bit uses 2 of 4. Spare bits inside the last used byte are left as they are.
  const size_t Used = (size_t(FWidth) * BitsPerPixel(FFormat) + 7) / 8;
  if (Used < size_t(FRowBytes))
    for (int32_t Y = From; Y < To; ++Y)
      std::memset(ScanLine(Y) + Used, 0xFF, size_t(FRowBytes) - Used);
}

void Bitmap::FillRows(int32_t From, int32_t To) {
  // Rows are contiguous, so one memset covers them all, padding included.
  if (From < To)
    std::memset(ScanLine(From), 0xFF, size_t(To - From) * size_t(FRowBytes));
}

Bitmap Bitmap::ForOverwrite(int32_t Width, int32_t Height, PixelFormat Format) {
  Bitmap Result;
  Result.FFormat = Format;
  Result.SetSizeForOverwrite(Width, Height);
  return Result;
}

TColor Bitmap::Pixel(int32_t X, int32_t Y) const {
  const uint8_t* Row = ScanLine(Y);
  switch (FFormat) {
    case PixelFormat::pf1bit:
      // Bit 7 is the leftmost pixel. For example, X 10 reads byte 1, shifted right by 7 - 2 = 5,
      // and that bit indexes the table.
      return FPalette[(Row[X >> 3] >> (7 - (X & 7))) & 1];
    case PixelFormat::pf24bit:
      // Bytes are stored blue, green, red, so they go to RGB in reverse order; the fourth byte of
      // a 32-bit pixel is not read.
      return RGB(Row[X * 3 + 2], Row[X * 3 + 1], Row[X * 3]);
    case PixelFormat::pf32bit:
      return RGB(Row[X * 4 + 2], Row[X * 4 + 1], Row[X * 4]);
  }
  return clBlack;
}

void Bitmap::SetPixel(int32_t X, int32_t Y, TColor Color) {
  uint8_t* Row = ScanLine(Y);
  switch (FFormat) {
    case PixelFormat::pf1bit: {
      const uint8_t Mask = uint8_t(0x80 >> (X & 7));
      // Bit 1 only for an exact match with the second entry, and never when both entries are the
      // same colour, so such a bitmap gets only bit 0.
      if (Color == FPalette[1] && FPalette[0] != FPalette[1])
        Row[X >> 3] |= Mask;
      else
        Row[X >> 3] &= uint8_t(~Mask);
      break;
    }
    case PixelFormat::pf24bit:
      Row[X * 3] = GetBValue(Color);
      Row[X * 3 + 1] = GetGValue(Color);
      Row[X * 3 + 2] = GetRValue(Color);
      break;
    case PixelFormat::pf32bit:
      Row[X * 4] = GetBValue(Color);
      Row[X * 4 + 1] = GetGValue(Color);
      Row[X * 4 + 2] = GetRValue(Color);
      // The fourth byte is always written as 0.
      Row[X * 4 + 3] = 0;
      break;
  }
}

void Bitmap::SetPixelFormat(PixelFormat Format) {
  if (Format == FFormat) return;
  // The detail is dropped even when conversion goes through the fast path below.
  FDetail.reset();
  if (FFormat == PixelFormat::pf1bit && Format == PixelFormat::pf24bit) {
    // Each bit through the table, a row at a time.
    Bitmap Wide = ForOverwrite(FWidth, FHeight);
    const TBGR Colours[2] = {ColorToBGR(FPalette[0]), ColorToBGR(FPalette[1])};
    for (int32_t Y = 0; Y < FHeight; ++Y) {
      const uint8_t* Bits = ScanLine(Y);
      uint8_t* To = Wide.ScanLine(Y);
      for (int32_t X = 0; X < FWidth; ++X, To += 3) {
        const TBGR& C = Colours[(Bits[X >> 3] >> (7 - (X & 7))) & 1];
        To[0] = C.B;
        To[1] = C.G;
        To[2] = C.R;
      }
    }
    *this = std::move(Wide);
    return;
  }
  // Every other pair goes pixel by pixel through Pixel and SetPixel into a white bitmap of the new
  // format. A new 1-bit bitmap has the default black and white table, so the source's table is not
  // carried over.
  Bitmap Converted;
  Converted.FFormat = Format;
  Converted.SetSize(FWidth, FHeight);
  for (int32_t Y = 0; Y < FHeight; ++Y)
    for (int32_t X = 0; X < FWidth; ++X) {
      const TColor C = Pixel(X, Y);
      if (Format == PixelFormat::pf1bit) {
        // Weighted grey: (200, 100, 50) gives (6000 + 5900 + 550) / 100 = 124, under 128, so
        // black. With the default table, clWhite matches entry 1 and sets bit 1.
        const int Grey =
            (GetRValue(C) * 30 + GetGValue(C) * 59 + GetBValue(C) * 11) / 100;
        Converted.SetPixel(X, Y, Grey >= 128 ? clWhite : clBlack);
      } else {
        Converted.SetPixel(X, Y, C);
      }
    }
  *this = std::move(Converted);
}

namespace {

// Nearest-pixel scaling as StretchCopy describes it: calls
// Put(To, X, Y, From, Sx, Sy) for every destination pixel (X, Y; To its
// row) inside Clip whose source pixel (Sx, Sy; From its row) lies inside
// Source.
template <class TPut>
void ForEachStretched(const Bitmap& Source, int32_t SrcX, int32_t SrcY,
                      int32_t SrcWidth, int32_t SrcHeight, Bitmap& Target,
                      int32_t DestX, int32_t DestY, int32_t DestWidth,
                      int32_t DestHeight, const TRect& Clip, TPut&& Put) {
  if (DestWidth <= 0 || DestHeight <= 0 || SrcWidth <= 0 || SrcHeight <= 0)
    return;
  // The pixels that may change are the destination rectangle cut to Clip and to the target's
  // bounds; nothing outside T is written.
  const TRect T = Intersect(
      Intersect(TRect{DestX, DestY, DestX + DestWidth, DestY + DestHeight},
                Clip),
      TRect{0, 0, Target.Width(), Target.Height()});
  if (T.Empty()) return;
  // The source column of every destination column, -1 outside the source.
  std::vector<int32_t> Columns(size_t(T.Width()));
  // Columns are mapped once and reused for every row. The product is taken in 64 bits, and X -
  // DestX is never negative inside T, so the division floors. For example, SrcWidth 4 onto
  // DestWidth 8 maps d 5 to 5 * 4 / 8 = 2.
  for (int32_t X = T.Left; X < T.Right; ++X) {
    const int64_t Sx = SrcX + int64_t(X - DestX) * SrcWidth / DestWidth;
    Columns[size_t(X - T.Left)] =
        Sx >= 0 && Sx < Source.Width() ? int32_t(Sx) : -1;
  }
  for (int32_t Y = T.Top; Y < T.Bottom; ++Y) {
    const int64_t Sy = SrcY + int64_t(Y - DestY) * SrcHeight / DestHeight;
    // A row whose source lies outside Source is skipped whole, so that target row keeps its
    // pixels.
    if (Sy < 0 || Sy >= Source.Height()) continue;
    const uint8_t* From = Source.ScanLine(int32_t(Sy));
    uint8_t* To = Target.ScanLine(Y);
    for (int32_t X = T.Left; X < T.Right; ++X) {
      const int32_t Sx = Columns[size_t(X - T.Left)];
      if (Sx >= 0) Put(To, X, Y, From, Sx, int32_t(Sy));
    }
  }
}

}  // namespace

void StretchCopy(const Bitmap& Source, int32_t SrcX, int32_t SrcY,
                 int32_t SrcWidth, int32_t SrcHeight, Bitmap& Target,
                 int32_t DestX, int32_t DestY, int32_t DestWidth,
                 int32_t DestHeight, const TRect& Clip) {
  // The path is chosen once per call. 24 to 24 bits copies three bytes, 1 to 24 bits looks the bit
  // up in the source table, and any other pair goes through Pixel and SetPixel.
  const bool To24 = Target.Format() == PixelFormat::pf24bit;
  const bool Bytes24 = Source.Format() == PixelFormat::pf24bit && To24;
  const bool Bits = Source.Format() == PixelFormat::pf1bit && To24;
  const TBGR Colours[2] = {ColorToBGR(Source.Palette()[0]),
                           ColorToBGR(Source.Palette()[1])};
  ForEachStretched(
      Source, SrcX, SrcY, SrcWidth, SrcHeight, Target, DestX, DestY, DestWidth,
      DestHeight, Clip,
      [&](uint8_t* To, int32_t X, int32_t Y, const uint8_t* From, int32_t Sx,
          int32_t Sy) {
        if (Bytes24) {
          std::memcpy(To + size_t(X) * 3, From + size_t(Sx) * 3, 3);
        } else if (Bits) {
          const TBGR& C = Colours[(From[Sx >> 3] >> (7 - (Sx & 7))) & 1];
          To[size_t(X) * 3] = C.B;
          To[size_t(X) * 3 + 1] = C.G;
          To[size_t(X) * 3 + 2] = C.R;
        } else {
          Target.SetPixel(X, Y, Source.Pixel(Sx, Sy));
        }
      });
}

// Parity of the square's column plus row: (9, 3) is in square (1, 0), sum 1, odd, so dark.
uint8_t CheckShade(int32_t X, int32_t Y) {
  return ((X / kCheckSize + Y / kCheckSize) & 1) ? kCheckDark : kCheckLight;
}

void StretchOverChecks(const Bitmap& Plane, int32_t SrcX, int32_t SrcY,
                       int32_t SrcWidth, int32_t SrcHeight, Bitmap& Target,
                       int32_t DestX, int32_t DestY, int32_t DestWidth,
                       int32_t DestHeight, const TRect& Clip) {
  // Nothing is drawn unless the plane is 32-bit and the target 24-bit, the only layout the writer
  // below reads and writes.
  if (Plane.Format() != PixelFormat::pf32bit ||
      Target.Format() != PixelFormat::pf24bit)
    return;
  ForEachStretched(Plane, SrcX, SrcY, SrcWidth, SrcHeight, Target, DestX, DestY,
                   DestWidth, DestHeight, Clip,
                   [&](uint8_t* To, int32_t X, int32_t Y, const uint8_t* From,
                       int32_t Sx, int32_t) {
                     // The shade comes from the destination coordinates, so the board stays fixed
                     // to Target whatever the scale or source offset.
                     const uint8_t Back = CheckShade(X, Y);
                     const uint8_t* P = From + size_t(Sx) * 4;
                     uint8_t* Q = To + size_t(X) * 3;
                     // Blue, green and red are each blended using the pixel's own alpha from its
                     // fourth byte.
                     for (int C = 0; C < 3; ++C)
                       Q[C] = BlendOver(P[C], P[3], Back);
                   });
}

}  // namespace kerfa
