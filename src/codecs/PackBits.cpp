#include "codecs/PackBits.h"

#include <algorithm>

namespace kerfa {

void UnpackBits(std::span<const uint8_t> Input, std::vector<uint8_t>& Output,
                size_t MaxOutput) {
  size_t Pos = 0;
  while (Pos < Input.size() && Output.size() < MaxOutput) {
    const int Control = int8_t(Input[Pos++]);
    const size_t Room = MaxOutput - Output.size();
    if (Control >= 0) {
      // A literal run cut short by the end of the input keeps what is there.
      const size_t Count =
          std::min({size_t(Control) + 1, Room, Input.size() - Pos});
      Output.insert(Output.end(), Input.begin() + Pos,
                    Input.begin() + Pos + Count);
      Pos += size_t(Control) + 1;
    } else if (Control != -128) {
      if (Pos >= Input.size()) return;
      Output.insert(Output.end(), std::min(size_t(1 - Control), Room),
                    Input[Pos++]);
    }
  }
}

}  // namespace kerfa
