#include "Metafile.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <memory>
#include <utility>
#include <vector>

#include "codecs/EmfSvg.h"
#include "codecs/WmfSvg.h"
#include "common/ByteStream.h"
#include "common/Exceptions.h"
#include "common/Host.h"
#include "common/PixelBudget.h"

extern "C" {
#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>
}

// libemf2svg ends its reading of every text record in glyph numbers
// (ExtTextOut with ETO_GLYPH_INDEX) with FcFini(), which tears fontconfig
// down for the whole process: the font database the window draws its own
// text with, and a picture drawn on another thread, lose their fonts under
// their feet, and fontconfig aborts the process on an assertion when
// anything still holds its font caches. Fontconfig is set up once in this
// process and lives until it ends; this definition stands in for the
// library's for every caller in the process, libemf2svg included (the
// programs export it: see the codecs' build file).
extern "C" __attribute__((visibility("default"))) void FcFini(void) {}

namespace kerfa {
namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr uint32_t kEmrHeader = 1;
constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr uint16_t kWmfSetMapMode = 0x0103, kWmfSetWindowExt = 0x020C;
constexpr uint16_t kMmIsotropic = 7, kMmAnisotropic = 8;
// libwmf maps the window of a metafile in the isotropic or anisotropic
// mode onto a square of this many device units each way.
constexpr float kWmfWindowUnits = 1024.0f;
constexpr size_t kPlaceableSize = 22;
constexpr size_t kEmfHeaderSize = 88;
constexpr int32_t kScreenDpi = 96;
constexpr int32_t kHundredthMmPerInch = 2540;

enum class TMetafileKind { mkWmf, mkEmf };

const char* KindName(TMetafileKind Kind) {
  return Kind == TMetafileKind::mkWmf ? "WMF" : "EMF";
}

[[noreturn]] void Unavailable(TMetafileKind Kind, const std::string& Reason) {
  throw ERendererUnavailable(std::string(KindName(Kind)) +
                             " renderer unavailable: " + Reason);
}

// The metafile libraries, loaded the first time a metafile of theirs is
// drawn: with what they bring (X11, fontconfig, freetype and a dozen more)
// they are half the libraries the programs link, which every start would
// otherwise map and bind, metafile or not.
template <class F>
F Bind(void* Library, const char* Name, std::string& Error) {
  void* Found = Library ? dlsym(Library, Name) : nullptr;
  if (!Found && Library && Error.empty()) Error = dlerror();
  return reinterpret_cast<F>(Found);
}

struct TWmfLibrary {
  decltype(&wmf_api_create) ApiCreate = nullptr;
  decltype(&wmf_api_destroy) ApiDestroy = nullptr;
  decltype(&wmf_mem_open) MemOpen = nullptr;
  decltype(&wmf_scan) Scan = nullptr;
  decltype(&wmf_size) Size = nullptr;
  decltype(&wmf_stream_create) StreamCreate = nullptr;
  decltype(&wmf_stream_destroy) StreamDestroy = nullptr;
  decltype(&wmf_play) Play = nullptr;
  decltype(&wmf_svg_function) SvgFunction = nullptr;
  std::string Error;  // why it cannot be used, or empty
};

// Debian's libwmf-0.2-7 (the functions of libwmflite come with it).
const TWmfLibrary& WmfLibrary() {
  static const TWmfLibrary Loaded = [] {
    TWmfLibrary L;
    void* Library = dlopen("libwmf-0.2.so.7", RTLD_NOW | RTLD_LOCAL);
    if (!Library) L.Error = dlerror();
    L.ApiCreate = Bind<decltype(L.ApiCreate)>(Library, "wmf_api_create", L.Error);
    L.ApiDestroy =
        Bind<decltype(L.ApiDestroy)>(Library, "wmf_api_destroy", L.Error);
    L.MemOpen = Bind<decltype(L.MemOpen)>(Library, "wmf_mem_open", L.Error);
    L.Scan = Bind<decltype(L.Scan)>(Library, "wmf_scan", L.Error);
    L.Size = Bind<decltype(L.Size)>(Library, "wmf_size", L.Error);
    L.StreamCreate =
        Bind<decltype(L.StreamCreate)>(Library, "wmf_stream_create", L.Error);
    L.StreamDestroy =
        Bind<decltype(L.StreamDestroy)>(Library, "wmf_stream_destroy", L.Error);
    L.Play = Bind<decltype(L.Play)>(Library, "wmf_play", L.Error);
    L.SvgFunction =
        Bind<decltype(L.SvgFunction)>(Library, "wmf_svg_function", L.Error);
    return L;
  }();
  return Loaded;
}

// Debian's libemf2svg1. It finds FcFini in this program (above).
decltype(&emf2svg) Emf2Svg(std::string& Error) {
  struct TLoaded {
    decltype(&emf2svg) Convert = nullptr;
    std::string Error;
  };
  static const TLoaded Loaded = [] {
    TLoaded L;
    void* Library = dlopen("libemf2svg.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!Library) L.Error = dlerror();
    L.Convert = Bind<decltype(&emf2svg)>(Library, "emf2svg", L.Error);
    return L;
  }();
  Error = Loaded.Error;
  return Loaded.Convert;
}

// A * B / C rounded to the nearest integer, halves away from zero, as the
// platform's MulDiv.
int64_t MulDiv(int64_t A, int64_t B, int64_t C) {
  return std::llround(double(A) * double(B) / double(C));
}

// Every failure of a file: its header or records break the format, or the
// renderer cannot draw it.
[[noreturn]] void Fail() { throw ECodecFailure(TCodecFailure::cfBadHeader); }

struct THeader {
  TMetafileKind Kind;
  TMetafileSize Size;
  uint16_t Inch = 0;  // WMF logical units to the inch
};

// How a WMF maps its logical units onto the picture, read from its
// records.
enum class TWmfMapping {
  wmFixed,       // a fixed mapping mode, or no window of its own
  wmOwnWindow,   // the isotropic or anisotropic mode, set by a record
  wmWindowOnly,  // a window of its own and no mapping mode set
};

TWmfMapping MappingOf(std::span<const uint8_t> Data) {
  ByteReader Reader(Data);
  Reader.Seek(kPlaceableSize + 2);
  const size_t HeaderWords = Reader.U16LE();
  size_t At = kPlaceableSize + HeaderWords * 2;
  bool SetsMode = false, OwnMode = false, HasWindow = false;
  while (At + 8 <= Data.size()) {
    Reader.Seek(At);
    const uint32_t Words = Reader.U32LE();
    const uint16_t Function = Reader.U16LE();
    if (Function == kWmfSetMapMode && Words >= 4) {
      const uint16_t Mode = Reader.U16LE();
      SetsMode = true;
      OwnMode = OwnMode || Mode == kMmIsotropic || Mode == kMmAnisotropic;
    }
    if (Function == kWmfSetWindowExt && Words >= 5) HasWindow = true;
    if (Words < 3) break;  // the end-of-file record, or damage
    At += size_t(Words) * 2;
  }
  if (OwnMode) return TWmfMapping::wmOwnWindow;
  return !SetsMode && HasWindow ? TWmfMapping::wmWindowOnly
                                : TWmfMapping::wmFixed;
}

// The WMF as libwmf is to play it. A placeable metafile is played in the
// anisotropic mapping mode unless it sets a mode itself, so that a window
// it sets is mapped onto its frame; libwmf starts in the fixed mode of
// device pixels, so the mode is set by a record put before the others.
std::vector<uint8_t> WmfToPlay(std::span<const uint8_t> Data,
                               TWmfMapping Mapping) {
  if (Mapping != TWmfMapping::wmWindowOnly)
    return std::vector<uint8_t>(Data.begin(), Data.end());
  ByteReader Reader(Data);
  Reader.Seek(kPlaceableSize + 2);
  const size_t RecordsAt = kPlaceableSize + size_t(Reader.U16LE()) * 2;
  Reader.Skip(2);  // version
  const uint32_t TotalWords = Reader.U32LE();
  ByteWriter SetMapMode;
  SetMapMode.U32LE(4);
  SetMapMode.U16LE(kWmfSetMapMode);
  SetMapMode.U16LE(kMmAnisotropic);
  std::vector<uint8_t> Copy(Data.begin(), Data.end());
  Copy.insert(Copy.begin() + std::ptrdiff_t(RecordsAt),
              SetMapMode.Data().begin(), SetMapMode.Data().end());
  // The standard header counts the file's 16-bit words.
  const uint32_t Words = TotalWords + 4;
  for (int I = 0; I < 4; ++I)
    Copy[kPlaceableSize + 6 + I] = uint8_t(Words >> (8 * I));
  return Copy;
}

// NOTE: a WMF without the placeable (Aldus) header carries no physical size
// and is refused, as the platform's metafile loader does.
THeader ReadHeader(std::span<const uint8_t> Data) {
  ByteReader Reader(Data);
  const uint32_t First = Reader.U32LE();
  int64_t WidthMm, HeightMm;
  THeader Header;
  if (First == kPlaceableKey) {
    Reader.Skip(2);
    const int16_t Left = int16_t(Reader.U16LE());
    const int16_t Top = int16_t(Reader.U16LE());
    const int16_t Right = int16_t(Reader.U16LE());
    const int16_t Bottom = int16_t(Reader.U16LE());
    const uint16_t Inch = Reader.U16LE();
    if (Inch == 0) Fail();
    Header.Kind = TMetafileKind::mkWmf;
    Header.Inch = Inch;
    // libwmf allocates a buffer for the largest record the standard header
    // announces; no record can be larger than the records that follow.
    constexpr size_t kLargestRecordAt = 12;
    Reader.Seek(kPlaceableSize + kLargestRecordAt);
    const uint32_t LargestRecordWords = Reader.U32LE();
    if (uint64_t(LargestRecordWords) * 2 > Data.size() - kPlaceableSize) Fail();
    WidthMm = MulDiv(Right - Left, kHundredthMmPerInch, Inch);
    HeightMm = MulDiv(Bottom - Top, kHundredthMmPerInch, Inch);
  } else if (First == kEmrHeader) {
    // The frame rectangle, in hundredths of a millimetre, follows the
    // record size and the bounds rectangle.
    Reader.Seek(24);
    const int32_t Left = int32_t(Reader.U32LE());
    const int32_t Top = int32_t(Reader.U32LE());
    const int32_t Right = int32_t(Reader.U32LE());
    const int32_t Bottom = int32_t(Reader.U32LE());
    if (Reader.U32LE() != kEmfSignature) Fail();
    // The description, UTF-16 text inside the header record. libemf2svg
    // reads it where the header says, and reads an empty one up to a zero
    // character; both must stay inside the record and the file.
    Reader.Seek(4);
    const uint32_t RecordSize = Reader.U32LE();
    Reader.Seek(60);
    const uint64_t DescriptionLength = Reader.U32LE();
    const uint64_t DescriptionAt = Reader.U32LE();
    if (RecordSize > Data.size() ||
        ((DescriptionAt != 0 || DescriptionLength != 0) &&
         (DescriptionAt < kEmfHeaderSize ||
          DescriptionAt + 2 * DescriptionLength > RecordSize)))
      Fail();
    Header.Kind = TMetafileKind::mkEmf;
    WidthMm = int64_t(Right) - Left;
    HeightMm = int64_t(Bottom) - Top;
  } else {
    Fail();
  }
  const int64_t Width = MulDiv(WidthMm, kScreenDpi, kHundredthMmPerInch);
  const int64_t Height = MulDiv(HeightMm, kScreenDpi, kHundredthMmPerInch);
  CheckBitmapSize(Width, Height, PixelFormat::pf32bit);
  Header.Size = {int32_t(Width), int32_t(Height)};
  return Header;
}

const char* WmfErrorName(wmf_error_t Error) {
  switch (Error) {
    case wmf_E_InsMem:
      return "out of memory";
    case wmf_E_BadFile:
      return "a file it needs is missing or unreadable";
    case wmf_E_BadFormat:
      return "a file it needs is damaged";
    case wmf_E_DeviceError:
      return "device error";
    default:
      return "error";
  }
}

struct TWmfApiDeleter {
  void operator()(wmfAPI* Api) const { WmfLibrary().ApiDestroy(Api); }
};

std::string WmfToSvg(std::span<const uint8_t> Data, uint16_t Inch,
                     TMetafileSize Size) {
  const TWmfLibrary& Wmf = WmfLibrary();
  if (!Wmf.Error.empty())
    Unavailable(TMetafileKind::mkWmf, "libwmf cannot be loaded (" + Wmf.Error +
                                          ")");
  wmfAPI_Options Options{};
  Options.function = Wmf.SvgFunction;
  wmfAPI* Raw = nullptr;
  const unsigned long Flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL |
                              WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
  if (const wmf_error_t Error = Wmf.ApiCreate(&Raw, Flags, &Options);
      Error != wmf_E_None) {
    if (Raw) Wmf.ApiDestroy(Raw);
    Unavailable(TMetafileKind::mkWmf, std::string("libwmf cannot start (") +
                                          WmfErrorName(Error) +
                                          "; its fonts may not be installed)");
  }
  std::unique_ptr<wmfAPI, TWmfApiDeleter> Api(Raw);
  const TWmfMapping Mapping = MappingOf(Data);
  // libwmf reads from a mutable buffer it never writes to.
  std::vector<uint8_t> Copy = WmfToPlay(Data, Mapping);
  // libwmf plays a file only once it has scanned it.
  wmfD_Rect Scanned;
  float Width, Height;
  if (Wmf.MemOpen(Raw, Copy.data(), long(Copy.size())) != wmf_E_None ||
      Wmf.Scan(Raw, 0, &Scanned) != wmf_E_None ||
      Wmf.Size(Raw, &Width, &Height) != wmf_E_None)
    Fail();
  // The picture is the placeable frame. A metafile in a fixed mapping mode
  // draws in libwmf's device units, points, 72 to the inch, and its frame
  // is that many points. One that maps its own window has the window fill
  // the frame, as the window fills the viewport it is played into; libwmf
  // puts the window on a square of device units of its own, whichever way
  // the window's extents point (a negative one mirrors the drawing).
  const float PointsPerUnit = 72.0f / float(Inch);
  wmfD_Rect Bounds =
      Mapping == TWmfMapping::wmFixed
          ? wmfD_Rect{{0, 0}, {Width * PointsPerUnit, Height * PointsPerUnit}}
          : wmfD_Rect{{0, 0}, {kWmfWindowUnits, kWmfWindowUnits}};
  wmf_svg_t* Svg = WMF_SVG_GetData(Raw);
  Svg->out = Wmf.StreamCreate(Raw, nullptr);
  if (!Svg->out) Fail();
  Svg->bbox = Bounds;
  Svg->width = unsigned(Size.Width);
  Svg->height = unsigned(Size.Height);
  Svg->flags |= WMF_SVG_INLINE_IMAGES;
  const wmf_error_t Played = Wmf.Play(Raw, 0, &Bounds);
  char* Text = nullptr;
  unsigned long Length = 0;
  Wmf.StreamDestroy(Raw, Svg->out, &Text, &Length);
  std::string Repaired =
      RepairWmfSvg(Text ? std::string_view(Text, Length) : std::string_view());
  // The text was allocated through the API, which frees it.
  if (Played != wmf_E_None) Fail();
  return Repaired;
}

std::string EmfToSvg(std::span<const uint8_t> Data, TMetafileSize Size) {
  std::string Missing;
  const auto Convert = Emf2Svg(Missing);
  if (!Convert)
    Unavailable(TMetafileKind::mkEmf,
                "libemf2svg cannot be loaded (" + Missing + ")");
  generatorOptions Options{};
  Options.svgDelimiter = true;
  Options.emfplus = true;
  Options.imgWidth = Size.Width;
  Options.imgHeight = Size.Height;
  // The zeros after the data end any text the library reads up to a zero
  // character.
  std::vector<char> Copy(Data.begin(), Data.end());
  Copy.resize(Data.size() + 4, 0);
  char* Text = nullptr;
  size_t Length = 0;
  const int Ok = Convert(Copy.data(), Data.size(), &Text, &Length, &Options);
  std::string Result(Text ? Text : "", Text ? Length : 0);
  std::free(Text);
  if (!Ok) Fail();
  return FitEmfText(Result, Data);
}

}  // namespace

ISvgRenderer* SvgRenderer() { return Host().SvgRenderer; }

TMetafileSize MetafileSize(std::span<const uint8_t> Data) {
  return ReadHeader(Data).Size;
}

Bitmap DecodeMetafile(std::span<const uint8_t> Data) {
  const THeader Header = ReadHeader(Data);
  CheckPixelBudget(Header.Size.Width, Header.Size.Height);
  ISvgRenderer* Renderer = SvgRenderer();
  if (!Renderer) Unavailable(Header.Kind, "no SVG renderer is installed");
  const std::string Svg = Header.Kind == TMetafileKind::mkWmf
                              ? WmfToSvg(Data, Header.Inch, Header.Size)
                              : EmfToSvg(Data, Header.Size);
  // The picture is drawn at its full size; the bitmap it lands in is one
  // pixel smaller in each direction and keeps only what falls inside.
  Bitmap Result(std::max(Header.Size.Width - 1, 0),
                std::max(Header.Size.Height - 1, 0), PixelFormat::pf24bit);
  bool Drawn;
  try {
    Drawn =
        Renderer->Render(Svg, Header.Size.Width, Header.Size.Height, Result);
  } catch (const ERendererUnavailable& E) {
    Unavailable(Header.Kind, E.what());
  }
  if (!Drawn) Fail();
  return Result;
}

}  // namespace kerfa
