#include "codecs/TiffLib.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "common/ByteStream.h"
#include "common/CodecFailure.h"
#include "common/PixelBudget.h"

namespace kerfa {
namespace {

// The file's bytes as libtiff's client I/O sees them: read-only, and mapped
// so that libtiff takes strips straight from them.
struct TSource {
  std::span<const uint8_t> Data;
  uint64_t Position = 0;
  // libtiff's first error on this file, the reason a failure names.
  std::string Error;
};

TSource& SourceOf(thandle_t Handle) { return *static_cast<TSource*>(Handle); }

tmsize_t ReadProc(thandle_t Handle, void* Buffer, tmsize_t Size) {
  TSource& S = SourceOf(Handle);
  if (Size <= 0 || S.Position >= S.Data.size()) return 0;
  const size_t Count =
      std::min<uint64_t>(uint64_t(Size), S.Data.size() - S.Position);
  std::memcpy(Buffer, S.Data.data() + S.Position, Count);
  S.Position += Count;
  return tmsize_t(Count);
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return -1; }

toff_t SeekProc(thandle_t Handle, toff_t Offset, int Whence) {
  TSource& S = SourceOf(Handle);
  uint64_t Base = 0;
  if (Whence == SEEK_CUR) Base = S.Position;
  if (Whence == SEEK_END) Base = S.Data.size();
  if (Offset > UINT64_MAX - Base) return toff_t(-1);
  S.Position = Base + Offset;
  return S.Position;
}

int CloseProc(thandle_t) { return 0; }

toff_t SizeProc(thandle_t Handle) { return SourceOf(Handle).Data.size(); }

int MapProc(thandle_t Handle, void** Base, toff_t* Size) {
  TSource& S = SourceOf(Handle);
  // libtiff only reads through a mapping of a file opened for reading.
  *Base = const_cast<uint8_t*>(S.Data.data());
  *Size = S.Data.size();
  return 1;
}

void UnmapProc(thandle_t, void*, toff_t) {}

// libtiff's errors are kept, not printed; its warnings are dropped.
int OnError(TIFF*, void* User, const char*, const char* Format, va_list Args) {
  TSource& S = *static_cast<TSource*>(User);
  if (S.Error.empty()) {
    char Text[512];
    std::vsnprintf(Text, sizeof Text, Format, Args);
    S.Error = Text;
  }
  return 1;
}

int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TCloseTiff {
  void operator()(TIFF* Tiff) const { TIFFClose(Tiff); }
};
struct TFreeOptions {
  void operator()(TIFFOpenOptions* Options) const {
    TIFFOpenOptionsFree(Options);
  }
};

[[noreturn]] void Refuse(TCodecFailure Reason, const std::string& Detail,
                         const char* Otherwise) {
  throw ECodecFailure(Reason, Detail.empty() ? std::string(Otherwise) : Detail);
}

// The largest single block libtiff may allocate: a strip or tile of the
// largest picture the budget allows at 8 bytes a pixel (16-bit RGBA), so
// that a tile or strip size declared far beyond the picture is refused.
tmsize_t AllocationLimit() {
  const int64_t Pixels = MaxPixels();
  if (Pixels == 0) return 0;  // no limit
  return tmsize_t((int64_t(256) << 20) + Pixels * 8);
}

// A raster pixel (A, B, G, R from the high byte down) holds associated
// (premultiplied) colour, so composing over Back adds only the part of
// the background the pixel leaves uncovered.
uint8_t OverBack(uint32_t Premultiplied, uint32_t Alpha, uint8_t Back) {
  return uint8_t(std::min<uint32_t>(
      255, Premultiplied + ((255 - Alpha) * Back + 127) / 255));
}

// A straight colour premultiplied as libtiff's RGBA reads do it.
uint8_t Premultiply(uint32_t Straight, uint32_t Alpha) {
  return uint8_t((Straight * Alpha + 127) / 255);
}

// A premultiplied colour made straight again: c * 255 / a, no more than
// 255, as the common readers do it; nothing is left of a colour under
// alpha 0.
uint8_t Unpremultiply(uint32_t Premultiplied, uint32_t Alpha) {
  if (Alpha == 0) return 0;
  return uint8_t(std::min<uint32_t>(255, Premultiplied * 255 / Alpha));
}

// What the raster libtiff reads holds.
enum class TRasterAlpha {
  Premultiplied,  // associated alpha, or none (alpha 255 everywhere)
  Straight,       // unassociated alpha, the colours as the file stores them
};

// Reads page 0 into Raster (Width x Height, top row first) as
// TIFFReadRGBAImageOriented does, and tells what its colours are. libtiff
// premultiplies unassociated alpha only for RGB pixels; those are read
// with their alpha marked associated, which hands over the straight
// colours the file stores (multiplying them again gives libtiff's own
// raster exactly). Grey pixels with unassociated alpha come straight
// anyway. False when libtiff refuses the page.
bool ReadRaster(TIFF* Tiff, uint32_t Width, uint32_t Height, uint32_t* Raster,
                TRasterAlpha& Alpha, bool& Remultiply, char (&Why)[1024]) {
  TIFFRGBAImage Image;
  if (!TIFFRGBAImageBegin(&Image, Tiff, 0, Why)) return false;
  Alpha = Image.alpha == EXTRASAMPLE_UNASSALPHA ? TRasterAlpha::Straight
                                                : TRasterAlpha::Premultiplied;
  Remultiply =
      Alpha == TRasterAlpha::Straight && Image.photometric == PHOTOMETRIC_RGB;
  if (Remultiply) {
    TIFFRGBAImageEnd(&Image);
    uint16_t Count = 0;
    uint16_t* Kinds = nullptr;
    TIFFGetField(Tiff, TIFFTAG_EXTRASAMPLES, &Count, &Kinds);
    std::vector<uint16_t> Marked(Kinds, Kinds + Count);
    for (uint16_t& Kind : Marked)
      if (Kind == EXTRASAMPLE_UNASSALPHA) Kind = EXTRASAMPLE_ASSOCALPHA;
    if (!TIFFSetField(Tiff, TIFFTAG_EXTRASAMPLES, Count, Marked.data()) ||
        !TIFFRGBAImageBegin(&Image, Tiff, 0, Why))
      return false;
  }
  Image.req_orientation = ORIENTATION_TOPLEFT;
  const int Ok =
      TIFFRGBAImageGet(&Image, Raster + size_t(Height - Image.height) * Width,
                       Width, Image.height);
  TIFFRGBAImageEnd(&Image);
  return Ok != 0;
}

// A file read through FileReader where only its header and first
// directory are wanted: nothing is mapped or held.
struct TFileSource {
  FileReader& File;
  uint64_t Position = 0;
};

TFileSource& FileSourceOf(thandle_t Handle) {
  return *static_cast<TFileSource*>(Handle);
}

tmsize_t ReadFileProc(thandle_t Handle, void* Buffer, tmsize_t Size) {
  TFileSource& S = FileSourceOf(Handle);
  if (Size <= 0 || S.Position > uint64_t(INT64_MAX)) return 0;
  const size_t Got = S.File.ReadAt(int64_t(S.Position),
                                   static_cast<uint8_t*>(Buffer), size_t(Size));
  S.Position += Got;
  return tmsize_t(Got);
}

toff_t SeekFileProc(thandle_t Handle, toff_t Offset, int Whence) {
  TFileSource& S = FileSourceOf(Handle);
  uint64_t Base = 0;
  if (Whence == SEEK_CUR) Base = S.Position;
  if (Whence == SEEK_END) Base = uint64_t(S.File.Size());
  if (Offset > UINT64_MAX - Base) return toff_t(-1);
  S.Position = Base + Offset;
  return S.Position;
}

toff_t SizeFileProc(thandle_t Handle) {
  return toff_t(FileSourceOf(Handle).File.Size());
}

int NoMapProc(thandle_t, void**, toff_t*) { return 0; }

int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

std::optional<TImageHeader> ReadTiffHeader(FileReader& File) {
  TFileSource Source{File, 0};
  const std::unique_ptr<TIFFOpenOptions, TFreeOptions> Options(
      TIFFOpenOptionsAlloc());
  TIFFOpenOptionsSetErrorHandlerExtR(Options.get(), Quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(Options.get(), Quiet, nullptr);
  // "m": the file is read, never mapped.
  const std::unique_ptr<TIFF, TCloseTiff> Tiff(TIFFClientOpenExt(
      "TIFF", "rm", &Source, ReadFileProc, WriteProc, SeekFileProc, CloseProc,
      SizeFileProc, NoMapProc, UnmapProc, Options.get()));
  if (!Tiff) return std::nullopt;
  uint32_t Width = 0, Height = 0;
  if (!TIFFGetField(Tiff.get(), TIFFTAG_IMAGEWIDTH, &Width) ||
      !TIFFGetField(Tiff.get(), TIFFTAG_IMAGELENGTH, &Height) || Width == 0 ||
      Height == 0 || Width > INT32_MAX || Height > INT32_MAX)
    return std::nullopt;
  return TImageHeader{int32_t(Width), int32_t(Height)};
}

TTiffPage DecodeTiffWithLibtiff(std::span<const uint8_t> Data,
                                TColor Background) {
  TSource Source{Data, 0, {}};
  const std::unique_ptr<TIFFOpenOptions, TFreeOptions> Options(
      TIFFOpenOptionsAlloc());
  TIFFOpenOptionsSetErrorHandlerExtR(Options.get(), OnError, &Source);
  TIFFOpenOptionsSetWarningHandlerExtR(Options.get(), OnWarning, nullptr);
  TIFFOpenOptionsSetMaxSingleMemAlloc(Options.get(), AllocationLimit());
  const std::unique_ptr<TIFF, TCloseTiff> Tiff(TIFFClientOpenExt(
      "TIFF", "r", &Source, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
      MapProc, UnmapProc, Options.get()));
  if (!Tiff)
    Refuse(TCodecFailure::cfBadHeader, Source.Error, "not a TIFF file");

  uint32_t Width = 0, Height = 0;
  TIFFGetField(Tiff.get(), TIFFTAG_IMAGEWIDTH, &Width);
  TIFFGetField(Tiff.get(), TIFFTAG_IMAGELENGTH, &Height);
  CheckBitmapSize(Width, Height, PixelFormat::pf24bit);
  CheckPixelBudget(Width, Height);

  // NOTE: libtiff opens a file of a compression it has no decoder for,
  // and its RGBA reads would then leave the picture blank; such a file is
  // refused instead.
  uint16_t Compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(Tiff.get(), TIFFTAG_COMPRESSION, &Compression);
  if (!TIFFIsCODECConfigured(Compression))
    Refuse(TCodecFailure::cfUnsupported,
           "compression " + std::to_string(Compression) + " not supported", "");

  char Why[1024] = "";
  if (!TIFFRGBAImageOK(Tiff.get(), Why))
    Refuse(TCodecFailure::cfUnsupported, Why, "variant not supported");

  TTiffPage Page;
  float XResolution = 0, YResolution = 0;
  uint16_t Unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(Tiff.get(), TIFFTAG_RESOLUTIONUNIT, &Unit);
  if (TIFFGetField(Tiff.get(), TIFFTAG_XRESOLUTION, &XResolution))
    Page.XResolution = TiffDpi(XResolution, Unit);
  if (TIFFGetField(Tiff.get(), TIFFTAG_YRESOLUTION, &YResolution))
    Page.YResolution = TiffDpi(YResolution, Unit);

  // Pixels the data does not reach stay transparent, and so show the
  // background. NOTE: as libtiff's tiff2rgba does, a strip or tile that
  // fails to decode leaves its place so rather than failing the page.
  const size_t Pixels = size_t(Width) * Height;
  const std::unique_ptr<uint32_t[]> Raster(new uint32_t[Pixels]());
  TRasterAlpha Kind = TRasterAlpha::Premultiplied;
  bool Remultiply = false;
  if (Pixels != 0 && !ReadRaster(Tiff.get(), Width, Height, Raster.get(), Kind,
                                 Remultiply, Why)) {
    if (Source.Error.empty()) Source.Error = Why;
    Refuse(TCodecFailure::cfBadHeader, Source.Error, "image data not valid");
  }

  const uint8_t Back[3] = {GetBValue(Background), GetGValue(Background),
                           GetRValue(Background)};
  Page.Picture = Bitmap::ForOverwrite(int32_t(Width), int32_t(Height));
  const bool Transparent =
      std::any_of(Raster.get(), Raster.get() + Pixels,
                  [](uint32_t P) { return TIFFGetA(P) != 255; });
  if (Transparent)
    Page.Alpha = Bitmap::ForOverwrite(int32_t(Width), int32_t(Height),
                                      PixelFormat::pf32bit);
  for (uint32_t Y = 0; Y < Height; ++Y) {
    const uint32_t* Src = Raster.get() + size_t(Y) * Width;
    uint8_t* Dst = Page.Picture.ScanLine(int32_t(Y));
    uint8_t* Plane = Transparent ? Page.Alpha.ScanLine(int32_t(Y)) : nullptr;
    for (uint32_t X = 0; X < Width; ++X, Dst += 3) {
      const uint32_t P = Src[X];
      const uint32_t A = TIFFGetA(P);
      const uint32_t Colours[3] = {TIFFGetB(P), TIFFGetG(P), TIFFGetR(P)};
      for (int C = 0; C < 3; ++C) {
        const uint32_t Stored =
            Remultiply ? Premultiply(Colours[C], A) : Colours[C];
        Dst[C] = OverBack(Stored, A, Back[C]);
        if (Plane)
          Plane[C] = Kind == TRasterAlpha::Straight
                         ? uint8_t(Colours[C])
                         : Unpremultiply(Colours[C], A);
      }
      if (Plane) {
        Plane[3] = uint8_t(A);
        Plane += 4;
      }
    }
  }
  Page.PageCount =
      int32_t(std::min<tdir_t>(TIFFNumberOfDirectories(Tiff.get()),
                               std::numeric_limits<int32_t>::max()));
  return Page;
}

TTiffPage ReadTiff(std::span<const uint8_t> Data, TColor Background) {
  try {
    TTiffPage Page = DecodeTiff(Data, 0);
    if (Page.LayoutDecoded) return Page;
  } catch (const ECodecFailure& Failure) {
    if (Failure.Reason() != TCodecFailure::cfUnsupported) throw;
  }
  return DecodeTiffWithLibtiff(Data, Background);
}

}  // namespace kerfa
