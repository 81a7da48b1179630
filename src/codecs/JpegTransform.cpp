#include "JpegTransform.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "JpegCodeCopy.h"
#include "JpegDestination.h"
#include "JpegErrors.h"
#include "JpegStore.h"
// After jpeglib.h, which JpegErrors.h brings.
#include <jerror.h>
#include "common/CodecFailure.h"
#include "common/OrderedWork.h"

namespace kerfa {
namespace {

using TErrorManager = TJpegErrorManager;

// The one warning that matters here: the data ran out, and the library
// read the blocks it lacked as empty.
void NoteDataEnd(j_common_ptr Info, int Level) {
  if (Level < 0 && Info->err->msg_code == JWRN_JPEG_EOF)
    reinterpret_cast<TErrorManager*>(Info->err)->DataEnded = true;
}

void InitErrorManager(TErrorManager& Err) {
  InitJpegErrorManager(Err);
  Err.Pub.emit_message = NoteDataEnd;
}

std::string LibraryWords(j_common_ptr Info) {
  char Buffer[JMSG_LENGTH_MAX] = {};
  Info->err->format_message(Info, Buffer);
  return Buffer;
}

// The source, read once; on the heap, so that nothing the library changes
// before a jump is an automatic variable of the function that set it.
struct TSource {
  jpeg_decompress_struct Info{};
  TErrorManager Err{};
  bool Created = false;
  ~TSource() {
    if (Created) jpeg_destroy_decompress(&Info);
  }
};

struct TTarget {
  jpeg_compress_struct Info{};
  TErrorManager Err{};
  TJpegVectorDestination Destination;
  std::vector<uint8_t> Output;
  bool Created = false;
  ~TTarget() {
    if (Created) jpeg_destroy_compress(&Info);
  }
  std::span<const uint8_t> Bytes() const { return Output; }
};

// The coding unit: one block of a single-component picture, else the
// largest sampling factors' blocks.
TJpegBlockGrid GridOf(const jpeg_decompress_struct& Info) {
  const bool Single = Info.num_components == 1;
  return TJpegBlockGrid{
      int32_t(Info.image_width), int32_t(Info.image_height),
      Single ? DCTSIZE : Info.max_h_samp_factor * DCTSIZE,
      Single ? DCTSIZE : Info.max_v_samp_factor * DCTSIZE};
}

void OpenSource(TSource& S, std::span<const uint8_t> Data) {
  jpeg_create_decompress(&S.Info);
  S.Created = true;
  jpeg_mem_src(&S.Info, Data.data(), static_cast<unsigned long>(Data.size()));
}

int32_t RoundDown(int32_t Value, int32_t Unit) { return Value / Unit * Unit; }

JDIMENSION RoundUp(JDIMENSION Value, int Unit) {
  return (Value + JDIMENSION(Unit) - 1) / JDIMENSION(Unit) * JDIMENSION(Unit);
}

JDIMENSION DivideRoundingUp(long Value, long By) {
  return JDIMENSION((Value + By - 1) / By);
}

// Markers the target writes of itself when the source had them.
bool WrittenByTheLibrary(const jpeg_compress_struct& Target,
                         const jpeg_saved_marker_ptr Marker) {
  const auto Starts = [&](const char* Id, unsigned Length) {
    return Marker->data_length >= Length &&
           std::memcmp(Marker->data, Id, Length) == 0;
  };
  if (Target.write_JFIF_header && Marker->marker == JPEG_APP0 &&
      Starts("JFIF", 5))
    return true;
  return Target.write_Adobe_marker && Marker->marker == JPEG_APP0 + 14 &&
         Starts("Adobe", 5);
}

// Codes the blocks of Box out of the source's coefficients into T.
void CodeBox(TSource& S, jvirt_barray_ptr* Source, const TJpegBlockGrid& Grid,
             const TRect& Box, TTarget& T) {
  jpeg_decompress_struct& In = S.Info;
  jpeg_compress_struct& Out = T.Info;
  jpeg_create_compress(&Out);
  T.Created = true;
  JpegToVector(Out, T.Destination, T.Output);
  jpeg_copy_critical_parameters(&In, &Out);
  Out.image_width = JDIMENSION(Box.Width());
  Out.image_height = JDIMENSION(Box.Height());

  const int Components = In.num_components;
  jvirt_barray_ptr Target[MAX_COMPONENTS] = {};
  JDIMENSION Across[MAX_COMPONENTS] = {};
  JDIMENSION Down[MAX_COMPONENTS] = {};
  for (int C = 0; C < Components; ++C) {
    const jpeg_component_info& Comp = In.comp_info[C];
    const int H = Components == 1 ? 1 : Comp.h_samp_factor;
    const int V = Components == 1 ? 1 : Comp.v_samp_factor;
    const int MaxH = Components == 1 ? 1 : In.max_h_samp_factor;
    const int MaxV = Components == 1 ? 1 : In.max_v_samp_factor;
    Across[C] = RoundUp(
        DivideRoundingUp(long(Box.Width()) * H, long(MaxH) * DCTSIZE), H);
    Down[C] = RoundUp(
        DivideRoundingUp(long(Box.Height()) * V, long(MaxV) * DCTSIZE), V);
    Target[C] = Out.mem->request_virt_barray(
        reinterpret_cast<j_common_ptr>(&Out), JPOOL_IMAGE, FALSE, Across[C],
        Down[C], JDIMENSION(Comp.v_samp_factor));
  }
  jpeg_write_coefficients(&Out, Target);
  for (jpeg_saved_marker_ptr M = In.marker_list; M; M = M->next)
    if (!WrittenByTheLibrary(Out, M))
      jpeg_write_marker(&Out, M->marker, M->data, M->data_length);

  for (int C = 0; C < Components; ++C) {
    const jpeg_component_info& Comp = In.comp_info[C];
    const int V = Comp.v_samp_factor;
    const JDIMENSION Left = JDIMENSION(Box.Left / Grid.UnitWidth) *
                            JDIMENSION(Components == 1 ? 1 : Comp.h_samp_factor);
    const JDIMENSION Top = JDIMENSION(Box.Top / Grid.UnitHeight) *
                           JDIMENSION(Components == 1 ? 1 : V);
    for (JDIMENSION Row = 0; Row < Down[C]; Row += JDIMENSION(V)) {
      JBLOCKARRAY To = Out.mem->access_virt_barray(
          reinterpret_cast<j_common_ptr>(&Out), Target[C], Row, JDIMENSION(V),
          TRUE);
      JBLOCKARRAY From = In.mem->access_virt_barray(
          reinterpret_cast<j_common_ptr>(&In), Source[C], Top + Row,
          JDIMENSION(V), FALSE);
      for (int K = 0; K < V && Row + JDIMENSION(K) < Down[C]; ++K)
        std::memcpy(To[K], From[K] + Left, Across[C] * sizeof(JBLOCK));
    }
  }
  jpeg_finish_compress(&Out);
}

// The file of Box; each box's blocks live only while its file is made.
std::unique_ptr<TTarget> CropOne(TSource& S, jvirt_barray_ptr* Source,
                                 const TJpegBlockGrid& Grid, const TRect& Box) {
  auto T = std::make_unique<TTarget>();
  InitErrorManager(T->Err);
  T->Info.err = &T->Err.Pub;
  if (setjmp(T->Err.Jump))
    throw ECodecFailure(TCodecFailure::cfBadHeader,
                        LibraryWords(reinterpret_cast<j_common_ptr>(&T->Info)));
  CodeBox(S, Source, Grid, Box, *T);
  return T;
}

// The boxes' files coded by Threads threads, at most a few boxes ahead of
// the one being written; written on the calling thread in order. Once the
// source is read its blocks are only read: the library's arrays of them
// are wholly in memory and wholly defined, so reading them from several
// threads changes nothing in them. Each thread codes into a compressor of
// its own.
void CodeSideBySide(
    TSource& S, jvirt_barray_ptr* Source, const TJpegBlockGrid& Grid,
    std::span<const TRect> Boxes,
    const std::function<void(size_t Index, std::span<const uint8_t> File)>&
        Write,
    int Threads,
    const std::function<void(size_t Index, std::span<const uint8_t> File)>&
        Made) {
  TOrderedWork Work(Threads, size_t(Threads) * 2);
  for (size_t I = 0; I < Boxes.size(); ++I) {
    auto File = std::make_shared<std::unique_ptr<TTarget>>();
    Work.Add(
        [&, I, File] {
          *File = CropOne(S, Source, Grid, Boxes[I]);
          if (Made) {
            Made(I, (*File)->Bytes());
            File->reset();
          }
        },
        [&, I, File] {
          Write(I, Made ? std::span<const uint8_t>() : (*File)->Bytes());
          File->reset();
        });
  }
  Work.Drain();
}

}  // namespace

std::optional<TJpegBlockGrid> ReadJpegBlockGrid(std::span<const uint8_t> Data) {
  const auto S = std::make_unique<TSource>();
  InitErrorManager(S->Err);
  S->Info.err = &S->Err.Pub;
  if (setjmp(S->Err.Jump)) return std::nullopt;
  OpenSource(*S, Data);
  jpeg_read_header(&S->Info, TRUE);
  return GridOf(S->Info);
}

bool OnBlockGrid(const TJpegBlockGrid& Grid, const TRect& Box) {
  return Box.Left % Grid.UnitWidth == 0 && Box.Top % Grid.UnitHeight == 0;
}

TRect SnapToBlockGrid(const TJpegBlockGrid& Grid, const TRect& Box) {
  return TRect{RoundDown(Box.Left, Grid.UnitWidth),
               RoundDown(Box.Top, Grid.UnitHeight), Box.Right, Box.Bottom};
}

bool CropJpegLosslessly(
    std::span<const uint8_t> Data, std::span<const TRect> Boxes,
    const std::function<void(size_t Index, std::span<const uint8_t> File)>&
        Write,
    int Threads,
    const std::function<void(size_t Index, std::span<const uint8_t> File)>&
        Made) {
  const auto S = std::make_unique<TSource>();
  InitErrorManager(S->Err);
  S->Info.err = &S->Err.Pub;
  if (setjmp(S->Err.Jump))
    throw ECodecFailure(TCodecFailure::cfBadHeader,
                        LibraryWords(reinterpret_cast<j_common_ptr>(&S->Info)));
  OpenSource(*S, Data);
  jpeg_save_markers(&S->Info, JPEG_COM, 0xFFFF);
  for (int M = 0; M < 16; ++M)
    jpeg_save_markers(&S->Info, JPEG_APP0 + M, 0xFFFF);
  jpeg_read_header(&S->Info, TRUE);
  const TJpegBlockGrid Grid = GridOf(S->Info);
  for (const TRect& Box : Boxes)
    if (!OnBlockGrid(Grid, Box) || Box.Empty() || Box.Left < 0 ||
        Box.Top < 0 || Box.Right > Grid.Width || Box.Bottom > Grid.Height)
      throw ECodecFailure(TCodecFailure::cfBadHeader,
                          "a box does not start on the block grid or leaves "
                          "the picture");
  // A plain baseline file is cut by copying its codes; any other has its
  // coefficients read whole.
  if (CropJpegByCopyingCodes(Data, Boxes, Write, Threads, kSecondWalkBytes,
                             nullptr, Made))
    return false;
  if (TooShortForItsBlocks(S->Info, Data.size()))
    throw ECodecFailure(TCodecFailure::cfTruncated);
  BoundCoefficientStore(S->Info);
  jvirt_barray_ptr* Source = jpeg_read_coefficients(&S->Info);
  if (Threads <= 1 || Boxes.size() < 2) {
    for (size_t I = 0; I < Boxes.size(); ++I) {
      const std::unique_ptr<TTarget> File =
          CropOne(*S, Source, Grid, Boxes[I]);
      if (Made) Made(I, File->Bytes());
      Write(I, Made ? std::span<const uint8_t>() : File->Bytes());
    }
  } else {
    CodeSideBySide(*S, Source, Grid, Boxes, Write, Threads, Made);
  }
  jpeg_finish_decompress(&S->Info);
  return S->Err.DataEnded;
}

}  // namespace kerfa
