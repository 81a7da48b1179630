#pragma once
// Repairs the SVG that libwmf writes before it is drawn:
// - a <polyline> is written without a fill, which SVG then paints black;
//   a metafile polyline is an open line and is never filled.
// - under a mirrored mapping (a window extent that points left or up) a
//   <rect> or <image> gets a negative width or height and an <ellipse> a
//   negative radius, which SVG does not draw; they become the same areas
//   with positive sizes.
// - a pen is scaled with the drawing, so that in a large window a pen of
//   width 0 or 1 becomes a fraction of a pixel, drawn faintly if at all;
//   GDI draws every pen at least one pixel wide, and so does the repair.
// - the text of a <text> element is the metafile's 8-bit bytes as they
//   were, unescaped: in a Symbol font they stand for Greek letters and
//   mathematical signs, in other fonts for the characters of Windows code
//   page 1252. They become UTF-8 (Symbol bytes as the characters they
//   show, drawn in a serif face that has them all), with the XML
//   special characters escaped and control bytes dropped, so that the SVG
//   is well-formed.
#include <string>
#include <string_view>

namespace kerfa {

std::string RepairWmfSvg(std::string_view Svg);

}  // namespace kerfa
