#pragma once
// Cutting: the picture's boxes written one file each, in the format the
// target name's extension chooses. Used by the workspace and by kerfa-cut;
// it needs the grid model and the codecs, nothing of a window.
#include <cstdint>
#include <string>

#include "common/Bitmap.h"
#include "workspace/Grid.h"

namespace kerfa {

class TImageHolder;

// Format codes of a target name: what SaveBox writes.
enum TDropType : uint8_t {
  dtTif = 0,
  dtBmp = 1,
  dtJpg = 2,
  dtGif = 3,
  dtPcx = 4,
  dtNone = 5,
  dtTga = 6,
  dtPng = 7,
  dtWebP = 8
};

// The code of the last four characters of FileName, case ignored (of the
// last five for ".webp").
uint8_t DropTypeOf(const std::string& FileName);

// All of FileName but its last four characters, Index padded to four
// digits, then those four characters: pic.bmp and 3 give pic0003.bmp. A
// name ending in ".webp" keeps that extension whole: pic0003.webp.
std::string NumberedFileName(const std::string& FileName, int32_t Index);

struct TExportOptions {
  int32_t JpegQuality = 50;
  bool GifInterlaced = false;
  bool GifTransparent = false;
  int32_t GifTransX = 0;
  int32_t GifTransY = 0;
  // WebP files lossy, at JpegQuality, instead of lossless.
  bool WebPLossy = false;
};

// What boxes are cut from and written with.
struct TSliceWriter {
  // The picture at its own size: 24 bits, or 1 bit for a bilevel picture.
  const Bitmap& Source;
  // Writes by format; without one every box is written as BMP.
  TImageHolder* Holder;
  uint8_t DropType;
  const TExportOptions& Options;
};

// The box cut at the edges of a Width x Height picture.
TRect ClampBox(const TSliceBox& Box, int32_t Width, int32_t Height);

// The pixels of Box out of Source, the box cut at the picture's edges: of
// a 1-bit Source a 1-bit slice with its table. The second form reuses
// Slice's storage, as a cut of many boxes does.
Bitmap CopyBox(const Bitmap& Source, const TSliceBox& Box);
void CopyBox(const Bitmap& Source, const TSliceBox& Box, Bitmap& Slice);

// The pixels of Box as CopyBox gives them, in Slice; Source itself, with no
// copy, when the box is the whole picture.
const Bitmap& BoxPixels(const Bitmap& Source, const TSliceBox& Box,
                        Bitmap& Slice);

// Writes one box to Target: TGA when Target ends in ".tga", else by the
// writer's format code.
void SaveBox(const TSliceWriter& Writer, const TSliceBox& Box,
             const std::string& Target);
// Writes the pixels of a box, already cut out (24 bits, or 1 bit standing
// for the 24-bit picture of its table's colours), as SaveBox does; the
// writer's source plays no part.
void SaveSlice(const TSliceWriter& Writer, const Bitmap& Slice,
               const std::string& Target);

// Writes every box that qualifies, each under its own name when the user
// gave it one, else NumberedFileName(FileName, index). An unlocked grid
// rebuilds its boxes first and every box qualifies; a locked grid writes
// the boxes whose selection is Selected.
void CutBoxes(TGrid& Grid, bool Selected, const std::string& FileName,
              const TSliceWriter& Writer);

// Reads a picture through the holder, which picks the codec by the name
// (TImageIO::ReadImageFile: a bilevel picture at 1 bit, black and white);
// without a holder, a TGA name through the TGA reader and any other as BMP.
Bitmap LoadPicture(const std::string& FileName, TImageHolder* Holder);

}  // namespace kerfa
