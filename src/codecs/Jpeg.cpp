#include "Jpeg.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "JpegDestination.h"
#include "JpegErrors.h"
#include "JpegStore.h"
#include "common/ByteStream.h"
#include "common/PixelBudget.h"
#include "common/ReadProgress.h"

namespace kerfa {
namespace {

using TErrorManager = TJpegErrorManager;

void FormatJpegMessage(j_common_ptr, char* Buffer) { Buffer[0] = '\0'; }
void ResetErrorManager(j_common_ptr Info) {
  Info->err->num_warnings = 0;
  Info->err->msg_code = 0;
}

// Warnings are passed over but one: the data ran out, and the library
// supplied an end of image in its place, so the rest of the picture is
// what the library fills in.
void NoteWarning(j_common_ptr Info, int Level) {
  if (Level >= 0 || Info->err->msg_code != JWRN_JPEG_EOF) return;
  auto* Err = reinterpret_cast<TErrorManager*>(Info->err);
  if (Err->DataEnded) return;
  Err->DataEnded = true;
  if (Info->is_decompressor)
    Err->EndRow = reinterpret_cast<j_decompress_ptr>(Info)->output_scanline;
}

void InitErrorManager(TErrorManager& Err) {
  InitJpegErrorManager(Err);
  Err.Pub.format_message = FormatJpegMessage;
  Err.Pub.reset_error_mgr = ResetErrorManager;
  Err.Pub.emit_message = NoteWarning;
}

// The library's message code as a failure reason; the code travels with it.
// Width and Height: the picture's size as far as it is known.
[[noreturn]] void RaiseJpegError(int Code, int64_t Width, int64_t Height) {
  switch (Code) {
    case JERR_INPUT_EMPTY:
    case JERR_INPUT_EOF:
      throw ECodecFailure(TCodecFailure::cfTruncated, Code);
    case JERR_IMAGE_TOO_BIG:
    case JERR_WIDTH_OVERFLOW:
      throw ECodecFailure::TooLarge(Width, Height, TSizeLimit::slFormat,
                                    JPEG_MAX_DIMENSION, Code);
    case JERR_NO_BACKING_STORE:
    case JERR_OUT_OF_MEMORY:
      throw ECodecFailure::TooLarge(Width, Height, TSizeLimit::slMemory,
                                    PictureMemoryLimit(), Code);
    case JERR_ARITH_NOTIMPL:
    case JERR_BAD_PRECISION:
    case JERR_CONVERSION_NOTIMPL:
    case JERR_EMPTY_IMAGE:
    case JERR_NOTIMPL:
    case JERR_NOT_COMPILED:
    case JERR_SOF_UNSUPPORTED:
      throw ECodecFailure(TCodecFailure::cfUnsupported, Code);
    default:
      throw ECodecFailure(TCodecFailure::cfBadHeader, Code);
  }
}

[[noreturn]] void RaiseJpegError(const jpeg_decompress_struct& Info,
                                 const TErrorManager& Err) {
  RaiseJpegError(Err.Pub.msg_code, Info.image_width, Info.image_height);
}

struct TEncodeContext {
  jpeg_compress_struct Info{};
  TErrorManager Err{};
  TJpegVectorDestination Destination;
  std::vector<uint8_t> Output;
  ~TEncodeContext() { jpeg_destroy_compress(&Info); }
};

int32_t DotsPerInch(int DensityUnit, UINT16 Density) {
  // Unit 2 is dots per centimetre; 2.54 cm to the inch, truncated.
  // NOTE: units other than 1 and 2 (0 is an aspect ratio) report the
  // density values as they are.
  if (DensityUnit == 2) return int32_t(Density) * 254 / 100;
  return Density;
}

// NOTE: four-component files are taken to hold inverted CMYK as Adobe's
// applications write it (the library turns YCCK into that CMYK); the
// conversion is the one libjpeg-turbo's own djpeg uses: red = C x K / 255.
void CmykRowToBgr(const JSAMPLE* Cmyk, uint8_t* Bgr, JDIMENSION Width) {
  auto Mix = [](unsigned V, unsigned K) {
    return uint8_t((2 * V * K + 255) / 510);
  };
  for (JDIMENSION X = 0; X < Width; ++X, Cmyk += 4, Bgr += 3) {
    Bgr[0] = Mix(Cmyk[2], Cmyk[3]);
    Bgr[1] = Mix(Cmyk[1], Cmyk[3]);
    Bgr[2] = Mix(Cmyk[0], Cmyk[3]);
  }
}

// What follows the header of a file with one scan: true when the first
// marker after the entropy-coded data, restart markers, stuffed zeros and
// fill bytes aside, is the end of the image, or when the data ends first.
// Any other marker is read when decoding finishes and may be an error there.
// Release hears of each few MiB looked through, from the data's Start
// (which it is given as offsets from).
constexpr size_t kReleaseStep = size_t(4) << 20;
bool ScanEndsCleanly(const uint8_t* Data, size_t Size, const uint8_t* Start,
                     const TReleaseInput& Release) {
  const uint8_t* End = Data + Size;
  const uint8_t* P = Data;
  const uint8_t* Looked = Data;
  // The marker search goes through a piece at a time, each let go after.
  auto SearchEnd = [&] {
    if (!Release) return End;
    if (P - Looked >= ptrdiff_t(kReleaseStep)) {
      Release(size_t(Looked - Start), size_t(P - Start));
      Looked = P;
    }
    return P + std::min<ptrdiff_t>(End - P, ptrdiff_t(kReleaseStep));
  };
  while (P < End) {
    const uint8_t* Piece = SearchEnd();
    const uint8_t* Found = static_cast<const uint8_t*>(
        std::memchr(P, 0xFF, size_t(Piece - P)));
    if (!Found) {
      P = Piece;
      if (P == End) return true;
      continue;
    }
    P = Found;
    while (P < End && *P == 0xFF) ++P;
    if (P == End) return true;
    const uint8_t Marker = *P++;
    if (Marker == 0x00 || (Marker >= 0xD0 && Marker <= 0xD7)) continue;
    return Marker == 0xD9;
  }
  return true;
}

// A source manager that reads the file piece by piece, as far as the
// library asks; at the file's end it supplies an end-of-image marker, as
// the library's own sources do.
struct TFileSourceManager {
  jpeg_source_mgr Pub;
  FileReader* File;
  int64_t Position;
  JOCTET Buffer[16384];
};

TFileSourceManager& FileSourceOf(j_decompress_ptr Info) {
  return *reinterpret_cast<TFileSourceManager*>(Info->src);
}

void InitFileSource(j_decompress_ptr) {}

boolean FillFileBuffer(j_decompress_ptr Info) {
  static const JOCTET kEndOfImage[] = {0xFF, JPEG_EOI};
  TFileSourceManager& S = FileSourceOf(Info);
  const size_t Got = S.File->ReadAt(S.Position, S.Buffer, sizeof S.Buffer);
  S.Position += int64_t(Got);
  if (Got == 0) {
    S.Pub.next_input_byte = kEndOfImage;
    S.Pub.bytes_in_buffer = sizeof kEndOfImage;
  } else {
    S.Pub.next_input_byte = S.Buffer;
    S.Pub.bytes_in_buffer = Got;
  }
  return TRUE;
}

void SkipFileData(j_decompress_ptr Info, long Count) {
  TFileSourceManager& S = FileSourceOf(Info);
  if (Count <= 0) return;
  if (size_t(Count) <= S.Pub.bytes_in_buffer) {
    S.Pub.next_input_byte += Count;
    S.Pub.bytes_in_buffer -= size_t(Count);
    return;
  }
  S.Position += int64_t(size_t(Count) - S.Pub.bytes_in_buffer);
  S.Pub.bytes_in_buffer = 0;
}

void TermFileSource(j_decompress_ptr) {}

// What the header read needs, on the heap for the reason given at
// TJpegRowReader's constructor.
struct THeaderContext {
  jpeg_decompress_struct Info{};
  TErrorManager Err{};
  TFileSourceManager Source{};
  ~THeaderContext() { jpeg_destroy_decompress(&Info); }
};

}  // namespace

std::optional<TImageHeader> ReadJpegHeader(FileReader& File) {
  const auto Ctx = std::make_unique<THeaderContext>();
  InitErrorManager(Ctx->Err);
  Ctx->Info.err = &Ctx->Err.Pub;
  if (setjmp(Ctx->Err.Jump)) return std::nullopt;
  jpeg_create_decompress(&Ctx->Info);
  TFileSourceManager& S = Ctx->Source;
  S.File = &File;
  S.Position = 0;
  S.Pub.init_source = InitFileSource;
  S.Pub.fill_input_buffer = FillFileBuffer;
  S.Pub.skip_input_data = SkipFileData;
  S.Pub.resync_to_restart = jpeg_resync_to_restart;
  S.Pub.term_source = TermFileSource;
  Ctx->Info.src = &S.Pub;
  jpeg_read_header(&Ctx->Info, TRUE);
  if (Ctx->Info.image_width == 0 || Ctx->Info.image_height == 0)
    return std::nullopt;
  return TImageHeader{int32_t(Ctx->Info.image_width),
                      int32_t(Ctx->Info.image_height)};
}

struct TJpegRowReader::TContext {
  jpeg_decompress_struct Info{};
  TErrorManager Err{};
  bool FourComponents = false;
  bool OneScan = true;
  JSAMPROW CmykRow = nullptr;
  ~TContext() { jpeg_destroy_decompress(&Info); }
};

// The library's state is held on the heap: nothing the library changes
// before a jump is an automatic variable of the function that called setjmp.
// Each member that calls the library sets its own jump point.
TJpegRowReader::TJpegRowReader(std::span<const uint8_t> Data,
                               TPictureHeld Held, TReleaseInput Release)
    : FContext(std::make_unique<TContext>()),
      FData(Data),
      FRelease(std::move(Release)) {
  TContext& Ctx = *FContext;
  jpeg_decompress_struct* Info = &Ctx.Info;
  InitErrorManager(Ctx.Err);
  Info->err = &Ctx.Err.Pub;
  if (setjmp(Ctx.Err.Jump)) RaiseJpegError(Ctx.Info, Ctx.Err);

  jpeg_create_decompress(Info);
  // The library's memory source: at the end of the data it supplies an
  // end-of-image marker, so a truncated file decodes as far as its data
  // goes.
  jpeg_mem_src(Info, Data.data(), static_cast<unsigned long>(Data.size()));

  jpeg_read_header(Info, TRUE);
  FHorizontalResolution = DotsPerInch(Info->density_unit, Info->X_density);
  FVerticalResolution = DotsPerInch(Info->density_unit, Info->Y_density);

  // The library delivers blue, green, red directly, and widens greyscale to
  // three equal components; four-component files come out as CMYK.
  Ctx.FourComponents =
      Info->jpeg_color_space == JCS_CMYK || Info->jpeg_color_space == JCS_YCCK;
  Info->out_color_space = Ctx.FourComponents ? JCS_CMYK : JCS_EXT_BGR;
  CheckBitmapSize(Info->image_width, Info->image_height, PixelFormat::pf24bit);
  CheckPixelBudget(Info->image_width, Info->image_height, Held);

  // Read before starting: a file of several scans is read whole by the
  // start, and the source's own pointer is then past its data.
  const bool OneScan = !jpeg_has_multiple_scans(Info);
  Ctx.OneScan = OneScan;
  // Such a file is read whole into the coefficient store when starting.
  if (!OneScan) {
    if (TooShortForItsBlocks(*Info, Data.size()))
      throw ECodecFailure(TCodecFailure::cfTruncated, JERR_INPUT_EOF);
    BoundCoefficientStore(*Info);
  }
  FSettled = !OneScan ||
             (!Info->arith_code &&
              ScanEndsCleanly(Info->src->next_input_byte,
                              Info->src->bytes_in_buffer, Data.data(),
                              FRelease));
  jpeg_start_decompress(Info);
  ReleaseUsed();
  if (Ctx.FourComponents)
    Ctx.CmykRow = static_cast<JSAMPROW>(
        (*Info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(Info),
                                  JPOOL_IMAGE, size_t(Info->output_width) * 4));
}

TJpegRowReader::~TJpegRowReader() = default;

int32_t TJpegRowReader::Width() const {
  return int32_t(FContext->Info.output_width);
}

int32_t TJpegRowReader::Height() const {
  return int32_t(FContext->Info.output_height);
}

void TJpegRowReader::ReadRows(uint8_t* const* Rows, int32_t Count) {
  TContext& Ctx = *FContext;
  jpeg_decompress_struct* Info = &Ctx.Info;
  if (setjmp(Ctx.Err.Jump)) RaiseJpegError(Ctx.Info, Ctx.Err);
  for (int32_t I = 0; I < Count; ++I) {
    JSAMPROW Target = Ctx.FourComponents ? Ctx.CmykRow : Rows[I];
    jpeg_read_scanlines(Info, &Target, 1);
    if (Ctx.FourComponents)
      CmykRowToBgr(Ctx.CmykRow, Rows[I], Info->output_width);
  }
  if (Info->output_scanline == Info->output_height)
    jpeg_finish_decompress(Info);
  ReleaseUsed();
}

std::optional<int32_t> TJpegRowReader::MissingFromRow() const {
  const TContext& Ctx = *FContext;
  if (!Ctx.Err.DataEnded) return std::nullopt;
  // The scans of a file of several were all read before the first row: each
  // row has what the scans read gave it.
  if (!Ctx.OneScan) return Height();
  return int32_t(Ctx.Err.EndRow);
}

int32_t TJpegRowReader::RowsPerUnitRow() const {
  return FContext->Info.max_v_samp_factor * DCTSIZE;
}

void TJpegRowReader::ReleaseUsed() {
  if (!FRelease || FReleased == FData.size()) return;
  const size_t Used = BytesUsed();
  if (Used < FReleased + kReleaseStep && Used < FData.size()) return;
  FRelease(FReleased, Used);
  FReleased = Used;
}

size_t TJpegRowReader::BytesUsed() const {
  const jpeg_source_mgr* Source = FContext->Info.src;
  // Past the data's end the source hands out an end-of-image marker of its
  // own: all of the data was read.
  if (!Source || Source->next_input_byte < FData.data() ||
      Source->next_input_byte > FData.data() + FData.size())
    return FData.size();
  return size_t(Source->next_input_byte - FData.data());
}

TJpegImage DecodeJpeg(std::span<const uint8_t> Data,
                      const TReleaseInput& Release) {
  TJpegRowReader Reader(Data, TPictureHeld::phWhole, Release);
  TJpegImage Result;
  Result.HorizontalResolution = Reader.HorizontalResolution();
  Result.VerticalResolution = Reader.VerticalResolution();
  Result.Picture = Bitmap::ForOverwrite(Reader.Width(), Reader.Height());
  // Once the data of a file of one scan has run out, the library makes
  // every unit from coefficients of nothing. Rows come out up to a unit row
  // behind the data, and smooth upsampling mixes a unit row with the next:
  // three unit rows past the row the data ran out at, each row is the same,
  // and is copied rather than made again.
  const int32_t Height = Reader.Height();
  for (int32_t Y = 0; Y < Height; ++Y) {
    uint8_t* Row = Result.Picture.ScanLine(Y);
    Reader.ReadRows(&Row, 1);
    ReportRowsRead(Y + 1, Height);
    const std::optional<int32_t> Missing = Reader.MissingFromRow();
    if (Missing && *Missing < Height &&
        Y >= *Missing + 3 * Reader.RowsPerUnitRow()) {
      for (int32_t Below = Y + 1; Below < Height; ++Below)
        std::memcpy(Result.Picture.ScanLine(Below), Row,
                    size_t(Result.Picture.RowBytes()));
      ReportRowsRead(Height, Height);
      break;
    }
  }
  Result.MissingFromRow = Reader.MissingFromRow();
  return Result;
}

std::vector<uint8_t> EncodeJpeg(const Bitmap& Picture,
                                int32_t HorizontalResolution,
                                int32_t VerticalResolution, int32_t Quality) {
  auto Ctx = std::make_unique<TEncodeContext>();
  jpeg_compress_struct* Info = &Ctx->Info;
  InitErrorManager(Ctx->Err);
  Info->err = &Ctx->Err.Pub;
  if (setjmp(Ctx->Err.Jump))
    RaiseJpegError(Ctx->Err.Pub.msg_code, Picture.Width(), Picture.Height());

  jpeg_create_compress(Info);
  JpegToVector(*Info, Ctx->Destination, Ctx->Output);

  Info->image_width = JDIMENSION(Picture.Width());
  Info->image_height = JDIMENSION(Picture.Height());
  Info->input_components = 3;
  Info->in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(Info);
  Info->density_unit = 1;
  Info->X_density = UINT16(HorizontalResolution);
  Info->Y_density = UINT16(VerticalResolution);
  jpeg_set_quality(Info, Quality, TRUE);

  jpeg_start_compress(Info, TRUE);
  while (Info->next_scanline < Info->image_height) {
    // The library only reads the rows it is given.
    JSAMPROW Row =
        const_cast<uint8_t*>(Picture.ScanLine(int32_t(Info->next_scanline)));
    jpeg_write_scanlines(Info, &Row, 1);
  }
  jpeg_finish_compress(Info);
  return std::move(Ctx->Output);
}

}  // namespace kerfa
