#pragma once
// Reading and changing the start tags of the SVG that the metafile
// libraries write, for the repairs made before it is drawn.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kerfa {

// Where the value of the attribute Name="..." lies in Tag: its offset and
// length; nothing when the tag has no such attribute.
std::optional<std::pair<size_t, size_t>> AttributeValue(std::string_view Tag,
                                                        std::string_view Name);

// The number an attribute holds, read without the locale as SVG writes
// it; nothing when the attribute is missing or holds no number.
std::optional<double> NumberAttribute(std::string_view Tag,
                                      std::string_view Name);

// Tag with the value of its attribute Name (which it has) replaced by
// Value, written without the locale.
void SetNumberAttribute(std::string& Tag, std::string_view Name, double Value);

// Whether Rest starts with the start tag <Name (Name given with its '<').
bool StartsTag(std::string_view Rest, std::string_view Name);

}  // namespace kerfa
