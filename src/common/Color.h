#pragma once
#include <cstdint>

namespace kerfa {

// A colour as 0x00BBGGRR.
using TColor = uint32_t;

constexpr TColor RGB(uint8_t R, uint8_t G, uint8_t B) {
  return TColor(R) | (TColor(G) << 8) | (TColor(B) << 16);
}
constexpr uint8_t GetRValue(TColor C) { return C & 0xFF; }
constexpr uint8_t GetGValue(TColor C) { return (C >> 8) & 0xFF; }
constexpr uint8_t GetBValue(TColor C) { return (C >> 16) & 0xFF; }

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;

// Three bytes blue, green, red: a pixel of a 24-bit bitmap.
struct TBGR {
  uint8_t B = 0, G = 0, R = 0;
  friend bool operator==(const TBGR&, const TBGR&) = default;
};

constexpr TBGR ColorToBGR(TColor C) {
  return TBGR{GetBValue(C), GetGValue(C), GetRValue(C)};
}
constexpr TColor BGRToColor(TBGR P) { return RGB(P.R, P.G, P.B); }

// Colour over Back at Alpha (0 transparent, 255 opaque):
// (a * c + (255 - a) * b) / 255, rounded to the nearest integer, so that an
// opaque colour stays exactly as it is.
constexpr uint8_t BlendOver(uint8_t Colour, uint8_t Alpha, uint8_t Back) {
  return uint8_t((Colour * Alpha + Back * (255 - Alpha) + 127) / 255);
}

}  // namespace kerfa
