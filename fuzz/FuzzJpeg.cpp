// Decodes arbitrary bytes as a JPEG, hearing of the bytes it is done with;
// a small picture that decodes is
// encoded again and must decode to a picture of the same size. The header
// read, from the same bytes as a file, must give the size the decoder gave.
// The lossless crop reads the same bytes: its grid must give that size too,
// and boxes on the grid (the whole picture, its top-left unit, the unit at
// its middle) must come out as JPEG files of their size. Where those boxes
// can be cut by copying the file's codes, every block of every box's file
// must be the block the library reads from the source.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "MemoryFile.h"
#include "codecs/Jpeg.h"
#include "codecs/JpegCodeCopy.h"
#include "codecs/JpegErrors.h"
#include "codecs/JpegTransform.h"
#include "common/ByteStream.h"
#include "common/CodecFailure.h"

namespace {

// Every component's blocks as the library reads them, with each
// component's sampling; nothing where the library fails.
struct TBlocks {
  int MaxH = 1, MaxV = 1;
  std::vector<int> H, V, Across, Down;
  std::vector<std::vector<JCOEF>> Coefficients;
};

struct TReader {
  jpeg_decompress_struct Info{};
  kerfa::TJpegErrorManager Err{};
};

bool ReadBlocks(const uint8_t* Data, size_t Size, TBlocks& B) {
  auto R = std::make_unique<TReader>();
  kerfa::InitJpegErrorManager(R->Err);
  R->Info.err = &R->Err.Pub;
  jpeg_create_decompress(&R->Info);
  if (setjmp(R->Err.Jump)) {
    jpeg_destroy_decompress(&R->Info);
    return false;
  }
  jpeg_mem_src(&R->Info, Data, static_cast<unsigned long>(Size));
  jpeg_read_header(&R->Info, TRUE);
  jvirt_barray_ptr* Arrays = jpeg_read_coefficients(&R->Info);
  const bool Single = R->Info.num_components == 1;
  B.MaxH = Single ? 1 : R->Info.max_h_samp_factor;
  B.MaxV = Single ? 1 : R->Info.max_v_samp_factor;
  for (int C = 0; C < R->Info.num_components; ++C) {
    const jpeg_component_info& Comp = R->Info.comp_info[C];
    B.H.push_back(Single ? 1 : Comp.h_samp_factor);
    B.V.push_back(Single ? 1 : Comp.v_samp_factor);
    B.Across.push_back(int(Comp.width_in_blocks));
    B.Down.push_back(int(Comp.height_in_blocks));
    B.Coefficients.emplace_back();
    for (JDIMENSION Y = 0; Y < Comp.height_in_blocks; ++Y) {
      JBLOCKARRAY Row = R->Info.mem->access_virt_barray(
          reinterpret_cast<j_common_ptr>(&R->Info), Arrays[C], Y, 1, FALSE);
      for (JDIMENSION X = 0; X < Comp.width_in_blocks; ++X)
        B.Coefficients.back().insert(B.Coefficients.back().end(), Row[0][X],
                                     Row[0][X] + DCTSIZE2);
    }
  }
  jpeg_destroy_decompress(&R->Info);
  return true;
}

// Box's file has the source's blocks under the box.
void CheckSameBlocks(const TBlocks& Source, std::span<const uint8_t> File,
                     const kerfa::TRect& Box) {
  TBlocks Tile;
  if (!ReadBlocks(File.data(), File.size(), Tile) ||
      Tile.Coefficients.size() != Source.Coefficients.size())
    __builtin_trap();
  for (size_t C = 0; C < Source.Coefficients.size(); ++C) {
    const int Left = Box.Left / (8 * Source.MaxH) * Source.H[C];
    const int Top = Box.Top / (8 * Source.MaxV) * Source.V[C];
    for (int Y = 0; Y < Tile.Down[C]; ++Y)
      for (int X = 0; X < Tile.Across[C]; ++X) {
        if (Top + Y >= Source.Down[C] || Left + X >= Source.Across[C]) continue;
        if (std::memcmp(
                &Tile.Coefficients[C][size_t(Y * Tile.Across[C] + X) * DCTSIZE2],
                &Source.Coefficients[C][size_t((Top + Y) * Source.Across[C] +
                                               Left + X) * DCTSIZE2],
                DCTSIZE2 * sizeof(JCOEF)))
          __builtin_trap();
      }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  int32_t Width = 0, Height = 0;
  try {
    // The bytes the decoder lets go lie inside the data.
    const kerfa::Bitmap Image =
        kerfa::DecodeJpeg({Data, Size}, [&](size_t From, size_t To) {
          if (From > To || To > Size) __builtin_trap();
        }).Picture;
    Width = Image.Width();
    Height = Image.Height();
    if (int64_t(Image.Width()) * Image.Height() <= (1 << 20)) {
      const std::vector<uint8_t> Out = kerfa::EncodeJpeg(Image, 0, 0, 75);
      const kerfa::Bitmap Back = kerfa::DecodeJpeg(Out).Picture;
      if (Back.Width() != Image.Width() || Back.Height() != Image.Height())
        __builtin_trap();
    }
  } catch (const kerfa::ECodecFailure&) {
  }
  kerfa::FileReader Reader(kerfa::fuzz::AsFile(Data, Size));
  const auto Header = kerfa::ReadJpegHeader(Reader);
  if (Width > 0 &&
      (!Header || Header->Width != Width || Header->Height != Height))
    __builtin_trap();

  const auto Grid = kerfa::ReadJpegBlockGrid({Data, Size});
  if (!Grid || int64_t(Grid->Width) * Grid->Height > (1 << 22)) return 0;
  if (Width > 0 && (Grid->Width != Width || Grid->Height != Height))
    __builtin_trap();
  const int32_t MidX = Grid->Width / 2 / Grid->UnitWidth * Grid->UnitWidth;
  const int32_t MidY = Grid->Height / 2 / Grid->UnitHeight * Grid->UnitHeight;
  const kerfa::TRect Boxes[] = {
      {0, 0, Grid->Width, Grid->Height},
      {0, 0, std::min(Grid->Width, Grid->UnitWidth),
       std::min(Grid->Height, Grid->UnitHeight)},
      {MidX, MidY, Grid->Width, Grid->Height}};
  try {
    kerfa::CropJpegLosslessly(
        {Data, Size}, Boxes, [&](size_t I, std::span<const uint8_t> File) {
          const kerfa::Bitmap Tile = kerfa::DecodeJpeg(File).Picture;
          if (Tile.Width() != Boxes[I].Width() ||
              Tile.Height() != Boxes[I].Height())
            __builtin_trap();
        },
        2);
  } catch (const kerfa::ECodecFailure&) {
  }
  TBlocks Source;
  bool SourceRead = false;
  kerfa::CropJpegByCopyingCodes(
      {Data, Size}, Boxes, [&](size_t I, std::span<const uint8_t> File) {
        if (!SourceRead && !ReadBlocks(Data, Size, Source)) __builtin_trap();
        SourceRead = true;
        CheckSameBlocks(Source, File, Boxes[I]);
      },
      2, 0);
  return 0;
}
