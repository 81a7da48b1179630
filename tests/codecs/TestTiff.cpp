#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "codecs/Tiff.h"
#include "common/ByteStream.h"
#include "common/Exceptions.h"
#include "support/TestData.h"

namespace kerfa {
namespace {

using test::TempDir;

// The error message of a read, or "" when it succeeds.
std::string ReadError(std::span<const uint8_t> Data, int32_t Page = 0) {
  try {
    ReadTiff(Data, Page);
    return "";
  } catch (const EInvalidGraphic& E) {
    return E.what();
  }
}

// 4-bit grey: other viewers scale by 17 (15 -> 255), this reader by 16
// (15 -> 240).
void ScaleGrey4(test::RgbaImage& Reference) {
  for (size_t I = 0; I < Reference.Rgba.size(); ++I)
    if (I % 4 != 3) Reference.Rgba[I] = Reference.Rgba[I] / 17 * 16;
}

// Files made by libtiff's tools and ImageMagick from one small picture of odd
// width, decoded by ImageMagick (through libtiff) into the reference PNG.
class TiffOracle : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* Tool :
         {"/usr/bin/convert", "tiffcp", "pnmtotiff", "ppmtopgm"})
      if (!test::HaveProgram(Tool)) return;
    Dir = new TempDir;
    const std::string D = Dir->Path() + "/";
    // 37 x 23: rows of 1-bit and 4-bit data end inside a byte.
    const std::string Make =
        "cd " + D +
        " && /usr/bin/convert -size 37x23 gradient:orange-navy"
        " -fill white -draw 'circle 18,11 18,3' -fill black"
        " -draw 'rectangle 2,2 9,6' -depth 8 src.ppm"
        " && ppmtopgm src.ppm > src.pgm"
        " && /usr/bin/convert src.pgm -threshold 50% src.pbm"
        " && /usr/bin/convert src.ppm -compress none rgb.tif"
        " && /usr/bin/convert src.pgm -compress none grey8.tif"
        " && /usr/bin/convert src.pgm -depth 4 -compress none grey4.tif"
        " && /usr/bin/convert src.ppm -colors 12 -type palette -compress none"
        " palette.tif"
        " && /usr/bin/convert src.ppm -colors 12 -type palette -depth 4"
        " -compress none palette4.tif"
        " && pnmtotiff -miniswhite src.pbm > bw-white.tif"
        " && pnmtotiff -minisblack src.pbm > bw-black.tif";
    if (test::RunCommand(Make) != 0) {
      delete Dir;
      Dir = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete Dir;
    Dir = nullptr;
  }
  void SetUp() override {
    if (!Dir)
      GTEST_SKIP() << "/usr/bin/convert, libtiff tools or netpbm missing";
  }
  static inline TempDir* Dir = nullptr;
};

TEST_F(TiffOracle, DecodesWhatLibtiffWrites) {
  struct Case {
    const char* Source;
    const char* Options;  // tiffcp options; empty: the source itself
    PixelFormat Format;
  };
  const Case Cases[] = {
      {"rgb.tif", "-c none -L", PixelFormat::pf24bit},
      {"rgb.tif", "-c none -B", PixelFormat::pf24bit},
      {"rgb.tif", "-c lzw -B -r 5", PixelFormat::pf24bit},
      {"rgb.tif", "-c lzw:2 -L -r 4", PixelFormat::pf24bit},
      {"rgb.tif", "-c lzw:2 -B", PixelFormat::pf24bit},
      {"rgb.tif", "-c packbits -B -r 3", PixelFormat::pf24bit},
      {"rgb.tif", "-p separate -c none -r 7", PixelFormat::pf24bit},
      {"rgb.tif", "-p separate -c lzw:2 -B -r 6", PixelFormat::pf24bit},
      {"grey8.tif", "-c lzw:2 -r 5", PixelFormat::pf24bit},
      {"grey8.tif", "-c packbits -B", PixelFormat::pf24bit},
      {"grey4.tif", "-c none", PixelFormat::pf24bit},
      {"grey4.tif", "-c lzw -B -r 2", PixelFormat::pf24bit},
      {"palette.tif", "-c lzw -B", PixelFormat::pf24bit},
      {"palette.tif", "-c packbits", PixelFormat::pf24bit},
      {"palette4.tif", "-c none -B", PixelFormat::pf24bit},
      {"bw-white.tif", "-c none -B", PixelFormat::pf1bit},
      {"bw-black.tif", "-c none -L", PixelFormat::pf1bit},
      {"bw-white.tif", "-c lzw -r 5", PixelFormat::pf1bit},
      {"bw-black.tif", "-c packbits -B", PixelFormat::pf1bit},
      {"bw-white.tif", "-c g3 -r 4", PixelFormat::pf1bit},
      {"bw-black.tif", "-c g3 -B", PixelFormat::pf1bit},
      {"bw-white.tif", "-c g3:2d -r 6", PixelFormat::pf1bit},
      {"bw-black.tif", "-c g3:2d:fill -B", PixelFormat::pf1bit},
      {"bw-white.tif", "-c g4 -B -r 9", PixelFormat::pf1bit},
      {"bw-black.tif", "-c g4", PixelFormat::pf1bit},
      {"bw-white.tif", "-c g4 -f lsb2msb", PixelFormat::pf1bit},
      {"bw-black.tif", "-c g3:2d -f lsb2msb", PixelFormat::pf1bit},
      {"bw-white.tif", "-c g3 -f lsb2msb -B", PixelFormat::pf1bit},
  };
  int N = 0;
  for (const Case& C : Cases) {
    const std::string Name = Dir->File("case" + std::to_string(N++) + ".tif");
    const std::string Command =
        std::string("tiffcp ") + C.Options + " " + Dir->File(C.Source) + " " +
        Name + " && /usr/bin/convert " + Name + " " + Name + ".png";
    SCOPED_TRACE(std::string(C.Source) + " " + C.Options);
    ASSERT_EQ(test::RunCommand(Command), 0);
    const auto Bytes = ReadFileBytes(Name);
    TTiffPage Page;
    ASSERT_NO_THROW(Page = ReadTiff(Bytes, 0));
    EXPECT_EQ(Page.PageCount, 1);
    EXPECT_EQ(Page.Picture.Format(), C.Format);
    auto Reference = test::LoadRgba(Name + ".png");
    const std::string Source = C.Source;
    if (Source == "grey4.tif") ScaleGrey4(Reference);
    // 16-bit palette entries: ImageMagick divides by 257, this reader keeps
    // the high byte.
    const int Tol = Source.starts_with("palette") ? 1 : 0;
    EXPECT_TRUE(test::MatchesReference(Page.Picture, Reference, Tol));
  }
}

// Manifest rows whose outcome is this reader's own rule rather than what
// other viewers show: pixel layouts it does not decode fail, planar layouts
// other than 8-bit RGB are left white, 4-bit grey is scaled by 16 (not 17).
const std::map<std::string, std::string> kOwnRule = {
    {"tiff/pillow/hopper_gray_4bpp.tif", "grey4"},
    // libtiff 4.5 (and so ImageMagick) turns this page blank; the data is a
    // page of text, which is what this reader shows.
    {"tiff/libtiff/testfax3_bug54_1dnoEOL.tif", "content"},
    {"tiff/libtiff/palette-1c-1b.tiff", "fail"},  // palette needs 4 or 8 bits
    {"tiff/pillow/multipage.tiff", "fail"},       // 1-bit palette
    {"tiff/libtiff/minisblack-2c-8b-alpha.tiff", "white"},  // planar grey+alpha
    {"tiff/serenity/alpha_predictor.tiff", "fail"},         // four samples
    {"tiff/serenity/rgb_palette_alpha.tiff", "fail"},       // palette + alpha
    {"tiff/pillow/pil136.tiff", "fail"},
    {"tiff/zigimg/sample-rgba-lzw.tiff", "fail"},
    {"tiff/pillow/hopper2.tif", "fail"},  // 2-bit grey
    {"tiff/pillow/hopper2I.tif", "fail"},
    {"tiff/pillow/hopper2R.tif", "fail"},
    {"tiff/pillow/hopper2IR.tif", "fail"},
};

TEST(TiffManifest, ThirdPartyFiles) {
  KERFA_REQUIRE_TESTDATA();
  const auto Rows = test::ManifestRows("tiff");
  ASSERT_FALSE(Rows.empty());
  for (const auto& Row : Rows) {
    SCOPED_TRACE(Row.Path + " (" + Row.Expect + ")");
    const auto Bytes = ReadFileBytes(test::TestDataPath(Row.Path));
    std::string Expect = Row.Expect;
    if (auto It = kOwnRule.find(Row.Path); It != kOwnRule.end())
      Expect = It->second;
    TTiffPage Page;
    std::string Error;
    try {
      Page = ReadTiff(Bytes, 0);
    } catch (const EInvalidGraphic& E) {
      Error = E.what();
    }
    if (Expect == "nocrash") continue;
    if (Expect == "fail") {
      EXPECT_NE(Error, "");
      continue;
    }
    if (Expect == "either" && !Error.empty()) continue;
    ASSERT_EQ(Error, "");
    if (Expect == "white") {
      const Bitmap White(Page.Picture.Width(), Page.Picture.Height(),
                         Page.Picture.Format());
      EXPECT_TRUE(Page.Picture == White);
      continue;
    }
    if (Expect == "content") {
      int Black = 0;
      for (int32_t Y = 0; Y < Page.Picture.Height(); ++Y)
        for (int32_t X = 0; X < Page.Picture.Width(); ++X)
          Black += Page.Picture.Pixel(X, Y) == clBlack;
      EXPECT_GT(Black, Page.Picture.Width() * 10);
      continue;
    }
    if (Row.Ref.empty() || Row.Ref == "-") continue;
    auto Reference = test::LoadRgba(test::TestDataPath(Row.Ref));
    if (Expect == "grey4") ScaleGrey4(Reference);
    EXPECT_TRUE(test::MatchesReference(Page.Picture, Reference, Row.Tol));
  }
}

}  // namespace
}  // namespace kerfa
