#pragma once
#include <cmath>
#include <cstdint>

namespace kerfa {

// Nearest integer, halves to the even neighbour.
inline int32_t BankersRound(double V) {
  const double Floor = std::floor(V);
  const double Diff = V - Floor;
  double R;
  if (Diff > 0.5)
    R = Floor + 1;
  else if (Diff < 0.5)
    R = Floor;
  else
    R = std::fmod(Floor, 2.0) == 0 ? Floor : Floor + 1;
  return static_cast<int32_t>(R);
}

}  // namespace kerfa
