#include "codecs/WmfSvg.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "codecs/SvgTags.h"
#include "common/MyProc.h"

namespace kerfa {
namespace {

// Bytes 0x80..0x9F of Windows code page 1252; 0 where it defines none.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The Symbol font's characters at 0x20..0x7F and 0xA0..0xFF, after the
// Unicode mapping of the Symbol encoding; 0 where the font has none.
// NOTE: the arrows' horizontal extension (0xBE, U+23AF) is drawn as the
// horizontal bar U+2015, which the face Symbol text is drawn in has.
constexpr std::array<char16_t, 96> kSymbolLow = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028,
    0x0029, 0x2217, 0x002B, 0x002C, 0x2212, 0x002E, 0x002F, 0x0030, 0x0031,
    0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A,
    0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x2245, 0x0391, 0x0392, 0x03A7,
    0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B,
    0x039C, 0x039D, 0x039F, 0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5,
    0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5,
    0x005F, 0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,
    0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0,
    0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8,
    0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0};
constexpr std::array<char16_t, 96> kSymbolHigh = {
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666,
    0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193, 0x00B0, 0x00B1,
    0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260, 0x2261,
    0x2248, 0x2026, 0x23D0, 0x2015, 0x21B5, 0x2135, 0x2111, 0x211C, 0x2118,
    0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284, 0x2282,
    0x2286, 0x2208, 0x2209, 0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F,
    0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2,
    0x21D3, 0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C,
    0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA, 0,
    0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4,
    0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, 0};

char32_t Cp1252(uint8_t Byte) {
  if (Byte >= 0x80 && Byte < 0xA0) return kCp1252High[Byte - 0x80];
  return Byte;
}

// NOTE: a Symbol byte without a character of its own is read as code page
// 1252, which at least keeps it visible.
char32_t Symbol(uint8_t Byte) {
  char32_t C = 0;
  if (Byte >= 0x20 && Byte < 0x80) C = kSymbolLow[Byte - 0x20];
  if (Byte >= 0xA0) C = kSymbolHigh[Byte - 0xA0];
  return C ? C : Cp1252(Byte);
}

void AppendText(std::string& Out, std::string_view Text, bool IsSymbol) {
  for (const char Raw : Text) {
    const uint8_t Byte = uint8_t(Raw);
    const char32_t C = IsSymbol ? Symbol(Byte) : Cp1252(Byte);
    if (C == 0 || C < 0x20) continue;  // XML 1.0 has no place for them
    switch (C) {
      case '<':
        Out += "&lt;";
        break;
      case '>':
        Out += "&gt;";
        break;
      case '&':
        Out += "&amp;";
        break;
      default:
        AppendUtf8(Out, C);
    }
  }
}

// A shape libwmf sized with a negative width or height (a window extent
// that points left or up mirrors the mapping), which SVG does not draw:
// the same area with its sizes made positive. Tag is the shape's start
// tag; Origin and Size name its x and width, or y and height, or no origin
// and a radius.
void MakeSizePositive(std::string& Tag, std::string_view Origin,
                      std::string_view Size) {
  const std::optional<double> Extent = NumberAttribute(Tag, Size);
  if (!Extent || !(*Extent < 0)) return;
  if (!Origin.empty()) {
    const std::optional<double> Start = NumberAttribute(Tag, Origin);
    if (!Start) return;
    SetNumberAttribute(Tag, Origin, *Start + *Extent);
  }
  SetNumberAttribute(Tag, Size, -*Extent);
}

// A pen narrower than a pixel as libwmf scales it (a pen of width 0 or 1
// in a large window): GDI draws every pen at least one pixel wide.
void WidenHairline(std::string& Tag) {
  constexpr std::string_view kStrokeWidth = "stroke-width:";
  const size_t At = Tag.find(kStrokeWidth);
  if (At == std::string::npos) return;
  const size_t First = At + kStrokeWidth.size();
  const size_t Last = Tag.find_first_of(";\"", First);
  if (Last == std::string::npos) return;
  double Width;
  const auto [End, Error] =
      std::from_chars(Tag.data() + First, Tag.data() + Last, Width);
  if (Error == std::errc() && End == Tag.data() + Last && Width < 1)
    Tag.replace(First, Last - First, "1");
}

// Any start tag but a text's, repaired.
std::string RepairedShape(std::string_view Tag) {
  std::string Result(Tag);
  if (StartsTag(Tag, "<polyline")) {
    constexpr std::string_view kStyle = "style=\"";
    const size_t Style = Result.find(kStyle);
    if (Style != std::string::npos)
      Result.insert(Style + kStyle.size(), "fill:none; ");
  }
  MakeSizePositive(Result, "x", "width");
  MakeSizePositive(Result, "y", "height");
  // The radii of an ellipse and of a rectangle's corners.
  MakeSizePositive(Result, "", "rx");
  MakeSizePositive(Result, "", "ry");
  WidenHairline(Result);
  return Result;
}

constexpr std::string_view kFamily = "font-family:";
constexpr std::string_view kSymbolFace = "'Liberation Serif'";

// Where the family name of a text's style lies in Tag: its offset and
// length, without quotes and spaces; length 0 when there is none.
std::pair<size_t, size_t> FamilyName(std::string_view Tag) {
  const size_t At = Tag.find(kFamily);
  if (At == std::string_view::npos) return {0, 0};
  size_t Begin = At + kFamily.size();
  size_t End = Tag.find_first_of(";\"", Begin);
  if (End == std::string_view::npos) End = Tag.size();
  while (Begin < End && (Tag[Begin] == ' ' || Tag[Begin] == '\'')) ++Begin;
  while (End > Begin && (Tag[End - 1] == ' ' || Tag[End - 1] == '\'')) --End;
  return {Begin, End - Begin};
}

bool IsSymbol(std::string_view Name) {
  constexpr std::string_view kSymbol = "symbol";
  if (Name.size() != kSymbol.size()) return false;
  for (size_t I = 0; I < Name.size(); ++I)
    if ((Name[I] | 0x20) != kSymbol[I]) return false;
  return true;
}

}  // namespace

std::string RepairWmfSvg(std::string_view Svg) {
  constexpr std::string_view kText = "<text", kTextEnd = "</text>";
  std::string Out;
  Out.reserve(Svg.size() + Svg.size() / 8);
  size_t Pos = 0;
  while (Pos < Svg.size()) {
    const size_t Tag = Svg.find('<', Pos);
    if (Tag == std::string_view::npos) break;
    const std::string_view Rest = Svg.substr(Tag);
    const size_t Close = Svg.find('>', Tag);
    if (Close == std::string_view::npos) break;
    if (!StartsTag(Rest, kText)) {
      Out.append(Svg.substr(Pos, Tag - Pos));
      Out += RepairedShape(Svg.substr(Tag, Close + 1 - Tag));
      Pos = Close + 1;
      continue;
    }
    // A text element: its characters and, for Symbol, its face.
    const size_t End = Svg.find(kTextEnd, Close);
    if (End == std::string_view::npos) {
      Out.append(Svg.substr(Pos, Close + 1 - Pos));
      Pos = Close + 1;
      continue;
    }
    const auto [NameAt, NameLength] = FamilyName(Svg.substr(Tag, Close - Tag));
    const bool Symbol = IsSymbol(Svg.substr(Tag + NameAt, NameLength));
    Out.append(Svg.substr(Pos, Tag - Pos));
    if (Symbol) {
      // NOTE: the Symbol face (and URW's twin of it, which fontconfig gives
      // for it) is a font of its own encoding, from which the SVG renderer
      // draws no Unicode characters. Liberation Serif, the Times twin the
      // program installs, has every one the table above gives.
      Out.append(Svg.substr(Tag, NameAt));
      Out += kSymbolFace;
      Out.append(Svg.substr(Tag + NameAt + NameLength,
                            Close + 1 - (Tag + NameAt + NameLength)));
    } else {
      Out.append(Svg.substr(Tag, Close + 1 - Tag));
    }
    AppendText(Out, Svg.substr(Close + 1, End - Close - 1), Symbol);
    Pos = End;
  }
  Out.append(Svg.substr(std::min(Pos, Svg.size())));
  return Out;
}

}  // namespace kerfa
