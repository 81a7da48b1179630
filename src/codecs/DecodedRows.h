#pragma once
// How a picture whose file ends early is finished. A decoder writes the
// rows its data reaches into storage left untouched (Bitmap::Untouched) and
// stops where the data does; then, and only then, the rows it did not
// reach are made white. A file cut short thus costs the memory of what it
// holds until it is known to be whole or not, and what is shown of it has
// defined pixels.
#include <cstdint>
#include <optional>

#include "common/Bitmap.h"

namespace kerfa {

// The order a format stores its rows in.
enum class TRowOrder { roTopFirst, roBottomFirst };

// What a file whose data reached no row at all gives: the truncated
// failure, or the white picture its format's readers show.
enum class TNoRows { nrRefuse, nrShowWhite };

// Finishes Picture, and Alpha when it is not null and not empty, whose
// decoder wrote the pixels of the first Reached rows in Order, and the
// first Partial pixels (of 24 or 32 bits) of the next, and nothing else: fills their padding,
// makes the rest white (opaque white in Alpha) and gives the first row not
// reached whole, counted in Order; nothing when every row was. Reached 0 of
// a picture with rows is refused (cfTruncated) unless NoRows says otherwise.
std::optional<int32_t> SettleRows(Bitmap& Picture, Bitmap* Alpha,
                                  int32_t Reached, TRowOrder Order,
                                  TNoRows NoRows = TNoRows::nrRefuse,
                                  int32_t Partial = 0);

// The rows, top first, of a picture of Height rows whose first
// MissingFromRow rows in Order were reached: [First, End).
struct TRowSpan {
  int32_t First = 0;
  int32_t End = 0;
};
TRowSpan MissingRows(int32_t Height, int32_t MissingFromRow, TRowOrder Order);

}  // namespace kerfa
