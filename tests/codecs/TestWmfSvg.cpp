// The repairs made to libwmf's SVG before it is drawn.
#include <gtest/gtest.h>

#include <string>

#include "codecs/WmfSvg.h"

namespace kerfa {
namespace {

// Polylines gain a leading fill:none, while polygons are left alone. Text bytes in code page 1252
// become UTF-8. Symbol-font letters become their Greek and mathematical characters under
// Liberation Serif, and the font name is matched regardless of case. XML special characters are
// escaped and control bytes dropped. Each text element's font is judged on its own.
TEST(WmfSvg, PolylinesGetNoFillAndTextBecomesWellFormedUtf8) {
  const struct {
    const char* Name;
    std::string In;
    std::string Out;
  } Cases[] = {
      {"polyline", "<polyline points=\"1,2 3,4\"\n\tstyle=\"stroke:black\" />",
       "<polyline points=\"1,2 3,4\"\n\tstyle=\"fill:none; stroke:black\" />"},
      {"polygon untouched", "<polygon points=\"1,2\" style=\"fill:red\" />",
       "<polygon points=\"1,2\" style=\"fill:red\" />"},
      {"code page 1252",
       "<text x=\"0\" style=\"font-family:Arial; font-size:9\"\n\t>caf\xE9 "
       "\x80</text>",
       "<text x=\"0\" style=\"font-family:Arial; font-size:9\"\n\t>caf\xC3\xA9 "
       "\xE2\x82\xAC</text>"},
      {"Symbol letters and signs",
       "<text style=\"font-family:Symbol; fill:black\">ab\xA5 D</text>",
       "<text style=\"font-family:'Liberation Serif'; fill:black\">"
       "\xCE\xB1\xCE\xB2"
       "\xE2\x88\x9E \xCE\x94</text>"},
      {"XML characters escaped, control bytes dropped",
       "<text style=\"font-family:Arial\">a<b&c>\x01\x1F"
       "d</text>",
       "<text style=\"font-family:Arial\">a&lt;b&amp;c&gt;d</text>"},
      {"two texts, fonts of their own",
       "<svg><text style=\"font-family:symbol\">p</text>"
       "<text style=\"font-family:Times\">p</text></svg>",
       "<svg><text style=\"font-family:'Liberation Serif'\">\xCF\x80</text>"
       "<text style=\"font-family:Times\">p</text></svg>"},
  };
  // Each case compares the whole repaired string, so spacing, line breaks and attribute order must
  // survive unchanged.
  for (const auto& C : Cases) EXPECT_EQ(RepairWmfSvg(C.In), C.Out) << C.Name;
}

// Under a window extent that points left or up libwmf gives shapes
// negative sizes, which SVG does not draw at all.
TEST(WmfSvg, ShapesOfAMirroredMappingGetPositiveSizes) {
  // A negative width moves x back by the width, for example 97.5 - 36.25 = 61.25, and the same
  // holds for height and y (48.5 - 13.5 = 35). Corner and ellipse radii only lose their sign.
  // Changed values are printed with six decimals, untouched ones keep their text, and an element
  // with an unreadable number is left entirely as it is.
  const struct {
    const char* Name;
    std::string In;
    std::string Out;
  } Cases[] = {
      {"rect, negative width",
       "<rect x=\"97.5\" y=\"1.25\" width=\"-36.25\" height=\"27\" "
       "style=\"fill:red\" />",
       "<rect x=\"61.250000\" y=\"1.25\" width=\"36.250000\" height=\"27\" "
       "style=\"fill:red\" />"},
      {"rect, negative height and corner radius",
       "<rect x=\"4\"\n\ty=\"48.5\" width=\"12\" height=\"-13.5\" rx=\"6\" "
       "ry=\"-6.5\" />",
       "<rect x=\"4\"\n\ty=\"35.000000\" width=\"12\" height=\"13.500000\" "
       "rx=\"6\" ry=\"6.500000\" />"},
      {"ellipse radii",
       "<ellipse cx=\"19.5\" cy=\"31\" rx=\"-18.25\" ry=\"-17\" />",
       "<ellipse cx=\"19.5\" cy=\"31\" rx=\"18.250000\" ry=\"17.000000\" />"},
      {"image, both", "<image x=\"10\" y=\"20\" width=\"-5\" height=\"-5\" />",
       "<image x=\"5.000000\" y=\"15.000000\" width=\"5.000000\" "
       "height=\"5.000000\" />"},
      {"positive sizes untouched",
       "<rect x=\"1\" y=\"2\" width=\"3\" height=\"4\" />",
       "<rect x=\"1\" y=\"2\" width=\"3\" height=\"4\" />"},
      {"a number it cannot read left as it is",
       "<rect x=\"a\" y=\"2\" width=\"-3\" height=\"4\" />",
       "<rect x=\"a\" y=\"2\" width=\"-3\" height=\"4\" />"},
  };
  // As above, the whole output string is compared, so the six-decimal formatting of repaired
  // values is part of what is checked.
  for (const auto& C : Cases) EXPECT_EQ(RepairWmfSvg(C.In), C.Out) << C.Name;
}

}  // namespace
}  // namespace kerfa
