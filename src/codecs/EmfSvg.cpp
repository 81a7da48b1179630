#include "codecs/EmfSvg.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

#include "codecs/SvgTags.h"
#include "common/ByteStream.h"
#include "common/CodecFailure.h"
#include "common/MyProc.h"

namespace kerfa {
namespace {

constexpr uint32_t kEmrEof = 14, kEmrSelectObject = 37, kEmrDeleteObject = 40,
                   kEmrExtCreateFontIndirectW = 82, kEmrExtTextOutA = 83,
                   kEmrExtTextOutW = 84;
constexpr uint32_t kEtoNoRect = 0x100, kEtoPdy = 0x2000;
// EMR_EXTTEXTOUTW: type, size, bounds, graphics mode, two scales, then
// the EMRTEXT: reference point, character count, string offset, options.
constexpr size_t kEmrTextAt = 8 + 16 + 12;

// Text a record places character by character: the characters in UTF-8,
// the advance after each (in logical units), and the height of its font.
struct TPlacedText {
  std::string Utf8;
  std::vector<double> Advances;
  int32_t FontHeight = 0;
};

// The advances of the code points of a UTF-16 string: a surrogate pair
// takes the advances of both its halves.
void AddUtf16(TPlacedText& Text, const std::vector<uint16_t>& Units,
              const std::vector<int32_t>& Dx) {
  for (size_t I = 0; I < Units.size(); ++I) {
    char32_t C = Units[I];
    double Advance = Dx[I];
    if (C >= 0xD800 && C < 0xDC00 && I + 1 < Units.size() &&
        Units[I + 1] >= 0xDC00 && Units[I + 1] < 0xE000) {
      C = 0x10000 + ((C - 0xD800) << 10) + (Units[I + 1] - 0xDC00);
      Advance += Dx[++I];
    }
    AppendUtf8(Text.Utf8, C);
    Text.Advances.push_back(Advance);
  }
}

// The text of one EMR_EXTTEXTOUTW or EMR_EXTTEXTOUTA record that has a dx
// array; nothing for one without.
std::optional<TPlacedText> PlacedText(std::span<const uint8_t> Record,
                                      bool Wide, int32_t FontHeight) {
  ByteReader In(Record);
  In.Seek(kEmrTextAt + 8);
  const uint32_t Count = In.U32LE();
  const uint32_t StringAt = In.U32LE();
  const uint32_t Options = In.U32LE();
  if (!(Options & kEtoNoRect)) In.Skip(16);
  const uint32_t DxAt = In.U32LE();
  if (DxAt == 0 || Count == 0 || Count > Record.size()) return std::nullopt;
  const size_t Stride = (Options & kEtoPdy) ? 2 : 1;
  std::vector<int32_t> Dx(Count);
  In.Seek(DxAt);
  for (uint32_t I = 0; I < Count; ++I) {
    Dx[I] = int32_t(In.U32LE());
    if (Stride == 2) In.Skip(4);
  }
  std::vector<uint16_t> Units(Count);
  In.Seek(StringAt);
  // NOTE: 8-bit text is read as Latin-1, the characters libemf2svg gives
  // it; text it writes otherwise is left as it is.
  for (uint32_t I = 0; I < Count; ++I) Units[I] = Wide ? In.U16LE() : In.U8();
  TPlacedText Text;
  Text.FontHeight = FontHeight;
  AddUtf16(Text, Units, Dx);
  return Text;
}

// Every text placed by a dx array, in the order of the records, with the
// height of the font selected for it (0 where no font of the file is).
std::vector<TPlacedText> PlacedTexts(std::span<const uint8_t> Emf) {
  std::vector<TPlacedText> Texts;
  std::map<uint32_t, int32_t> FontHeights;  // by object index
  int32_t FontHeight = 0;
  ByteReader In(Emf);
  size_t At = 0;
  try {
    while (At + 8 <= Emf.size()) {
      In.Seek(At);
      const uint32_t Type = In.U32LE();
      const uint32_t Size = In.U32LE();
      if (Size < 8 || Size % 4 != 0 || Size > Emf.size() - At) break;
      const std::span<const uint8_t> Record = Emf.subspan(At, Size);
      switch (Type) {
        case kEmrExtCreateFontIndirectW: {
          const uint32_t Index = In.U32LE();
          FontHeights[Index] = int32_t(In.U32LE());
          break;
        }
        case kEmrSelectObject: {
          const auto Font = FontHeights.find(In.U32LE());
          if (Font != FontHeights.end()) FontHeight = Font->second;
          break;
        }
        case kEmrDeleteObject:
          FontHeights.erase(In.U32LE());
          break;
        case kEmrExtTextOutA:
        case kEmrExtTextOutW:
          if (auto Text =
                  PlacedText(Record, Type == kEmrExtTextOutW, FontHeight))
            Texts.push_back(std::move(*Text));
          break;
      }
      if (Type == kEmrEof) break;
      At += Size;
    }
  } catch (const ECodecFailure&) {
    // A record cut short ends the texts; the library drew what it could.
  }
  return Texts;
}

// The characters of a <text> element's content: CDATA as libemf2svg writes
// it, or plain text.
std::string_view Content(std::string_view Inner) {
  constexpr std::string_view kOpen = "<![CDATA[", kClose = "]]>";
  if (Inner.starts_with(kOpen) && Inner.ends_with(kClose))
    return Inner.substr(kOpen.size(),
                        Inner.size() - kOpen.size() - kClose.size());
  return Inner;
}

// The start of each UTF-8 character of S, and S's size at the end.
std::vector<size_t> CharacterStarts(std::string_view S) {
  std::vector<size_t> Starts;
  for (size_t I = 0; I < S.size(); ++I)
    if ((uint8_t(S[I]) & 0xC0) != 0x80) Starts.push_back(I);
  Starts.push_back(S.size());
  return Starts;
}

// One <text> per character of Text, each at the place its advances give;
// empty when the element says too little to place them (no x or font
// size, no font height).
std::string PlaceCharacters(std::string_view StartTag,
                            const TPlacedText& Text) {
  const std::optional<double> X = NumberAttribute(StartTag, "x");
  const std::optional<double> FontSize = NumberAttribute(StartTag, "font-size");
  if (!X || !FontSize || Text.FontHeight == 0) return "";
  // The font's height in the file and in the drawing give the scale the
  // advances are drawn at.
  const double Scale = *FontSize / std::abs(double(Text.FontHeight));
  double Total = 0, Reach = 0;
  for (double A : Text.Advances) {
    Total += A * Scale;
    Reach += std::abs(A * Scale);
  }
  // Every place lies within Reach of the start.
  if (!std::isfinite(*X) || !std::isfinite(Reach)) return "";
  double Left = *X;
  std::string Tag(StartTag);
  if (const auto Anchor = AttributeValue(Tag, "text-anchor")) {
    const std::string_view Value =
        std::string_view(Tag).substr(Anchor->first, Anchor->second);
    if (Value == "middle") Left -= Total / 2;
    if (Value == "end") Left -= Total;
    Tag.replace(Anchor->first, Anchor->second, "start");
  }
  const std::vector<size_t> Starts = CharacterStarts(Text.Utf8);
  std::string Out;
  double Place = Left;
  for (size_t I = 0; I + 1 < Starts.size(); ++I) {
    std::string Character = Tag;
    SetNumberAttribute(Character, "x", Place);
    Out += Character;
    Out += "<![CDATA[";
    Out.append(Text.Utf8, Starts[I], Starts[I + 1] - Starts[I]);
    Out += "]]></text>";
    Place += Text.Advances[I] * Scale;
  }
  return Out;
}

}  // namespace

std::string FitEmfText(std::string_view Svg, std::span<const uint8_t> Emf) {
  const std::vector<TPlacedText> Texts = PlacedTexts(Emf);
  if (Texts.empty()) return std::string(Svg);
  constexpr std::string_view kText = "<text", kTextEnd = "</text>";
  std::string Out;
  Out.reserve(Svg.size());
  size_t Pos = 0, Next = 0;
  while (Next < Texts.size()) {
    const size_t Tag = Svg.find(kText, Pos);
    if (Tag == std::string_view::npos) break;
    const size_t Close = Svg.find('>', Tag);
    const size_t End = Close == std::string_view::npos
                           ? std::string_view::npos
                           : Svg.find(kTextEnd, Close);
    if (End == std::string_view::npos) break;
    if (!StartsTag(Svg.substr(Tag), kText)) {
      Out.append(Svg.substr(Pos, Close + 1 - Pos));
      Pos = Close + 1;
      continue;
    }
    // The record this element draws: the next one with its characters
    // (libemf2svg writes no element for some, as for empty text).
    const std::string_view Characters =
        Content(Svg.substr(Close + 1, End - Close - 1));
    size_t Match = Next;
    while (Match < Texts.size() && Texts[Match].Utf8 != Characters) ++Match;
    const size_t After = End + kTextEnd.size();
    std::string Placed;
    if (Match < Texts.size()) {
      Placed = PlaceCharacters(Svg.substr(Tag, Close + 1 - Tag), Texts[Match]);
      Next = Match + 1;
    }
    Out.append(Svg.substr(Pos, Tag - Pos));
    if (Placed.empty())
      Out.append(Svg.substr(Tag, After - Tag));
    else
      Out += Placed;
    Pos = After;
  }
  Out.append(Svg.substr(Pos));
  return Out;
}

}  // namespace kerfa
