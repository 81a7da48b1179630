// Decodes arbitrary bytes as a JPEG, hearing of the bytes it is done with;
// a small picture that decodes is
// encoded again and must decode to a picture of the same size. The header
// read, from the same bytes as a file, must give the size the decoder gave.
// The lossless crop reads the same bytes: its grid must give that size too,
// and boxes on the grid (the whole picture, its top-left unit, the unit at
// its middle) must come out as JPEG files of their size.
#include <algorithm>

#include "MemoryFile.h"
#include "codecs/Jpeg.h"
#include "codecs/JpegTransform.h"
#include "common/ByteStream.h"
#include "common/CodecFailure.h"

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
  return 0;
}
