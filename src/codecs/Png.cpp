#include "Png.h"

#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <unordered_map>

#include "AlphaCompose.h"
#include "DecodedRows.h"
#include "common/ByteStream.h"
#include "common/PixelBudget.h"
#include "common/ReadProgress.h"

namespace kerfa {
namespace {

// Ancillary chunks (text, ICC profiles) are not used; this bounds what a
// compressed one may inflate to.
constexpr size_t kChunkLimit = size_t(16) << 20;

constexpr double kInchesPerMetre = 10000.0 / 254.0;

struct TContextFree {
  void operator()(spng_ctx* Context) const { spng_ctx_free(Context); }
};
using TContext = std::unique_ptr<spng_ctx, TContextFree>;

// libspng's status as a failure reason; the status travels with it.
void Check(int Status) {
  if (Status == 0) return;
  if (Status == SPNG_IO_EOF || Status == SPNG_EOF)
    throw ECodecFailure(TCodecFailure::cfTruncated, Status);
  throw ECodecFailure(TCodecFailure::cfBadHeader, Status);
}

int32_t DotsPerInch(uint32_t PixelsPerMetre) {
  return int32_t(PixelsPerMetre / kInchesPerMetre + 0.5);
}

// A pHYs value is at most 2^31 - 1 (ISO/IEC 15948 section 7.1).
uint32_t PixelsPerMetre(int32_t DotsPerInch) {
  return uint32_t(std::min(DotsPerInch * kInchesPerMetre + 0.5, 2147483647.0));
}

// The palette of a picture of at most 256 colours, in the order first met,
// and each pixel's index; nothing for more colours.
struct TPaletted {
  std::vector<TColor> Colours;
  std::vector<uint8_t> Indexes;
};

std::optional<TPaletted> Palettize(const Bitmap& Picture) {
  TPaletted Result;
  std::unordered_map<TColor, uint8_t> Index;
  Result.Indexes.reserve(size_t(Picture.Width()) * Picture.Height());
  for (int32_t Y = 0; Y < Picture.Height(); ++Y)
    for (int32_t X = 0; X < Picture.Width(); ++X) {
      const TColor C = Picture.Pixel(X, Y);
      auto [It, Added] = Index.try_emplace(C, uint8_t(Result.Colours.size()));
      if (Added) {
        if (Result.Colours.size() == 256) return std::nullopt;
        Result.Colours.push_back(C);
      }
      Result.Indexes.push_back(It->second);
    }
  return Result;
}

uint8_t PaletteDepth(size_t Colours) {
  if (Colours <= 2) return 1;
  if (Colours <= 4) return 2;
  if (Colours <= 16) return 4;
  return 8;
}

// Runs the encoder on rows already in the layout the header names.
std::vector<uint8_t> Encode(spng_ihdr Header, const spng_plte* Palette,
                            int32_t HorizontalResolution,
                            int32_t VerticalResolution,
                            std::vector<uint8_t>& Rows) {
  TContext Context(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!Context) throw std::bad_alloc();
  spng_ctx* Ctx = Context.get();
  int Status = spng_set_option(Ctx, SPNG_ENCODE_TO_BUFFER, 1);
  // Truecolour rows: the Up filter for every row and zlib's level 4 with
  // its default strategy. Measured on photos, screenshots and drawings,
  // this gave files smaller than those of the usual "no filter, level 6"
  // (a photo 31 % smaller, a screenshot 61 %) in less time; trying every
  // filter on every row, as the library does by default, saved another 1
  // to 12 % at five times the time. Palette rows keep the library's
  // choice.
  if (Status == 0 && !Palette && Header.bit_depth == 8) {
    Status = spng_set_option(Ctx, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_UP);
    if (Status == 0)
      Status = spng_set_option(Ctx, SPNG_IMG_COMPRESSION_LEVEL, 4);
    if (Status == 0)
      Status = spng_set_option(Ctx, SPNG_IMG_COMPRESSION_STRATEGY,
                               Z_DEFAULT_STRATEGY);
  }
  if (Status == 0) Status = spng_set_ihdr(Ctx, &Header);
  if (Status == 0 && Palette)
    Status = spng_set_plte(Ctx, const_cast<spng_plte*>(Palette));
  if (Status == 0 && HorizontalResolution > 0 && VerticalResolution > 0) {
    spng_phys Phys{PixelsPerMetre(HorizontalResolution),
                   PixelsPerMetre(VerticalResolution), 1};
    Status = spng_set_phys(Ctx, &Phys);
  }
  if (Status == 0)
    Status = spng_encode_image(Ctx, Rows.data(), Rows.size(), SPNG_FMT_PNG,
                               SPNG_ENCODE_FINALIZE);
  size_t Size = 0;
  void* Buffer =
      Status == 0 ? spng_get_png_buffer(Ctx, &Size, &Status) : nullptr;
  // The encoder refuses what the format cannot hold, such as a picture
  // without pixels.
  if (!Buffer) throw ECodecFailure(TCodecFailure::cfUnsupported, Status);
  const uint8_t* Bytes = static_cast<const uint8_t*>(Buffer);
  std::vector<uint8_t> File(Bytes, Bytes + Size);
  std::free(Buffer);
  return File;
}

// 8-bit truecolour of a 24-bit picture, with alpha of an alpha plane.
std::vector<uint8_t> EncodeTruecolour(const Bitmap& Picture, int32_t HRes,
                                      int32_t VRes) {
  const bool Alpha = Picture.Format() == PixelFormat::pf32bit;
  const size_t Channels = Alpha ? 4 : 3;
  const size_t Width = size_t(Picture.Width());
  std::vector<uint8_t> Rows(Width * Channels * size_t(Picture.Height()));
  uint8_t* Dst = Rows.data();
  for (int32_t Y = 0; Y < Picture.Height(); ++Y) {
    const uint8_t* Src = Picture.ScanLine(Y);
    for (size_t X = 0; X < Width; ++X, Src += Channels, Dst += Channels) {
      Dst[0] = Src[2];
      Dst[1] = Src[1];
      Dst[2] = Src[0];
      if (Alpha) Dst[3] = Src[3];
    }
  }
  spng_ihdr Header{};
  Header.width = uint32_t(Picture.Width());
  Header.height = uint32_t(Picture.Height());
  Header.bit_depth = 8;
  Header.color_type =
      Alpha ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR;
  return Encode(Header, nullptr, HRes, VRes, Rows);
}

std::vector<uint8_t> EncodePaletted(const Bitmap& Picture,
                                    const TPaletted& Paletted, int32_t HRes,
                                    int32_t VRes) {
  const uint8_t Depth = PaletteDepth(Paletted.Colours.size());
  const size_t Width = size_t(Picture.Width());
  const size_t RowBytes = (Width * Depth + 7) / 8;
  std::vector<uint8_t> Rows(RowBytes * size_t(Picture.Height()), 0);
  // Samples narrower than a byte are packed leftmost pixel in the high
  // bits (ISO/IEC 15948 section 7.2).
  const size_t PerByte = 8 / Depth;
  for (int32_t Y = 0; Y < Picture.Height(); ++Y) {
    uint8_t* Row = Rows.data() + size_t(Y) * RowBytes;
    const uint8_t* Index = Paletted.Indexes.data() + size_t(Y) * Width;
    for (size_t X = 0; X < Width; ++X)
      Row[X / PerByte] |= uint8_t(Index[X] << (8 - Depth * (X % PerByte + 1)));
  }
  spng_plte Palette{};
  Palette.n_entries = uint32_t(Paletted.Colours.size());
  for (size_t I = 0; I < Paletted.Colours.size(); ++I)
    Palette.entries[I] = {GetRValue(Paletted.Colours[I]),
                          GetGValue(Paletted.Colours[I]),
                          GetBValue(Paletted.Colours[I]), 0};
  spng_ihdr Header{};
  Header.width = uint32_t(Picture.Width());
  Header.height = uint32_t(Picture.Height());
  Header.bit_depth = Depth;
  Header.color_type = SPNG_COLOR_TYPE_INDEXED;
  return Encode(Header, &Palette, HRes, VRes, Rows);
}

}  // namespace

std::string PngLibraryText(int32_t Code) { return spng_strerror(Code); }

namespace {

struct TSpanStream {
  std::span<const uint8_t> Data;
  size_t Position = 0;
};

int ReadSpan(spng_ctx*, void* User, void* Dest, size_t Length) {
  TSpanStream& S = *static_cast<TSpanStream*>(User);
  const size_t Got = std::min(Length, S.Data.size() - S.Position);
  std::copy_n(S.Data.data() + S.Position, Got, static_cast<uint8_t*>(Dest));
  S.Position += Got;
  return Got == Length ? 0 : SPNG_IO_EOF;
}

}  // namespace

TPngImage DecodePng(std::span<const uint8_t> Data, TColor Background) {
  TContext Context(spng_ctx_new(0));
  if (!Context) throw std::bad_alloc();
  spng_ctx* Ctx = Context.get();
  Check(spng_set_chunk_limits(Ctx, kChunkLimit, kChunkLimit));
  // Read as a stream: from a buffer the library takes a chunk the data
  // ends in for missing as a whole, where from a stream it reads the chunk
  // in pieces (of 8 KiB) and gives the rows of every whole piece.
  TSpanStream Stream{Data};
  Check(spng_set_png_stream(Ctx, ReadSpan, &Stream));
  spng_ihdr Header{};
  Check(spng_get_ihdr(Ctx, &Header));
  CheckBitmapSize(Header.width, Header.height, PixelFormat::pf24bit);
  spng_trns Trns{};
  const bool MayBeTransparent =
      Header.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
      Header.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA ||
      spng_get_trns(Ctx, &Trns) == 0;
  CheckPixelBudget(Header.width, Header.height,
                   MayBeTransparent ? TAlphaPlane::apKept : TAlphaPlane::apNone);

  const int32_t Width = int32_t(Header.width);
  const int32_t Height = int32_t(Header.height);
  const bool Interlaced = Header.interlace_method != SPNG_INTERLACE_NONE;
  size_t Size = 0;
  Check(spng_decoded_image_size(Ctx, SPNG_FMT_RGBA8, &Size));
  const size_t Stride = size_t(Width) * 4;
  // Rows come one at a time into a row of their own and are composed into
  // the picture, whose pages are committed as they are written. The passes
  // of an interlaced file are gathered in a whole picture of RGBA first;
  // where such a file is cut short, its missing pixels are white.
  const std::unique_ptr<uint8_t[]> Rgba(new uint8_t[Interlaced ? Size : Stride]);
  if (Interlaced) std::fill_n(Rgba.get(), Size, uint8_t(0xFF));
  TPngImage Result;
  Result.Picture = Bitmap::Untouched(Width, Height);
  auto PutRow = [&](int32_t Y, const uint8_t* Row) {
    uint8_t* Bgr = Result.Picture.ScanLine(Y);
    ComposeRowOver(Row, Width, Background, Bgr);
    if (Result.Alpha.Empty()) {
      bool Opaque = true;
      for (int32_t X = 0; X < Width && Opaque; ++X) Opaque = Row[4 * X + 3] == 255;
      if (Opaque) return;
      // The first pixel that is not opaque: the rows above it had none, so
      // their straight colours are those composed.
      Result.Alpha = Bitmap::Untouched(Width, Height, PixelFormat::pf32bit);
      for (int32_t Above = 0; Above < Y; ++Above) {
        const uint8_t* From = Result.Picture.ScanLine(Above);
        uint8_t* To = Result.Alpha.ScanLine(Above);
        for (int32_t X = 0; X < Width; ++X, From += 3, To += 4) {
          std::copy_n(From, 3, To);
          To[3] = 255;
        }
      }
    }
    uint8_t* To = Result.Alpha.ScanLine(Y);
    for (int32_t X = 0; X < Width; ++X, Row += 4, To += 4) {
      To[0] = Row[2];
      To[1] = Row[1];
      To[2] = Row[0];
      To[3] = Row[3];
    }
  };

  Check(spng_decode_image(Ctx, nullptr, 0, SPNG_FMT_RGBA8,
                          SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE));
  int32_t Reached = 0;
  bool Ended = false;
  for (int Status = 0; Status != SPNG_EOI;) {
    spng_row_info Row{};
    Status = spng_get_row_info(Ctx, &Row);
    uint8_t* Into = Rgba.get() + (Interlaced ? size_t(Row.row_num) * Stride : 0);
    if (Status == 0) Status = spng_decode_row(Ctx, Into, Stride);
    if (Status == SPNG_IO_EOF || Status == SPNG_EOF ||
        Status == SPNG_EIDAT_TOO_SHORT) {
      Ended = true;
      break;
    }
    // The last row reports the end of the image with its pixels.
    if (Status != SPNG_EOI) Check(Status);
    if (Interlaced) continue;
    PutRow(int32_t(Row.row_num), Into);
    Reached = int32_t(Row.row_num) + 1;
    ReportRowsRead(Reached, Height);
  }
  if (Interlaced) {
    for (int32_t Y = 0; Y < Height; ++Y)
      PutRow(Y, Rgba.get() + size_t(Y) * Stride);
    Reached = Height;
  }
  Result.MissingFromRow = SettleRows(Result.Picture, &Result.Alpha, Reached,
                                     TRowOrder::roTopFirst);
  if (Interlaced && Ended) Result.MissingFromRow = Height;
  spng_phys Phys{};
  if (spng_get_phys(Ctx, &Phys) == 0 && Phys.unit_specifier == 1) {
    Result.HorizontalResolution = DotsPerInch(Phys.ppu_x);
    Result.VerticalResolution = DotsPerInch(Phys.ppu_y);
  }
  return Result;
}

namespace {

// libspng reads the file through FileReader, from the start on, so that
// neither the file nor the picture is ever held whole.
struct TFileStream {
  FileReader& File;
  int64_t Position = 0;
};

int ReadStream(spng_ctx*, void* User, void* Dest, size_t Length) {
  TFileStream& S = *static_cast<TFileStream*>(User);
  const size_t Got =
      S.File.ReadAt(S.Position, static_cast<uint8_t*>(Dest), Length);
  S.Position += int64_t(Got);
  return Got == Length ? 0 : SPNG_IO_EOF;
}

// A decoder reading File, its header read.
TContext OpenStream(TFileStream& Stream, spng_ihdr& Header) {
  TContext Context(spng_ctx_new(0));
  if (!Context) throw std::bad_alloc();
  Check(spng_set_chunk_limits(Context.get(), kChunkLimit, kChunkLimit));
  Check(spng_set_png_stream(Context.get(), ReadStream, &Stream));
  Check(spng_get_ihdr(Context.get(), &Header));
  return Context;
}

class TPngRows : public TRowSource {
 public:
  TPngRows(const std::string& FileName, TColor Background)
      : FFile(FileName), FStream{FFile}, FBackground(Background) {
    FContext = OpenStream(FStream, FHeader);
    spng_ctx* Ctx = FContext.get();
    if (FHeader.interlace_method != SPNG_INTERLACE_NONE) return;
    CheckBitmapSize(FHeader.width, FHeader.height, PixelFormat::pf24bit);
    CheckPixelBudget(FHeader.width, FHeader.height, TPictureHeld::phInBands);
    // A file that can hold transparency is left to the whole-picture reader
    // too: only it can tell whether a pixel is not opaque and keep an alpha
    // plane, which rows of three bytes cannot carry.
    spng_trns Trns{};
    if (FHeader.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
        FHeader.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA ||
        spng_get_trns(Ctx, &Trns) == 0)
      return;
    spng_phys Phys{};
    if (spng_get_phys(Ctx, &Phys) == 0 && Phys.unit_specifier == 1) {
      FHorizontal = DotsPerInch(Phys.ppu_x);
      FVertical = DotsPerInch(Phys.ppu_y);
    }
    Check(spng_decode_image(Ctx, nullptr, 0, SPNG_FMT_RGBA8,
                            SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE));
    FRgba.resize(size_t(FHeader.width) * 4);
    FServes = true;
  }
  // Interlaced files are left to the whole-picture reader: their rows come
  // in seven passes.
  bool Serves() const { return FServes; }
  int32_t Width() const override { return int32_t(FHeader.width); }
  int32_t Height() const override { return int32_t(FHeader.height); }
  bool HasResolution() const override { return true; }
  int32_t HorizontalResolution() const override { return FHorizontal; }
  int32_t VerticalResolution() const override { return FVertical; }
  bool Decodes() const override { return true; }
  void ReadRows(uint8_t* const* Rows, int32_t Count) override {
    for (int32_t I = 0; I < Count; ++I) {
      const int Status =
          spng_decode_row(FContext.get(), FRgba.data(), FRgba.size());
      // The last row reports the end of the image with its pixels.
      if (Status != 0 && Status != SPNG_EOI) Check(Status);
      ComposeRowOver(FRgba.data(), Width(), FBackground, Rows[I]);
    }
  }

 private:
  FileReader FFile;
  TFileStream FStream;
  TColor FBackground;
  TContext FContext;
  spng_ihdr FHeader{};
  int32_t FHorizontal = 0;
  int32_t FVertical = 0;
  std::vector<uint8_t> FRgba;
  bool FServes = false;
};

}  // namespace

std::optional<TImageHeader> ReadPngHeader(FileReader& File) {
  TFileStream Stream{File};
  spng_ihdr Header{};
  try {
    OpenStream(Stream, Header);
  } catch (const ECodecFailure&) {
    return std::nullopt;
  }
  if (Header.width > INT32_MAX || Header.height > INT32_MAX)
    return std::nullopt;
  return TImageHeader{int32_t(Header.width), int32_t(Header.height)};
}

std::unique_ptr<TRowSource> OpenPngRows(const std::string& FileName,
                                        TColor Background) {
  // A file cut short is left to the whole-picture reader, which refuses it
  // before any slice is written; rows would fail part way through a cut.
  static constexpr uint8_t kEnd[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D',
                                     0xAE, 0x42, 0x60, 0x82};
  {
    FileReader File(FileName);
    if (File.Size() < int64_t(sizeof kEnd)) return nullptr;
    const std::vector<uint8_t> Tail =
        File.Read(File.Size() - int64_t(sizeof kEnd), sizeof kEnd);
    if (!std::equal(Tail.begin(), Tail.end(), std::begin(kEnd), std::end(kEnd)))
      return nullptr;
  }
  auto Rows = std::make_unique<TPngRows>(FileName, Background);
  if (!Rows->Serves()) return nullptr;
  return Rows;
}

std::vector<uint8_t> EncodePng(const Bitmap& Picture,
                               int32_t HorizontalResolution,
                               int32_t VerticalResolution, TPngLayout Layout) {
  std::optional<std::vector<uint8_t>> Indexed;
  if (Layout != TPngLayout::Truecolour)
    if (const std::optional<TPaletted> Paletted = Palettize(Picture))
      Indexed = EncodePaletted(Picture, *Paletted, HorizontalResolution,
                               VerticalResolution);
  if (Indexed && Layout == TPngLayout::Palette) return *Indexed;
  std::vector<uint8_t> Truecolour =
      EncodeTruecolour(Picture, HorizontalResolution, VerticalResolution);
  if (Indexed && Indexed->size() < Truecolour.size()) return *Indexed;
  return Truecolour;
}

std::vector<uint8_t> EncodePngWithAlpha(const Bitmap& Alpha,
                                        int32_t HorizontalResolution,
                                        int32_t VerticalResolution) {
  return EncodeTruecolour(Alpha, HorizontalResolution, VerticalResolution);
}

}  // namespace kerfa
