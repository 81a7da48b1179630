/*
 * Works out which rows of a picture its data did not reach and finishes the bitmaps. MissingRows
 * gives that span, and SettleRows uses it to whiten those rows and fill the padding of the rows
 * that were reached.
 */
#include "DecodedRows.h"

#include <algorithm>

#include "common/CodecFailure.h"

namespace kerfa {

TRowSpan MissingRows(int32_t Height, int32_t MissingFromRow, TRowOrder Order) {
  // Reaching every row, or more, leaves an empty span at the bottom, so nothing is filled.
  if (MissingFromRow >= Height) return {Height, Height};
  if (Order == TRowOrder::roTopFirst) return {MissingFromRow, Height};
  // Bottom-first rows are reached from the bottom up; for example Height 10 with 3 reached leaves
  // rows [0, 7).
  return {0, Height - MissingFromRow};
}

std::optional<int32_t> SettleRows(Bitmap& Picture, Bitmap* Alpha,
                                  int32_t Reached, TRowOrder Order,
                                  TNoRows NoRows, int32_t Partial) {
  const int32_t Height = Picture.Height();
  if (Reached == 0 && Height > 0 && NoRows == TNoRows::nrRefuse)
    throw ECodecFailure(TCodecFailure::cfTruncated);
  TRowSpan Missing = MissingRows(Height, Reached, Order);
  // The row the data ends in keeps the pixels it has.
  std::optional<int32_t> EndsIn;
  // The partial row is taken out of the span: the first missing row when top-first, the last when
  // bottom-first.
  if (Partial > 0 && Missing.First < Missing.End)
    EndsIn = Order == TRowOrder::roTopFirst ? Missing.First++ : --Missing.End;
  for (Bitmap* Plane : {&Picture, Alpha}) {
    if (!Plane || Plane->Empty()) continue;
    if (EndsIn) {
      const size_t Bytes = size_t(BitsPerPixel(Plane->Format()) / 8);
      uint8_t* Row = Plane->ScanLine(*EndsIn);
      // 0xFF in every byte makes the pixels after Partial white, and opaque white in a 32-bit
      // alpha plane.
      std::fill(Row + Bytes * size_t(Partial), Row + Plane->RowBytes(),
                uint8_t(0xFF));
    }
    // These two ranges cover the reached rows on either side of the span, the partial row among
    // them.
    Plane->FillPadding(0, Missing.First);
    Plane->FillPadding(Missing.End, Height);
    Plane->FillRows(Missing.First, Missing.End);
  }
  if (Reached >= Height) return std::nullopt;
  return Reached;
}

}  // namespace kerfa
