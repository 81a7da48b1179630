#pragma once
// Boxes cut out of a JPEG file without decoding it: the coded blocks of each
// box are copied into a file of its own, so the box's pixels are the
// source's own (no second loss), at a fraction of the cost of decoding and
// coding again. A box can be cut this way when its left and top edges lie
// on the file's grid of coding units (8 or 16 pixels a side, as its
// chroma subsampling makes them); its right and bottom edges may lie
// anywhere.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "common/Geometry.h"

namespace kerfa {

struct TJpegBlockGrid {
  int32_t Width = 0;
  int32_t Height = 0;
  // The coding unit's size in pixels.
  int32_t UnitWidth = 8;
  int32_t UnitHeight = 8;
};

// The picture's size and its coding unit, from the file's header; nothing
// when the data is no JPEG the library can transform.
std::optional<TJpegBlockGrid> ReadJpegBlockGrid(std::span<const uint8_t> Data);

// Whether Box's left and top edges lie on the grid.
bool OnBlockGrid(const TJpegBlockGrid& Grid, const TRect& Box);

// Box widened to the grid: its left and top edges moved out (left and up)
// to the nearest grid line; its right and bottom edges stay.
TRect SnapToBlockGrid(const TJpegBlockGrid& Grid, const TRect& Box);

// Hands Write the file of each box (in the picture and on the grid), in the
// order of Boxes: the box's coded blocks with the source's markers (JFIF,
// Exif, colour profile, comments) copied. A file CropJpegByCopyingCodes
// serves is cut by copying its codes; for any other the source's blocks
// are read once and held while the boxes are written, each box's own held
// only while its file is made. A box off the grid or outside the picture, and a
// library failure, are ECodecFailure(cfBadHeader) with the library's words.
// True when the source's data ran out before its picture did: the blocks
// it lacked were read as empty (grey).
// With Threads above 1, that many threads code the boxes' files side by
// side (a few ahead of the one being written); Write is still called on the
// calling thread, in order. Made, when given, takes each file instead, on
// the thread that made it, as soon as it is made: side by side, out of
// order, and for boxes whose Write never comes when an earlier one fails
// (what it does with a file is for Write to finish or for the caller to
// undo); Write then finishes box Index, in order, handed no bytes.
bool CropJpegLosslessly(
    std::span<const uint8_t> Data, std::span<const TRect> Boxes,
    const std::function<void(size_t Index, std::span<const uint8_t> File)>&
        Write,
    int Threads = 1,
    const std::function<void(size_t Index, std::span<const uint8_t> File)>&
        Made = {});

}  // namespace kerfa
