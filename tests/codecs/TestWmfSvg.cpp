// The repairs made to libwmf's SVG before it is drawn.
#include <gtest/gtest.h>

#include <string>

#include "codecs/WmfSvg.h"

namespace kerfa {
namespace {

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
       "<text style=\"font-family:serif; fill:black\">\xCE\xB1\xCE\xB2"
       "\xE2\x88\x9E \xCE\x94</text>"},
      {"XML characters escaped, control bytes dropped",
       "<text style=\"font-family:Arial\">a<b&c>\x01\x1F"
       "d</text>",
       "<text style=\"font-family:Arial\">a&lt;b&amp;c&gt;d</text>"},
      {"two texts, fonts of their own",
       "<svg><text style=\"font-family:symbol\">p</text>"
       "<text style=\"font-family:Times\">p</text></svg>",
       "<svg><text style=\"font-family:serif\">\xCF\x80</text>"
       "<text style=\"font-family:Times\">p</text></svg>"},
  };
  for (const auto& C : Cases) EXPECT_EQ(RepairWmfSvg(C.In), C.Out) << C.Name;
}

}  // namespace
}  // namespace kerfa
