#pragma once
// How many device pixels the screen shows for one pixel of the layout: 1,
// 1.5 or 2, kept as a fraction. Layout pixel v covers the device pixels from
// Device(v) up to, not including, Device(v + 1); at 1.5 they are one and two
// device pixels wide in turn.
#include <cstdint>

namespace kerfa {

struct TPixelRatio {
  int32_t Num = 1;
  int32_t Den = 1;

  bool IsOne() const { return Num == Den; }
  // The first device pixel of layout pixel V.
  int32_t Device(int32_t V) const {
    const int64_t P = int64_t(V) * Num;
    return int32_t(P >= 0 ? P / Den : -((-P + Den - 1) / Den));
  }
  // The layout pixel that device pixel D lies in.
  int32_t Layout(int32_t D) const {
    // The largest v with Device(v) <= D: v * Num < (D + 1) * Den.
    const int64_t P = (int64_t(D) + 1) * Den;
    const int64_t V = P >= 0 ? (P + Num - 1) / Num : -((-P) / Num);
    return int32_t(V - 1);
  }
  friend bool operator==(const TPixelRatio&, const TPixelRatio&) = default;
};

// The drawn set nearest a screen's device pixel ratio: 1 below 1.25, 2 from
// 1.75, 1.5 in between.
inline TPixelRatio NearestPixelRatio(double DevicePixelRatio) {
  if (DevicePixelRatio < 1.25) return {1, 1};
  if (DevicePixelRatio < 1.75) return {3, 2};
  return {2, 1};
}

}  // namespace kerfa
