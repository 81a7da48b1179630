/*
 * Finds, reads and rewrites double-quoted attributes in SVG start tags: AttributeValue gives a
 * value's offset and length, which NumberAttribute parses and SetNumberAttribute overwrites in
 * place, while StartsTag tells which tag a text begins with.
 */
#include "codecs/SvgTags.h"

#include <charconv>
#include <system_error>

namespace kerfa {

namespace {

bool IsSpace(char C) { return C == ' ' || C == '\t' || C == '\n' || C == '\r'; }

}  // namespace

std::optional<std::pair<size_t, size_t>> AttributeValue(std::string_view Tag,
                                                        std::string_view Name) {
  // A match counts only with whitespace before it and =" after it, so Name inside stroke-width is
  // skipped; in <rect width="12", width at 6 gives (13, 2).
  for (size_t At = Tag.find(Name); At != std::string_view::npos;
       At = Tag.find(Name, At + 1)) {
    const size_t Quote = At + Name.size() + 2;
    if (At == 0 || !IsSpace(Tag[At - 1]) ||
        Tag.substr(At + Name.size(), 2) != "=\"")
      continue;
    const size_t End = Tag.find('"', Quote);
    // An unclosed value ends the search instead of trying later matches.
    if (End == std::string_view::npos) return std::nullopt;
    return std::pair(Quote, End - Quote);
  }
  return std::nullopt;
}

std::optional<double> NumberAttribute(std::string_view Tag,
                                      std::string_view Name) {
  const auto At = AttributeValue(Tag, Name);
  if (!At) return std::nullopt;
  const char* First = Tag.data() + At->first;
  const char* Last = First + At->second;
  double Value;
  const auto [End, Error] = std::from_chars(First, Last, Value);
  // The whole value must be the number: 12px or a leading space gives nothing.
  if (Error != std::errc() || End != Last) return std::nullopt;
  return Value;
}

void SetNumberAttribute(std::string& Tag, std::string_view Name, double Value) {
  const auto At = AttributeValue(Tag, Name);
  if (!At) return;
  char Text[64];
  // Six fixed decimals, so 2.5 is written 2.500000.
  std::to_chars_result Written = std::to_chars(Text, Text + sizeof Text, Value,
                                               std::chars_format::fixed, 6);
  // A number too long for that is written with an exponent.
  if (Written.ec != std::errc())
    Written = std::to_chars(Text, Text + sizeof Text, Value);
  Tag.replace(At->first, At->second, Text, size_t(Written.ptr - Text));
}

bool StartsTag(std::string_view Rest, std::string_view Name) {
  // Whitespace must follow the name, so <rect does not match <rectangle, nor a tag closed right
  // after its name such as <g>.
  return Rest.starts_with(Name) && Rest.size() > Name.size() &&
         IsSpace(Rest[Name.size()]);
}

}  // namespace kerfa
