#pragma once
// Cutting: the picture's boxes written one file each, in the format the
// target name's extension chooses. Used by the workspace and by kerfa-cut;
// it needs the grid model and the codecs, nothing of a window.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "codecs/ImageFormat.h"
#include "codecs/ImageHolder.h"
#include "common/Bitmap.h"
#include "workspace/Grid.h"

namespace kerfa {

// All of FileName but its last four characters, Index padded to four
// digits (BoxNumberText), then those four characters: pic.bmp and 3 give
// pic0003.bmp, and 12345 pic12345.bmp. A
// name ending in ".webp" keeps that extension whole: pic0003.webp.
std::string NumberedFileName(const std::string& FileName, int32_t Index);

// What boxes are cut from and written with.
struct TSliceWriter {
  // The picture at its own size: 24 bits, or 1 bit for a bilevel picture.
  const Bitmap& Source;
  // Writes by format; without a holder every box is written as BMP.
  TImageHolder* Holder;
  // The format code (TDropType) that chooses the writer.
  uint8_t DropType;
  const TExportOptions& Options;
  // The source's alpha plane (codecs/AlphaCompose.h); null or empty for an
  // opaque source.
  const Bitmap* Alpha = nullptr;
};

// The box cut at the edges of a Width x Height picture.
TRect ClampBox(const TSliceBox& Box, int32_t Width, int32_t Height);

// The pixels of Box out of Source, the box cut at the picture's edges: of
// a 1-bit Source a 1-bit slice with its table, of an alpha plane a plane.
// The second form reuses Slice's storage, as a cut of many boxes does.
Bitmap CopyBox(const Bitmap& Source, const TSliceBox& Box);
void CopyBox(const Bitmap& Source, const TSliceBox& Box, Bitmap& Slice);

// The pixels of Box as CopyBox gives them, in Slice; Source itself, with no
// copy, when the box is the whole picture.
const Bitmap& BoxPixels(const Bitmap& Source, const TSliceBox& Box,
                        Bitmap& Slice);

// The box's part of the writer's alpha plane, in Storage or the plane
// itself; null when the source is opaque or that part is: such a slice is
// written as an opaque picture is.
const Bitmap* BoxAlpha(const TSliceWriter& Writer, const TSliceBox& Box,
                       Bitmap& Storage);

// Writes one box to Target: TGA when Target's name says TGA, else by the
// writer's format code. A code that names no format (dtNone) is an error
// that names the formats written; nothing is written. A box with
// transparency keeps it in the formats that keep it (PNG, WebP, TGA, GIF);
// the others are written from the composed picture.
void SaveBox(const TSliceWriter& Writer, const TSliceBox& Box,
             const std::string& Target);
// Writes the pixels of a box, already cut out (24 bits, or 1 bit standing
// for the 24-bit picture of its table's colours), with its alpha plane or
// null (BoxAlpha), as SaveBox does; the writer's source plays no part.
void SaveSlice(const TSliceWriter& Writer, const Bitmap& Slice,
               const Bitmap* Alpha, const std::string& Target);

// How many times the picture's own pixels the slices of one cut may add up
// to before the cut asks first. Lines lying on one another make the same
// boxes again and again, so that a grid file of a few kilobytes could write
// gigabytes; the grids people draw stay far below: a grid's boxes tile the
// picture once, and a line on the top or left edge repeats only the boxes
// along that edge.
inline constexpr int64_t kOverlapLimit = 4;

// Empty when Count slices of SlicePixels pixels in all stay within
// kOverlapLimit times the Width x Height picture; else what is wrong with
// the cut: "the 1001 boxes to cut add up to 1001 times the picture's
// 4000000 pixels: they lie on one another".
std::string OverlapReport(int64_t SlicePixels, int64_t Count, int32_t Width,
                          int32_t Height);

// What a cut that stopped at a file says about the others: "3 of 10 files
// were written; out/s0003.bmp and the 6 after it were not".
std::string CutStopReport(int64_t Written, int64_t Count,
                          const std::string& Failed);

// Asked with OverlapReport's text before a cut that would write far more
// than the picture; true goes on.
using TConfirmCut = std::function<bool(const std::string& Report)>;

// The note on boxes that lie wholly outside the picture (a grid kept from a
// larger picture) and so were not written: "3 boxes lie outside the
// picture and were not written"; empty for none.
std::string OutsideReport(int64_t Count);

// What a cut says once it is done, of the files it wrote: "4 files written
// to /home/ana/out", their folder absolute; of files in several folders,
// "5 files written to /home/ana/out and 2 other folders", the first file's
// folder named. Empty for none.
std::string WrittenReport(const std::vector<std::string>& Files);

// What a cut did: the files written, in order, and how many boxes lay
// outside the picture.
struct TCutResult {
  std::vector<std::string> Written;
  int64_t Outside = 0;
};

// Writes every box that qualifies, each under its own name when the user
// gave it one, else NumberedFileName(FileName, index). An unlocked grid
// rebuilds its boxes first and every box qualifies; a locked grid writes
// the boxes whose selection is Selected. A box with no pixel inside the
// picture is not written, only counted. A cut beyond kOverlapLimit is made
// only when Confirm says so; one that is not writes nothing. A file that
// cannot be written stops the cut, its error telling how far it got
// (CutStopReport).
TCutResult CutBoxes(TGrid& Grid, bool Selected, const std::string& FileName,
                    const TSliceWriter& Writer, const TConfirmCut& Confirm);

// Reads a picture through the holder, which picks the codec by the name or
// reads it as Format where one is given (TImageIO::ReadImageFile: a
// two-colour picture at 1 bit with its table, and the alpha plane of a
// picture with transparency); without a holder, a TGA name through the TGA
// reader and any other as BMP, opaque.
TLoadedPicture LoadPicture(const std::string& FileName, TImageHolder* Holder,
                           std::optional<TImageFormat> Format = std::nullopt);

}  // namespace kerfa
