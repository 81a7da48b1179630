#pragma once
// An in-memory picture: 1, 24 or 32 bits per pixel, rows padded to 4 bytes,
// row 0 the top row. 24-bit pixels are blue, green, red; 32-bit pixels blue,
// green, red and a fourth byte. A 1-bit bitmap has a two-entry colour table,
// black and white when new; bit 7 of a byte is the leftmost pixel.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Color.h"
#include "Geometry.h"
#include "PixelRatio.h"

namespace kerfa {

enum class PixelFormat { pf1bit, pf24bit, pf32bit };

// Asks the system to back a large block (a picture of several MiB) with
// huge pages: the pages of a picture are first touched one after another,
// and each fault then makes 2 MiB instead of 4 KiB. Nothing for a small
// block.
void AdviseHugePages(void* Block, std::size_t Bytes);

// Leaves new elements of a vector uninitialised where the standard
// allocator would zero them: a bitmap whose maker writes every pixel need
// not have them cleared first.
template <typename T>
struct DefaultInitAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = DefaultInitAllocator<U>;
  };
  using std::allocator<T>::allocator;
  T* allocate(std::size_t N) {
    T* P = std::allocator<T>::allocate(N);
    AdviseHugePages(P, N * sizeof(T));
    return P;
  }
  template <typename U>
  void construct(U* P) {
    ::new (static_cast<void*>(P)) U;
  }
  template <typename U, typename... Args>
  void construct(U* P, Args&&... A) {
    ::new (static_cast<void*>(P)) U(std::forward<Args>(A)...);
  }
};

class Bitmap {
 public:
  // Largest picture a bitmap accepts: decoders check file sizes against
  // this before they allocate.
  static constexpr int64_t kMaxDimension = 65535;
  static constexpr int64_t kMaxBytes = int64_t(1) << 30;

  Bitmap() = default;
  Bitmap(int32_t Width, int32_t Height,
         PixelFormat Format = PixelFormat::pf24bit);

  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  PixelFormat Format() const { return FFormat; }
  bool Empty() const { return FWidth == 0 || FHeight == 0; }
  // Bytes in one padded row.
  int32_t RowBytes() const { return FRowBytes; }

  // A new size; the content becomes white (bits 1 in a 1-bit bitmap).
  // Throws the too-large ECodecFailure beyond kMaxDimension or kMaxBytes.
  void SetSize(int32_t Width, int32_t Height);
  // A new size for a maker that writes every pixel of every row: the pixels
  // are left as they are, the row padding is filled as SetSize fills it,
  // and storage the bitmap already has is reused.
  void SetSizeForOverwrite(int32_t Width, int32_t Height);
  static Bitmap ForOverwrite(int32_t Width, int32_t Height,
                             PixelFormat Format = PixelFormat::pf24bit);
  // A new size whose storage is not written at all, row padding included:
  // the pages of a large picture are then committed only as a decoder
  // writes its rows (large blocks come straight from the system, which
  // gives a page when it is first touched). The decoder writes the pixels
  // of the rows its data reaches, then FillPadding and FillRows the rest.
  static Bitmap Untouched(int32_t Width, int32_t Height,
                          PixelFormat Format = PixelFormat::pf24bit);
  // Fills the padding of rows From to To - 1 as SetSize fills it.
  void FillPadding(int32_t From, int32_t To);
  // Makes rows From to To - 1 white (every byte 0xFF), padding included.
  void FillRows(int32_t From, int32_t To);
  // Converts the content to another format. To 1 bit, pixels brighter than
  // mid-grey become bit 1.
  void SetPixelFormat(PixelFormat Format);

  uint8_t* ScanLine(int32_t Y) {
    return FData.data() + std::size_t(Y) * FRowBytes;
  }
  const uint8_t* ScanLine(int32_t Y) const {
    return FData.data() + std::size_t(Y) * FRowBytes;
  }

  // Colour table of a 1-bit bitmap.
  const std::array<TColor, 2>& Palette() const { return FPalette; }
  void SetPalette(const std::array<TColor, 2>& Palette) { FPalette = Palette; }

  // The pixel as a colour, whatever the format (1 bit through the table).
  TColor Pixel(int32_t X, int32_t Y) const;
  // Stores a colour; in a 1-bit bitmap, bit 1 when the colour is the
  // second table entry, else bit 0.
  void SetPixel(int32_t X, int32_t Y, TColor Color);

  // True when size needs more than the limits allow.
  static bool TooLarge(int64_t Width, int64_t Height, PixelFormat Format);
  static int32_t RowBytesFor(int32_t Width, PixelFormat Format);

  // A drawing of the same picture for a screen of Ratio device pixels per
  // pixel (a skin drawn at 1.5 or 2 times its size): canvases that draw for
  // such a screen copy its device pixels instead of enlarging these. Copies
  // share it; a new size or pixel format drops it.
  const Bitmap* Detail() const { return FDetail.get(); }
  TPixelRatio DetailRatio() const { return FDetailRatio; }
  void SetDetail(std::shared_ptr<const Bitmap> Detail, TPixelRatio Ratio) {
    FDetail = std::move(Detail);
    FDetailRatio = Ratio;
  }

  // The pixels and their format; a detail is no part of the picture.
  friend bool operator==(const Bitmap& A, const Bitmap& B) {
    return A.FWidth == B.FWidth && A.FHeight == B.FHeight &&
           A.FFormat == B.FFormat && A.FRowBytes == B.FRowBytes &&
           A.FPalette == B.FPalette && A.FData == B.FData;
  }

 private:
  // Checks and takes a new size; gives the bytes it needs.
  size_t SetDimensions(int32_t Width, int32_t Height);

  int32_t FWidth = 0;
  int32_t FHeight = 0;
  PixelFormat FFormat = PixelFormat::pf24bit;
  int32_t FRowBytes = 0;
  std::array<TColor, 2> FPalette{clBlack, clWhite};
  std::vector<uint8_t, DefaultInitAllocator<uint8_t>> FData;
  std::shared_ptr<const Bitmap> FDetail;
  TPixelRatio FDetailRatio;
};

int BitsPerPixel(PixelFormat Format);

// Nearest-pixel scaling of the SrcWidth x SrcHeight rectangle of Source at
// (SrcX, SrcY) onto the DestWidth x DestHeight rectangle of Target at
// (DestX, DestY): destination pixel d (from the rectangle's edge) takes
// source pixel floor(d * SrcWidth / DestWidth). Only destination pixels
// inside Clip change; a source pixel outside Source leaves its destination
// pixel as it was.
void StretchCopy(const Bitmap& Source, int32_t SrcX, int32_t SrcY,
                 int32_t SrcWidth, int32_t SrcHeight, Bitmap& Target,
                 int32_t DestX, int32_t DestY, int32_t DestWidth,
                 int32_t DestHeight, const TRect& Clip);

// Transparent pixels are shown over a light checkerboard: squares of
// kCheckSize pixels, kCheckLight where the square's column and row add up
// to an even number, kCheckDark elsewhere, the first square's corner at
// (0, 0) of what they are drawn on.
inline constexpr int32_t kCheckSize = 8;
inline constexpr uint8_t kCheckLight = 0xF0;
inline constexpr uint8_t kCheckDark = 0xCC;
// The grey of the checkerboard at (X, Y).
uint8_t CheckShade(int32_t X, int32_t Y);

// StretchCopy of an alpha plane (a 32-bit bitmap of straight colours with
// each pixel's alpha as its fourth byte) onto the 24-bit Target, each pixel
// composed (BlendOver) over the checkerboard laid on Target.
void StretchOverChecks(const Bitmap& Plane, int32_t SrcX, int32_t SrcY,
                       int32_t SrcWidth, int32_t SrcHeight, Bitmap& Target,
                       int32_t DestX, int32_t DestY, int32_t DestWidth,
                       int32_t DestHeight, const TRect& Clip);

}  // namespace kerfa
