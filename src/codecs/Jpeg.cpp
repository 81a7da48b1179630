#include "Jpeg.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <string>

#include "common/Exceptions.h"
#include "common/PixelBudget.h"

namespace kerfa {
namespace {

constexpr size_t kBufferSize = 4096;

// The library reports a fatal error by calling error_exit, which must not
// return. We jump back to the codec's entry point, which is written so that
// no object with a destructor lives between setjmp and the library's frames,
// and raise the error there.
struct TErrorManager {
  jpeg_error_mgr Pub;
  std::jmp_buf Jump;
};

void ErrorExit(j_common_ptr Info) {
  std::longjmp(reinterpret_cast<TErrorManager*>(Info->err)->Jump, 1);
}
void EmitMessage(j_common_ptr, int) {}
void OutputMessage(j_common_ptr) {}
void FormatJpegMessage(j_common_ptr, char* Buffer) { Buffer[0] = '\0'; }
void ResetErrorManager(j_common_ptr Info) {
  Info->err->num_warnings = 0;
  Info->err->msg_code = 0;
}

void InitErrorManager(TErrorManager& Err) {
  jpeg_std_error(&Err.Pub);
  Err.Pub.error_exit = ErrorExit;
  Err.Pub.emit_message = EmitMessage;
  Err.Pub.output_message = OutputMessage;
  Err.Pub.format_message = FormatJpegMessage;
  Err.Pub.reset_error_mgr = ResetErrorManager;
}

[[noreturn]] void RaiseJpegError(int Code) {
  throw EInvalidGraphic("unrecognized JPeg - JPEG error #" +
                        std::to_string(Code));
}

// Source manager: hands the library the stream's bytes in pieces of at most
// kBufferSize. At the end of data it supplies an end-of-image marker, so a
// truncated file decodes as far as its data goes.
struct TSourceManager {
  jpeg_source_mgr Pub;
  ByteReader* Stream;
  bool StartOfFile;
};

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void InitSource(j_decompress_ptr Info) {
  reinterpret_cast<TSourceManager*>(Info->src)->StartOfFile = true;
}

boolean FillInputBuffer(j_decompress_ptr Info) {
  auto* Src = reinterpret_cast<TSourceManager*>(Info->src);
  const size_t Count = std::min(kBufferSize, Src->Stream->Remaining());
  if (Count == 0) {
    if (Src->StartOfFile) ERREXIT(Info, JERR_INPUT_EMPTY);
    WARNMS(Info, JWRN_JPEG_EOF);
    Src->Pub.next_input_byte = kEndOfImage;
    Src->Pub.bytes_in_buffer = sizeof kEndOfImage;
  } else {
    Src->Pub.next_input_byte = Src->Stream->Take(Count).data();
    Src->Pub.bytes_in_buffer = Count;
  }
  Src->StartOfFile = false;
  return TRUE;
}

void SkipInputData(j_decompress_ptr Info, long Count) {
  auto* Src = &Info->src[0];
  if (Count <= 0) return;
  while (Count > long(Src->bytes_in_buffer)) {
    Count -= long(Src->bytes_in_buffer);
    FillInputBuffer(Info);
  }
  Src->next_input_byte += Count;
  Src->bytes_in_buffer -= size_t(Count);
}

void TermSource(j_decompress_ptr) {}

// Destination manager: collects the output in a kBufferSize buffer and
// appends it to the stream whenever it fills and when compression ends.
struct TDestinationManager {
  jpeg_destination_mgr Pub;
  ByteWriter* Stream;
  JOCTET Buffer[kBufferSize];
};

void InitDestination(j_compress_ptr Info) {
  auto* Dest = reinterpret_cast<TDestinationManager*>(Info->dest);
  Dest->Pub.next_output_byte = Dest->Buffer;
  Dest->Pub.free_in_buffer = kBufferSize;
}

boolean EmptyOutputBuffer(j_compress_ptr Info) {
  auto* Dest = reinterpret_cast<TDestinationManager*>(Info->dest);
  Dest->Stream->Bytes(Dest->Buffer);
  InitDestination(Info);
  return TRUE;
}

void TermDestination(j_compress_ptr Info) {
  auto* Dest = reinterpret_cast<TDestinationManager*>(Info->dest);
  Dest->Stream->Bytes(
      std::span(Dest->Buffer, kBufferSize - Dest->Pub.free_in_buffer));
}

// Heap-held library state: nothing the library changes before a jump is an
// automatic variable of the function that called setjmp.
struct TDecodeContext {
  jpeg_decompress_struct Info{};
  TErrorManager Err{};
  TSourceManager Src{};
  ~TDecodeContext() { jpeg_destroy_decompress(&Info); }
};

struct TEncodeContext {
  jpeg_compress_struct Info{};
  TErrorManager Err{};
  TDestinationManager Dest{};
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

}  // namespace

TJpegImage DecodeJpeg(ByteReader& Stream) {
  TJpegImage Result;
  auto Ctx = std::make_unique<TDecodeContext>();
  jpeg_decompress_struct* Info = &Ctx->Info;
  InitErrorManager(Ctx->Err);
  Info->err = &Ctx->Err.Pub;
  if (setjmp(Ctx->Err.Jump)) RaiseJpegError(Ctx->Err.Pub.msg_code);

  jpeg_create_decompress(Info);
  Ctx->Src.Stream = &Stream;
  Ctx->Src.Pub.init_source = InitSource;
  Ctx->Src.Pub.fill_input_buffer = FillInputBuffer;
  Ctx->Src.Pub.skip_input_data = SkipInputData;
  Ctx->Src.Pub.resync_to_restart = jpeg_resync_to_restart;
  Ctx->Src.Pub.term_source = TermSource;
  Info->src = &Ctx->Src.Pub;

  jpeg_read_header(Info, TRUE);
  Result.HorizontalResolution =
      DotsPerInch(Info->density_unit, Info->X_density);
  Result.VerticalResolution = DotsPerInch(Info->density_unit, Info->Y_density);

  // The library delivers blue, green, red directly, and widens greyscale to
  // three equal components; four-component files come out as CMYK.
  const bool FourComponents =
      Info->jpeg_color_space == JCS_CMYK || Info->jpeg_color_space == JCS_YCCK;
  Info->out_color_space = FourComponents ? JCS_CMYK : JCS_EXT_BGR;
  if (Bitmap::TooLarge(Info->image_width, Info->image_height,
                       PixelFormat::pf24bit))
    throw EInvalidGraphic("Bitmap image is too large");
  CheckPixelBudget("JPEG", Info->image_width, Info->image_height);

  jpeg_start_decompress(Info);
  Result.Picture.SetSize(int32_t(Info->output_width),
                         int32_t(Info->output_height));
  JSAMPROW CmykRow = nullptr;
  if (FourComponents)
    CmykRow = static_cast<JSAMPROW>(
        (*Info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(Info),
                                  JPOOL_IMAGE, size_t(Info->output_width) * 4));
  while (Info->output_scanline < Info->output_height) {
    uint8_t* Row = Result.Picture.ScanLine(int32_t(Info->output_scanline));
    JSAMPROW Target = FourComponents ? CmykRow : Row;
    jpeg_read_scanlines(Info, &Target, 1);
    if (FourComponents) CmykRowToBgr(CmykRow, Row, Info->output_width);
  }
  jpeg_finish_decompress(Info);
  return Result;
}

void EncodeJpeg(ByteWriter& Stream, const Bitmap& Picture,
                int32_t HorizontalResolution, int32_t VerticalResolution,
                int32_t Quality) {
  auto Ctx = std::make_unique<TEncodeContext>();
  jpeg_compress_struct* Info = &Ctx->Info;
  InitErrorManager(Ctx->Err);
  Info->err = &Ctx->Err.Pub;
  if (setjmp(Ctx->Err.Jump)) RaiseJpegError(Ctx->Err.Pub.msg_code);

  jpeg_create_compress(Info);
  Ctx->Dest.Stream = &Stream;
  Ctx->Dest.Pub.init_destination = InitDestination;
  Ctx->Dest.Pub.empty_output_buffer = EmptyOutputBuffer;
  Ctx->Dest.Pub.term_destination = TermDestination;
  Info->dest = &Ctx->Dest.Pub;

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
}

}  // namespace kerfa
