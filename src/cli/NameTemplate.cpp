/*
 * Parses a name template once into a list of parts: runs of literal text and field references,
 * each with a zero-padding width. Expand then walks those parts for each box. The constructor
 * throws ENameTemplate for a stray '}', an unclosed '{', an unknown field, a width on a text field
 * or a bad width. Expand itself never throws on a template that was accepted.
 */
#include "cli/NameTemplate.h"

#include <charconv>

namespace kerfa {

namespace {

struct TFieldName {
  const char* Name;
  bool Number;
  int32_t DefaultWidth;
};

}  // namespace

TNameTemplate::TNameTemplate(const std::string& Text) {
  // In the order of TField after fdText.
  static const TFieldName kFields[] = {
      {"stem", false, 0}, {"index", true, 4}, {"n", true, 0},
      {"name", false, 0}, {"row", true, 0},   {"col", true, 0},
      {"x", true, 0},     {"y", true, 0},     {"w", true, 0},
      {"h", true, 0}};
  std::string Literal;
  // Turns pending literal text into a single text part; it is called before each field and at the
  // end, so adjacent characters share one part.
  auto Flush = [&] {
    if (!Literal.empty()) FParts.push_back({TField::fdText, Literal, 0});
    Literal.clear();
  };
  for (size_t I = 0; I < Text.size(); ++I) {
    const char C = Text[I];
    // A doubled brace adds one literal brace and skips its twin, so "{{x}}" yields the text "{x}".
    if ((C == '{' || C == '}') && I + 1 < Text.size() && Text[I + 1] == C) {
      Literal += C;
      ++I;
      continue;
    }
    if (C == '}') throw ENameTemplate("a '}' with no '{' in " + Text);
    if (C != '{') {
      Literal += C;
      continue;
    }
    // A field ends at the first '}' after its '{', so a field's text can never contain '}'.
    const size_t Close = Text.find('}', I);
    if (Close == std::string::npos)
      throw ENameTemplate("a '{' is not closed in " + Text);
    const std::string Braced = Text.substr(I + 1, Close - I - 1);
    const size_t Colon = Braced.find(':');
    // With no colon, Colon is npos and the whole braced text is the name.
    const std::string Name = Braced.substr(0, Colon);
    int32_t Field = 0;
    while (Field < int32_t(std::size(kFields)) && Name != kFields[Field].Name)
      ++Field;
    if (Field == int32_t(std::size(kFields)))
      throw ENameTemplate("no field {" + Name +
                          "}: the fields are stem, index, n, name, row, col, "
                          "x, y, w and h");
    int32_t Width = kFields[Field].DefaultWidth;
    if (Colon != std::string::npos) {
      const std::string W = Braced.substr(Colon + 1);
      const auto [End, Ec] =
          std::from_chars(W.data(), W.data() + W.size(), Width);
      if (!kFields[Field].Number)
        throw ENameTemplate("{" + Name + "} is text and takes no width");
      // Rejects an empty width, trailing characters ("3x"), 0, and anything above 20.
      if (Ec != std::errc() || End != W.data() + W.size() || W.empty() ||
          Width < 1 || Width > 20)
        throw ENameTemplate("the width in {" + Braced +
                            "} must be a number from 1 to 20");
    }
    Flush();
    // Adding one maps kFields' index onto TField, whose first value fdText has no kFields entry.
    FParts.push_back({TField(Field + 1), "", Width});
    // The loop's own increment then steps past the '}'.
    I = Close;
  }
  Flush();
}

std::string TNameTemplate::Expand(const TNameFields& F) const {
  std::string Result;
  for (const TPart& P : FParts) {
    int64_t Number = 0;
    switch (P.Field) {
      case TField::fdText:
        Result += P.Text;
        continue;
      case TField::fdStem:
        Result += F.Stem;
        continue;
      case TField::fdName:
        Result += F.Name;
        continue;
      case TField::fdIndex:
        Number = F.Index;
        break;
      case TField::fdCounter:
        Number = F.Counter;
        break;
      case TField::fdRow:
        Number = F.Row;
        break;
      case TField::fdCol:
        Number = F.Col;
        break;
      case TField::fdX:
        Number = F.X;
        break;
      case TField::fdY:
        Number = F.Y;
        break;
      case TField::fdW:
        Number = F.W;
        break;
      case TField::fdH:
        Number = F.H;
        break;
    }
    const std::string Digits = std::to_string(Number);
    // Pads on the left with zeros up to Width and never shortens: with width 4, index 7 gives
    // "0007" and 12345 stays "12345".
    if (int32_t(Digits.size()) < P.Width)
      Result += std::string(P.Width - Digits.size(), '0');
    Result += Digits;
  }
  return Result;
}

}  // namespace kerfa
