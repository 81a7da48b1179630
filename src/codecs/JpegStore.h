#pragma once
// The IJG library's coefficient store: where a file is read whole before
// its first row comes out (a file of several scans, or a lossless crop),
// the library keeps 128 bytes for each 8 x 8 block of each component.
// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <jpeglib.h>
#include <optional>

#include "common/PixelBudget.h"

namespace kerfa {

// Huffman coding gives every block at least one bit, its DC difference, so
// a file of fewer bits than its picture has blocks cannot hold its picture:
// a few hundred bytes declaring 16384 x 16384 would make the library fill a
// store of gigabytes from nothing. Such a file is the truncated file it is,
// and is taken so before the store is made (after jpeg_read_header).
// Arithmetic coding can spend less than a bit on a block and is not judged
// so.
inline bool TooShortForItsBlocks(const jpeg_decompress_struct& Info,
                                 size_t Size) {
  if (Info.arith_code) return false;
  uint64_t Blocks = 0;
  for (int C = 0; C < Info.num_components; ++C)
    Blocks += uint64_t(Info.comp_info[C].width_in_blocks) *
              Info.comp_info[C].height_in_blocks;
  return uint64_t(Size) * 8 < Blocks;
}

// The store is bounded as a picture is: by half of the memory, unless
// KERFA_MAX_PIXELS=0 lifts every bound. The library has no backing store
// and fails (JERR_NO_BACKING_STORE) when the store would not fit.
inline void BoundCoefficientStore(jpeg_decompress_struct& Info) {
  if (ExplicitMaxPixels() != std::optional<int64_t>(0))
    Info.mem->max_memory_to_use = long(PictureMemoryLimit());
}

}  // namespace kerfa
