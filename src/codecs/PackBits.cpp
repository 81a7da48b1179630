#include "codecs/PackBits.h"

#include <algorithm>

namespace kerfa {

size_t UnpackBits(std::span<const uint8_t> Input, std::span<uint8_t> Output) {
  size_t Pos = 0;
  size_t Written = 0;
  while (Pos < Input.size() && Written < Output.size()) {
    const int Control = int8_t(Input[Pos++]);
    const size_t Room = Output.size() - Written;
    if (Control >= 0) {
      // A literal run cut short by the end of the input keeps what is there.
      // Bounds: Count is at most what is left of both the input and the
      // output, so the copy never reads or writes past either.
      const size_t Count =
          std::min({size_t(Control) + 1, Room, Input.size() - Pos});
      // std::copy_n rather than memcpy: with the count known to be at
      // most 128 the compiler makes memcpy a slow string instruction.
      std::copy_n(Input.data() + Pos, Count, Output.data() + Written);
      Written += Count;
      Pos += size_t(Control) + 1;
    } else if (Control != -128) {
      if (Pos >= Input.size()) break;
      const size_t Count = std::min(size_t(1 - Control), Room);
      std::fill_n(Output.data() + Written, Count, Input[Pos++]);
      Written += Count;
    }
  }
  return Written;
}

void UnpackBits(std::span<const uint8_t> Input, std::vector<uint8_t>& Output,
                size_t MaxOutput) {
  const size_t Start = Output.size();
  if (Start >= MaxOutput) return;
  Output.resize(MaxOutput);
  Output.resize(Start + UnpackBits(Input, std::span(Output).subspan(Start)));
}

}  // namespace kerfa
