#pragma once
// Cutting a picture whose rows arrive once, from the top down, holding only
// the rows that the boxes still to be written need: for boxes in reading
// order, about one row of boxes instead of the whole picture.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codecs/ImageFormat.h"
#include "common/Bitmap.h"
#include "common/Geometry.h"

namespace kerfa {

class TImageHolder;
class TRowSource;

// Gives the picture's next Count rows, top down, into Rows: 3 bytes a pixel
// (blue, green, red), no padding.
using TRowReader = std::function<void(uint8_t* const* Rows, int32_t Count)>;
// Writes box I of the list from its pixels (24 bits).
using TSliceSink = std::function<void(size_t I, const Bitmap& Slice)>;

// A picture file read row by row while it is cut, through its format's
// row reader (JPEG, BMP, PNG). Rows are opaque: the readers leave a file
// that may carry transparency to the whole-picture road, which keeps it.
struct TBandSource {
  std::unique_ptr<TRowSource> Rows;
  int32_t Width = 0;
  int32_t Height = 0;
  TRowReader Read;
  // Whether its rows cost decoding work (worth a thread of their own).
  bool Decodes = false;
  ~TBandSource();
};

// Image, read as a file of Format, as a band source, with the resolution it
// carries given to Holder
// as loading it would; nothing for a format without a row reader, for a
// file its reader does not serve, and for any failure, which the
// whole-picture road then reports in its own words. A file that could
// still fail after its first row where the whole-picture reader refuses it
// at once (a JPEG with something past its scan, a PNG cut short) is left
// to that road too, so that it fails before anything is written.
std::unique_ptr<TBandSource> OpenBandSource(const std::string& Image,
                                            TImageHolder& Holder,
                                            TImageFormat Format);

// The rows held at once to cut Boxes in their order from rows read once
// from the top: at box I, the rows from the first row that box I or a
// later one needs up to the last row any box so far needs.
int32_t RowsHeld(const std::vector<TRect>& Boxes);

// Cuts Boxes (rectangles inside the Width-pixel-wide picture) in their
// order, each handed to Write with the same pixels a copy out of the whole
// picture would have. Rows below the last box's reach are never read. With
// Threads 2 the rows are read on a thread of their own, up to one band of
// RowsHeld rows (or 32 MiB of rows, where that is less) ahead of the box
// being written; what is written does not
// change. A read error reaches the caller when a box needs the rows it
// stopped; an error of Write stops the cut at that box.
void CutInBands(int32_t Width, const TRowReader& Read,
                const std::vector<TRect>& Boxes, const TSliceSink& Write,
                int Threads);

}  // namespace kerfa
