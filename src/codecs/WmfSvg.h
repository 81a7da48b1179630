#pragma once
// Repairs the SVG that libwmf writes before it is drawn:
// - a <polyline> is written without a fill, which SVG then paints black;
//   a metafile polyline is an open line and is never filled.
// - the text of a <text> element is the metafile's 8-bit bytes as they
//   were, unescaped: in a Symbol font they stand for Greek letters and
//   mathematical signs, in other fonts for the characters of Windows code
//   page 1252. They become UTF-8 (Symbol bytes as the Unicode characters
//   they show where there is one, drawn in a serif face), with the XML
//   special characters escaped and control bytes dropped, so that the SVG
//   is well-formed.
#include <string>
#include <string_view>

namespace kerfa {

std::string RepairWmfSvg(std::string_view Svg);

}  // namespace kerfa
