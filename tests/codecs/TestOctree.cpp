#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "codecs/Octree.h"

namespace kerfa {
namespace {

struct TRgb {
  uint8_t R, G, B;
  friend bool operator==(const TRgb&, const TRgb&) = default;
};

// One row of pixels in the given order.
Bitmap Row(const std::vector<TRgb>& Pixels) {
  Bitmap Picture(int32_t(Pixels.size()), 1);
  for (size_t X = 0; X < Pixels.size(); ++X)
    Picture.SetPixel(int32_t(X), 0, RGB(Pixels[X].R, Pixels[X].G, Pixels[X].B));
  return Picture;
}

TBGR Bgr(TRgb C) { return TBGR{C.B, C.G, C.R}; }

struct TQuantized {
  std::vector<TRgb> Palette;
  int32_t LeafLevel = 0;
};

TQuantized Quantize(TOctreeQuantizer& Quantizer) {
  EXPECT_TRUE(Quantizer.BuildTree());
  std::array<uint8_t, 768> Table{};
  const int32_t Count = Quantizer.BuildPalette(Table);
  TQuantized Result;
  for (int32_t I = 0; I < Count; ++I)
    Result.Palette.push_back(
        {Table[I * 3], Table[I * 3 + 1], Table[I * 3 + 2]});
  Result.LeafLevel = Quantizer.LeafLevel();
  return Result;
}

// The order of a depth-first walk with children 0..7: the red, green and
// blue bits interleaved from the top bit down.
uint32_t TreeOrder(TRgb C) {
  uint32_t Key = 0;
  for (int Bit = 7; Bit >= 0; --Bit)
    Key = (Key << 3) | (((C.R >> Bit) & 1) << 2) | (((C.G >> Bit) & 1) << 1) |
          ((C.B >> Bit) & 1);
  return Key;
}

TEST(Octree, OneColourGivesOneEntry) {
  const Bitmap Picture = Row(std::vector<TRgb>(6, TRgb{12, 200, 7}));
  TOctreeQuantizer Quantizer(Picture, 255);
  const TQuantized Q = Quantize(Quantizer);
  EXPECT_EQ(Q.Palette, (std::vector<TRgb>{{12, 200, 7}}));
  EXPECT_EQ(Quantizer.IndexOf(TBGR{7, 200, 12}), 0);
}

TEST(Octree, UpTo255ColoursAreKeptExactlyInTreeOrder) {
  std::vector<TRgb> Colours;
  for (int I = 0; I < 255; ++I)
    Colours.push_back({uint8_t(I * 37), uint8_t(255 - I), uint8_t(I * 11)});
  const Bitmap Picture = Row(Colours);
  TOctreeQuantizer Quantizer(Picture, 255);
  const TQuantized Q = Quantize(Quantizer);

  std::vector<TRgb> Expected = Colours;
  std::sort(Expected.begin(), Expected.end(),
            [](TRgb A, TRgb B) { return TreeOrder(A) < TreeOrder(B); });
  EXPECT_EQ(Q.Palette, Expected);
  for (const TRgb& C : Colours)
    EXPECT_EQ(Q.Palette[size_t(Quantizer.IndexOf(Bgr(C)))], C);
}

// 128 pairs of colours, each pair differing only in the last bit of blue, so
// that each pair shares one node of level 7: the 256th colour forces one
// merge at level 7.
std::vector<TRgb> Pairs() {
  std::vector<TRgb> Colours;
  for (int I = 0; I < 128; ++I) {
    const TRgb C{uint8_t(I * 2), uint8_t(I), uint8_t(I * 2)};
    Colours.push_back(C);
    Colours.push_back({C.R, C.G, uint8_t(C.B + 1)});
  }
  return Colours;
}

TEST(Octree, With256ColoursTheMostRecentlyListedOfEqualCountsMerges) {
  const std::vector<TRgb> Colours = Pairs();
  const Bitmap Picture = Row(Colours);
  TOctreeQuantizer Quantizer(Picture, 255);
  const TQuantized Q = Quantize(Quantizer);

  // All level-7 nodes hold two pixels: the last pair listed merges, into
  // (254, 127, (254 + 255) div 2).
  ASSERT_EQ(Q.Palette.size(), 255u);
  EXPECT_EQ(Q.Palette.back(), (TRgb{254, 127, 254}));
  EXPECT_EQ(Quantizer.IndexOf(Bgr({254, 127, 254})), 254);
  EXPECT_EQ(Quantizer.IndexOf(Bgr({254, 127, 255})), 254);
  EXPECT_EQ(Q.LeafLevel, 8);
}

TEST(Octree, With256ColoursTheNodeWithFewestPixelsMergesAndTruncates) {
  // Black and (1, 1, 1) share a level-7 node and appear once each; every
  // other colour appears twice.
  std::vector<TRgb> Pixels;
  for (int I = 1; I < 128; ++I) {
    const TRgb C{uint8_t(I * 2), uint8_t(I * 2), uint8_t(I * 2)};
    const TRgb D{uint8_t(I * 2 + 1), uint8_t(I * 2 + 1), uint8_t(I * 2 + 1)};
    Pixels.insert(Pixels.end(), {C, C, D, D});
  }
  Pixels.insert(Pixels.end(), {{0, 0, 0}, {1, 1, 1}});
  // The merge happens at the last pixel; before it the (0,0,0)/(1,1,1)
  // node is the only one holding fewer than four pixels.
  const Bitmap Picture = Row(Pixels);
  TOctreeQuantizer Quantizer(Picture, 255);
  const TQuantized Q = Quantize(Quantizer);

  ASSERT_EQ(Q.Palette.size(), 255u);
  EXPECT_EQ(Q.Palette.front(), (TRgb{0, 0, 0}));  // (0 + 1) div 2
  EXPECT_EQ(Quantizer.IndexOf(Bgr({0, 0, 0})), 0);
  EXPECT_EQ(Quantizer.IndexOf(Bgr({1, 1, 1})), 0);
  EXPECT_EQ(Q.Palette[1], (TRgb{2, 2, 2}));
  EXPECT_EQ(Q.Palette[2], (TRgb{3, 3, 3}));
}

// Worked by hand through the tree: which node merges, the leaf level it
// leaves behind and the truncated averages.
TEST(Octree, ReductionOrderAndLeafLevel) {
  struct Case {
    const char* Name;
    int32_t MaxColors;
    std::vector<TRgb> Pixels;
    std::vector<TRgb> Palette;
    int32_t LeafLevel;
  };
  const Case Cases[] = {
      // Black and white part at the root: the root itself merges, and the
      // leaf level becomes 1; later pixels stop at the root.
      {"root merges",
       1,
       {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}},
       {{170, 85, 85}},
       1},
      // 0 and 33 part at level 2, 64 leaves at level 1: level 2 is the
      // deepest list, so 0 and 33 merge (16) and the leaf level becomes 3.
      // 97 then parts from 64 at level 2 under the new leaf level: that
      // node merges (80) and the leaf level stays.
      {"deepest list first",
       2,
       {{0, 0, 0}, {64, 0, 0}, {33, 0, 0}, {97, 0, 0}},
       {{16, 0, 0}, {80, 0, 0}},
       3},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const Bitmap Picture = Row(C.Pixels);
    TOctreeQuantizer Quantizer(Picture, C.MaxColors);
    const TQuantized Q = Quantize(Quantizer);
    EXPECT_EQ(Q.Palette, C.Palette);
    EXPECT_EQ(Q.LeafLevel, C.LeafLevel);
    EXPECT_LE(Quantizer.LeafCount(), C.MaxColors);
  }
}

TEST(Octree, ManyColoursStayWithinTheLimit) {
  Bitmap Picture(64, 64);
  for (int32_t Y = 0; Y < 64; ++Y)
    for (int32_t X = 0; X < 64; ++X)
      Picture.SetPixel(
          X, Y, RGB(uint8_t(X * 4), uint8_t(Y * 4), uint8_t((X ^ Y) * 4)));
  TOctreeQuantizer Quantizer(Picture, 255);
  const TQuantized Q = Quantize(Quantizer);
  EXPECT_LE(Q.Palette.size(), 255u);
  EXPECT_GT(Q.Palette.size(), 128u);
  // Each pixel maps to an entry whose colour is close: merged nodes below
  // the leaf level differ from their pixels only in the low bits.
  const int Slack = 512 >> Q.LeafLevel;
  for (int32_t Y = 0; Y < 64; ++Y)
    for (int32_t X = 0; X < 64; ++X) {
      const TColor P = Picture.Pixel(X, Y);
      const int32_t I = Quantizer.IndexOf(ColorToBGR(P));
      ASSERT_LT(size_t(I), Q.Palette.size());
      EXPECT_LT(std::abs(Q.Palette[size_t(I)].R - GetRValue(P)), Slack);
      EXPECT_LT(std::abs(Q.Palette[size_t(I)].G - GetGValue(P)), Slack);
      EXPECT_LT(std::abs(Q.Palette[size_t(I)].B - GetBValue(P)), Slack);
    }
}

// A node holding more than 2^32 / 255 pixels of a bright colour: its sums
// need more than 32 bits.
TEST(Octree, AverageOfAVeryLargeNode) {
  Bitmap Picture(4200, 4100);  // white
  TOctreeQuantizer Quantizer(Picture, 255);
  const TQuantized Q = Quantize(Quantizer);
  EXPECT_EQ(Q.Palette, (std::vector<TRgb>{{255, 255, 255}}));
}

}  // namespace
}  // namespace kerfa
