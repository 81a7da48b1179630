#pragma once
// The SVG renderer as a loadable module: a program that links no toolkit
// (kerfa-cut) loads it from its own folder when it first draws a metafile.
// Only plain C crosses the module's edge.
#include <cstddef>
#include <cstdint>

// The module's file name, looked for beside the program.
inline constexpr const char* kSvgModuleName = "kerfa-svg.so";
// Its one exported function, KerfaDrawSvg.
inline constexpr const char* kDrawSvgSymbol = "KerfaDrawSvg";

extern "C" {
// Draws the SvgLength bytes at Svg scaled to Width x Height with its
// top-left at (0, 0) onto TargetHeight rows of TargetWidth 24-bit pixels
// (blue, green, red) at Pixels, RowBytes apart. 1 when drawn, 0 when the
// text is no picture.
using TDrawSvgFunction = int (*)(const char* Svg, size_t SvgLength,
                                 int32_t Width, int32_t Height, uint8_t* Pixels,
                                 int32_t TargetWidth, int32_t TargetHeight,
                                 int32_t RowBytes);
}
