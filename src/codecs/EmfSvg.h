#pragma once
// Repairs the SVG that libemf2svg writes before it is drawn: text that an
// EMR_EXTTEXTOUTW or EMR_EXTTEXTOUTA record places character by character
// (its dx array) is written whole at its start, to be laid out by whatever
// font the SVG renderer finds, so that a wider font runs it past where the
// metafile ends it. Such text becomes one <text> per character, each at
// the advance the record gives, as GDI draws it.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kerfa {

// Svg is libemf2svg's drawing of the EMF Emf.
std::string FitEmfText(std::string_view Svg, std::span<const uint8_t> Emf);

}  // namespace kerfa
