#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codecs/ImageHolder.h"
#include "codecs/Tiff.h"
#include "codecs/TiffLib.h"
#include "common/ByteStream.h"
#include "common/CodecFailure.h"
#include "common/Exceptions.h"
#include "common/PixelBudget.h"
#include "support/TestData.h"

namespace kerfa {
namespace {

using test::TempDir;

// Why a read fails; nothing when it succeeds.
std::optional<TCodecFailure> ReadFailure(std::span<const uint8_t> Data,
                                         int32_t Page = 0) {
  try {
    DecodeTiff(Data, Page);
    return std::nullopt;
  } catch (const ECodecFailure& E) {
    return E.Reason();
  }
}

// 4-bit grey: other viewers scale by 17 (15 -> 255), this reader by 16
// (15 -> 240).
void ScaleGrey4(test::RgbaImage& Reference) {
  for (size_t I = 0; I < Reference.Rgba.size(); ++I)
    if (I % 4 != 3) Reference.Rgba[I] = Reference.Rgba[I] / 17 * 16;
}

// What libtiff's tiff2rgba makes of File, composed over white as the
// program shows it; nothing when tiff2rgba refuses the file. Its output
// (uncompressed 8-bit RGBA, associated alpha) is read as stored.
std::optional<test::RgbaImage> Tiff2RgbaOverWhite(const std::string& File,
                                                  const TempDir& Dir) {
  const std::string Out = Dir.File("tiff2rgba.tif");
  if (test::RunCommand("tiff2rgba -c none '" + File + "' " + Out +
                       " 2>/dev/null") != 0)
    return std::nullopt;
  std::unique_ptr<TIFF, void (*)(TIFF*)> Tiff(TIFFOpen(Out.c_str(), "r"),
                                              TIFFClose);
  if (!Tiff) return std::nullopt;
  uint32_t Width = 0, Height = 0;
  uint16_t Samples = 0, Bits = 0;
  TIFFGetField(Tiff.get(), TIFFTAG_IMAGEWIDTH, &Width);
  TIFFGetField(Tiff.get(), TIFFTAG_IMAGELENGTH, &Height);
  TIFFGetField(Tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &Samples);
  TIFFGetField(Tiff.get(), TIFFTAG_BITSPERSAMPLE, &Bits);
  EXPECT_EQ(Samples, 4);
  EXPECT_EQ(Bits, 8);
  test::RgbaImage Image{int(Width), int(Height), {}};
  std::vector<uint8_t> Row(TIFFScanlineSize(Tiff.get()));
  for (uint32_t Y = 0; Y < Height; ++Y) {
    if (TIFFReadScanline(Tiff.get(), Row.data(), Y) < 0) return std::nullopt;
    for (uint32_t X = 0; X < Width; ++X) {
      const uint8_t* P = &Row[X * 4];
      for (int C = 0; C < 3; ++C)
        Image.Rgba.push_back(uint8_t(std::min(255, P[C] + 255 - P[3])));
      Image.Rgba.push_back(255);
    }
  }
  return Image;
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
    ASSERT_NO_THROW(Page = DecodeTiff(Bytes, 0));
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

// Whether our own reader shows the page itself: it decodes it, rather than
// refusing its variant or leaving its layout white.
bool OursDecodes(std::span<const uint8_t> Data) {
  try {
    return DecodeTiff(Data, 0).LayoutDecoded;
  } catch (const ECodecFailure& E) {
    return E.Reason() != TCodecFailure::cfUnsupported;
  }
}

TEST_F(TiffOracle, LibtiffReadsTheVariantsOursDoesNot) {
  // Sources besides the fixture's: unassociated alpha, 16-bit, 2-bit,
  // CMYK and floating-point samples.
  ASSERT_EQ(
      test::RunCommand(
          "cd " + Dir->Path() +
          " && /usr/bin/convert src.ppm \\( -size 37x23 gradient:white-black"
          " \\) -alpha off -compose copy_opacity -composite -compress none"
          " rgba.tif"
          " && /usr/bin/convert src.ppm -depth 16 -compress none rgb16.tif"
          " && /usr/bin/convert src.ppm -colorspace CMYK -compress none"
          " cmyk.tif"
          " && /usr/bin/convert src.ppm -define quantum:format=floating-point"
          // ImageMagick ends with status 1 over a warning of libtiff's.
          " -depth 32 -compress none float.tif 2>/dev/null; test -s float.tif"),
      0);
  const struct {
    const char* Kind;
    const char* Make;  // writes out.tif in the folder
  } Cases[] = {
      {"Adobe Deflate", "tiffcp -c zip:2 rgb.tif out.tif"},
      {"JPEG, YCbCr", "tiffcp -c jpeg -r 16 rgb.tif out.tif"},
      {"JPEG, grey", "tiffcp -c jpeg grey8.tif out.tif"},
      {"tiled", "tiffcp -t -c none rgb.tif out.tif"},
      {"tiled LZW, 16 x 16 tiles",
       "tiffcp -t -w 16 -l 16 -c lzw:2 rgb.tif out.tif"},
      {"tiled bilevel", "tiffcp -t -c zip bw-white.tif out.tif"},
      {"16-bit RGB", "cp rgb16.tif out.tif"},
      {"16-bit RGB, planar",
       "/usr/bin/convert rgb16.tif -interlace plane -compress lzw out.tif"},
      {"16-bit grey, Deflate",
       "/usr/bin/convert src.pgm -depth 16 -compress zip out.tif"},
      {"2-bit grey",
       "/usr/bin/convert src.pgm -depth 2 -compress none out.tif"},
      {"unassociated alpha", "cp rgba.tif out.tif"},
      {"alpha, planar", "tiffcp -p separate -c packbits rgba.tif out.tif"},
      {"CMYK", "cp cmyk.tif out.tif"},
      {"SGILog", "tiffcp -c sgilog float.tif out.tif"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Kind);
    ASSERT_EQ(test::RunCommand("cd " + Dir->Path() + " && " + C.Make), 0);
    const auto Bytes = ReadFileBytes(Dir->File("out.tif"));
    EXPECT_FALSE(OursDecodes(Bytes));
    const auto Reference = Tiff2RgbaOverWhite(Dir->File("out.tif"), *Dir);
    ASSERT_TRUE(Reference);
    TTiffPage Page;
    ASSERT_NO_THROW(Page = ReadTiff(Bytes, clWhite));
    EXPECT_EQ(Page.PageCount, 1);
    EXPECT_TRUE(test::MatchesReference(Page.Picture, *Reference, 1));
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
      Page = DecodeTiff(Bytes, 0);
    } catch (const ECodecFailure& E) {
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

// The files our reader refuses as a variant it does not decode, or leaves
// white, are read by libtiff as its tiff2rgba converts them; what tiff2rgba
// refuses fails with libtiff's reason.
TEST(TiffManifest, LibtiffReadsWhatOursDoesNot) {
  KERFA_REQUIRE_TESTDATA();
  const TempDir Dir;
  int Read = 0;
  for (const auto& Row : test::ManifestRows("tiff")) {
    SCOPED_TRACE(Row.Path + " (" + Row.Expect + ")");
    const std::string File = test::TestDataPath(Row.Path);
    const auto Bytes = ReadFileBytes(File);
    if (OursDecodes(Bytes)) continue;
    std::optional<TTiffPage> Page;
    std::string Detail;
    try {
      Page = ReadTiff(Bytes, clWhite);
    } catch (const ECodecFailure& E) {
      Detail =
          E.Reason() == TCodecFailure::cfTooLarge ? "too large" : E.Detail();
    }
    // Damaged files: anything but a crash, and tiff2rgba leaves the parts
    // it cannot decode undefined.
    if (Row.Expect == "nocrash") continue;
    const auto Reference = Tiff2RgbaOverWhite(File, Dir);
    if (!Reference) {
      EXPECT_FALSE(Page);
      EXPECT_NE(Detail, "");
      continue;
    }
    ASSERT_TRUE(Page) << Detail;
    EXPECT_TRUE(test::MatchesReference(Page->Picture, *Reference, 1));
    ++Read;
  }
  EXPECT_GT(Read, 0);
}

// A TIFF file built field by field: each page is a list of fields and
// strips; values longer than four bytes and strips go after the header.
struct TField {
  uint16_t Tag;
  uint16_t Type;  // 3 SHORT, 4 LONG, 5 RATIONAL
  std::vector<uint32_t> Values;
};

struct TPageSpec {
  std::vector<TField> Fields;
  std::vector<std::vector<uint8_t>> Strips;  // StripOffsets/Counts added
};

class TiffBuilder {
 public:
  explicit TiffBuilder(bool BigEndian) : FBig(BigEndian) {}

  std::vector<uint8_t> Build(const std::vector<TPageSpec>& Pages) {
    FOut.clear();
    Put(FBig ? 0x4D4D : 0x4949, 2);
    Put(42, 2);
    size_t Link = FOut.size();
    Put(0, 4);
    for (const TPageSpec& Page : Pages) {
      std::vector<TField> Fields = Page.Fields;
      if (!Page.Strips.empty()) {
        TField Offsets{273, 4, {}}, Counts{279, 4, {}};
        for (const auto& Strip : Page.Strips) {
          Offsets.Values.push_back(uint32_t(FOut.size()));
          Counts.Values.push_back(uint32_t(Strip.size()));
          FOut.insert(FOut.end(), Strip.begin(), Strip.end());
        }
        Fields.push_back(Offsets);
        Fields.push_back(Counts);
      }
      std::sort(Fields.begin(), Fields.end(),
                [](const TField& A, const TField& B) { return A.Tag < B.Tag; });
      std::vector<std::vector<uint8_t>> Values;  // each entry's value field
      for (const TField& F : Fields) {
        const size_t Size = F.Type == 3 ? 2 : F.Type == 4 ? 4 : 8;
        if (F.Values.size() * (F.Type == 5 ? 4 : Size) <= 4) {
          // Left-justified in the entry, in the file's byte order.
          std::vector<uint8_t> Field;
          for (uint32_t V : F.Values) Put(Field, V, Size);
          Field.resize(4);
          Values.push_back(Field);
          continue;
        }
        std::vector<uint8_t> Offset;
        Put(Offset, FOut.size(), 4);
        Values.push_back(Offset);
        for (uint32_t V : F.Values) Put(V, F.Type == 5 ? 4 : Size);
      }
      Patch(Link, FOut.size());
      Put(Fields.size(), 2);
      for (size_t I = 0; I < Fields.size(); ++I) {
        Put(Fields[I].Tag, 2);
        Put(Fields[I].Type, 2);
        Put(Fields[I].Type == 5 ? Fields[I].Values.size() / 2
                                : Fields[I].Values.size(),
            4);
        FOut.insert(FOut.end(), Values[I].begin(), Values[I].end());
      }
      Link = FOut.size();
      Put(0, 4);
    }
    return FOut;
  }

 private:
  void Put(uint64_t V, size_t Size) { Put(FOut, V, Size); }
  void Put(std::vector<uint8_t>& Out, uint64_t V, size_t Size) const {
    for (size_t I = 0; I < Size; ++I)
      Out.push_back(uint8_t(V >> (8 * (FBig ? Size - 1 - I : I))));
  }
  void Patch(size_t At, uint64_t V) {
    for (size_t I = 0; I < 4; ++I)
      FOut[At + I] = uint8_t(V >> (8 * (FBig ? 3 - I : I)));
  }
  bool FBig;
  std::vector<uint8_t> FOut;
};

// A grey page of Width x Height, 8 bits, one strip.
TPageSpec GreyPage(uint32_t Width, uint32_t Height, uint16_t WidthType = 4) {
  std::vector<uint8_t> Pixels(size_t(Width) * Height);
  for (size_t I = 0; I < Pixels.size(); ++I) Pixels[I] = uint8_t(I * 7);
  return {{{256, WidthType, {Width}},
           {257, 4, {Height}},
           {258, 3, {8}},
           {262, 3, {1}}},
          {Pixels}};
}

std::vector<uint8_t> Row24(const Bitmap& B, int32_t Y) {
  const uint8_t* Line = B.ScanLine(Y);
  return {Line, Line + size_t(B.Width()) * 3};
}

TEST(Tiff, DirectoryAndTagDefaults) {
  // Big-endian file with a SHORT width: the value sits in the upper half of
  // the entry's field.
  {
    const auto File = TiffBuilder(true).Build({GreyPage(640, 2, 3)});
    const TTiffPage Page = DecodeTiff(File, 0);
    EXPECT_EQ(Page.Picture.Width(), 640);
    EXPECT_EQ(Page.Picture.Height(), 2);
    EXPECT_EQ(Page.Picture.Pixel(1, 0), RGB(7, 7, 7));
    EXPECT_EQ(Page.Picture.Pixel(3, 1),
              RGB(uint8_t(643 * 7), uint8_t(643 * 7), uint8_t(643 * 7)));
  }
  // Three pages, no RowsPerStrip (one strip); resolution in centimetres.
  {
    TPageSpec Second = GreyPage(3, 5);
    Second.Fields.push_back({282, 5, {100, 1}});
    Second.Fields.push_back({283, 5, {300, 0}});
    Second.Fields.push_back({296, 3, {3}});
    for (bool Big : {false, true}) {
      const auto File =
          TiffBuilder(Big).Build({GreyPage(2, 2), Second, GreyPage(1, 1)});
      const TTiffPage First = DecodeTiff(File, 0);
      EXPECT_EQ(First.PageCount, 3);
      EXPECT_EQ(First.XResolution, 0);
      const TTiffPage Page = DecodeTiff(File, 1);
      EXPECT_EQ(Page.PageCount, 3);
      EXPECT_EQ(Page.Picture.Width(), 3);
      EXPECT_EQ(Page.Picture.Pixel(2, 4), RGB(98, 98, 98));  // pixel 14
      EXPECT_EQ(Page.XResolution, 254);
      EXPECT_EQ(Page.YResolution, 762);  // denominator 0 counts as 1
      EXPECT_EQ(ReadFailure(File, 3), TCodecFailure::cfBadHeader);
    }
  }
}

TEST(Tiff, PixelRules) {
  // Predictor 2 on RGB: each component is a running sum along the row.
  {
    TPageSpec Page{{{256, 3, {3}},
                    {257, 3, {1}},
                    {258, 3, {8, 8, 8}},
                    {277, 3, {3}},
                    {317, 3, {2}}},
                   {{10, 20, 30, 1, 2, 3, 250, 10, 0}}};
    const TTiffPage P = DecodeTiff(TiffBuilder(false).Build({Page}), 0);
    EXPECT_EQ(P.Picture.Pixel(0, 0), RGB(10, 20, 30));
    EXPECT_EQ(P.Picture.Pixel(1, 0), RGB(11, 22, 33));
    EXPECT_EQ(P.Picture.Pixel(2, 0), RGB(5, 32, 33));
  }
  // 4-bit grey: 15 becomes 240, and 15 with WhiteIsZero; odd width.
  for (auto [Photometric, Expected] : {std::pair{1u, 240}, std::pair{0u, 15}}) {
    TPageSpec Page{
        {{256, 3, {3}}, {257, 3, {2}}, {258, 3, {4}}, {262, 3, {Photometric}}},
        {{0xF0, 0x10, 0x2F, 0x00}}};
    const TTiffPage P = DecodeTiff(TiffBuilder(true).Build({Page}), 0);
    const uint8_t E = uint8_t(Expected);
    EXPECT_EQ(P.Picture.Pixel(0, 0), RGB(E, E, E));
    EXPECT_EQ(P.Picture.Pixel(1, 0), Photometric == 1 ? clBlack : clWhite);
    EXPECT_EQ(P.Picture.Pixel(1, 1), RGB(E, E, E));
  }
  // Planar RGB of two strips a plane (RowsPerStrip 1): strips 0, 2, 4 are
  // the red, green and blue of the top row, 1, 3, 5 of the second.
  {
    TPageSpec Page{{{256, 3, {2}},
                    {257, 3, {2}},
                    {258, 3, {8, 8, 8}},
                    {277, 3, {3}},
                    {278, 3, {1}},
                    {284, 3, {2}}},
                   {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}}};
    const TTiffPage P = DecodeTiff(TiffBuilder(false).Build({Page}), 0);
    EXPECT_EQ(Row24(P.Picture, 0), (std::vector<uint8_t>{9, 5, 1, 10, 6, 2}));
    EXPECT_EQ(Row24(P.Picture, 1), (std::vector<uint8_t>{11, 7, 3, 12, 8, 4}));
  }
  // A tiled page (no strips) is a white picture of the page's size.
  {
    TPageSpec Page{{{256, 3, {20}},
                    {257, 3, {10}},
                    {258, 3, {8, 8, 8}},
                    {277, 3, {3}},
                    {322, 3, {16}},
                    {323, 3, {16}}},
                   {}};
    const TTiffPage P = DecodeTiff(TiffBuilder(false).Build({Page}), 0);
    EXPECT_TRUE(P.Picture == Bitmap(20, 10, PixelFormat::pf24bit));
  }
}

TEST(Tiff, MalformedFiles) {
  TiffBuilder LE(false);
  auto With = [](TPageSpec Page, std::vector<TField> Extra) {
    for (auto& F : Extra) {
      std::erase_if(Page.Fields,
                    [&](const TField& G) { return G.Tag == F.Tag; });
      Page.Fields.push_back(F);
    }
    return Page;
  };
  auto NoStrips = GreyPage(2, 2);
  NoStrips.Strips.clear();
  const TPageSpec NoCounts = With(NoStrips, {{273, 4, {8}}});
  constexpr TCodecFailure Cut = TCodecFailure::cfTruncated;
  constexpr TCodecFailure Bad = TCodecFailure::cfBadHeader;
  constexpr TCodecFailure Unsupported = TCodecFailure::cfUnsupported;
  constexpr TCodecFailure TooLarge = TCodecFailure::cfTooLarge;
  const struct {
    const char* Name;
    std::vector<uint8_t> File;
    TCodecFailure Reason;
  } Cases[] = {
      {"no byte-order mark", {'I', 'M', 42, 0, 8, 0, 0, 0}, Bad},
      {"header only", {'I', 'I', 42, 0}, Cut},
      {"directory past the end", {'M', 'M', 0, 42, 0, 0, 1, 0}, Cut},
      {"empty directory", {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Bad},
      {"bits 8, 8, 16",
       LE.Build({With(GreyPage(2, 1),
                      {{258, 3, {8, 8, 16}}, {277, 3, {3}}, {262, 3, {2}}})}),
       Unsupported},
      {"2-bit grey", LE.Build({With(GreyPage(2, 1), {{258, 3, {2}}})}),
       Unsupported},
      {"RGB with four samples",
       LE.Build({With(GreyPage(2, 1),
                      {{258, 3, {8, 8, 8, 8}}, {277, 3, {4}}, {262, 3, {2}}})}),
       Unsupported},
      {"palette without ColorMap",
       LE.Build({With(GreyPage(2, 1), {{262, 3, {3}}})}), Bad},
      {"short ColorMap",
       LE.Build({With(GreyPage(2, 1),
                      {{262, 3, {3}}, {320, 3, std::vector<uint32_t>(700)}})}),
       Bad},
      {"no StripByteCounts", LE.Build({NoCounts}), Bad},
      {"JPEG compression", LE.Build({With(GreyPage(2, 1), {{259, 3, {7}}})}),
       Unsupported},
      {"too large", LE.Build({With(GreyPage(2, 1), {{256, 4, {70000}}})}),
       TooLarge},
      {"too many bytes",
       LE.Build({With(GreyPage(2, 1), {{256, 4, {60000}}, {257, 4, {60000}}})}),
       TooLarge},
      {"strips past the end",
       LE.Build({With(NoStrips, {{273, 4, {4000000000u, 4000000000u}},
                                 {279, 4, {1, 1}},
                                 {278, 3, {1}}})}),
       Cut},
      {"CCITT with 8-bit samples",
       LE.Build({With(GreyPage(2, 1), {{259, 3, {4}}})}), Unsupported},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(ReadFailure(C.File), C.Reason) << C.Name;
}

TEST(TiffLibtiff, RefusalsNameTheReason) {
  TiffBuilder LE(false);
  auto With = [](std::vector<TField> Extra) {
    TPageSpec Page = GreyPage(2, 1);
    Page.Strips = {std::vector<uint8_t>(64)};
    for (auto& F : Extra) {
      std::erase_if(Page.Fields,
                    [&](const TField& G) { return G.Tag == F.Tag; });
      Page.Fields.push_back(F);
    }
    return Page;
  };
  const struct {
    const char* Name;
    TPageSpec Page;
    const char* Reason;  // a part of libtiff's words
  } Cases[] = {
      {"32-bit floating-point samples", With({{258, 3, {32}}, {339, 3, {3}}}),
       "32-bit samples"},
      {"unknown compression", With({{259, 3, {12345}}}), "12345"},
      {"LogL without SGILog coding", With({{262, 3, {32844}}}),
       "Compression=34676"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    try {
      ReadTiff(LE.Build({C.Page}), clWhite);
      ADD_FAILURE() << "read";
    } catch (const ECodecFailure& E) {
      const std::string Message = CodecFailureMessage(
          TImageFormat::ifTiff, TCodecDirection::cdLoad, E, "page.tif");
      EXPECT_TRUE(Message.starts_with("cannot read TIFF: ")) << Message;
      EXPECT_NE(Message.find(C.Reason), std::string::npos) << Message;
    }
  }
  // What our reader refuses as damaged keeps its message.
  try {
    ReadTiff(LE.Build({With({{262, 3, {3}}})}), clWhite);  // no ColorMap
    ADD_FAILURE() << "read";
  } catch (const ECodecFailure& E) {
    EXPECT_EQ(CodecFailureMessage(TImageFormat::ifTiff, TCodecDirection::cdLoad,
                                  E, "page.tif"),
              "unrecognized TIFF");
  }
}

// A tiled page declaring far more pixels than its few bytes hold fails
// before libtiff is asked for a raster: here, over a budget the
// environment sets.
TEST(TiffLibtiff, HugeDeclaredSizeFailsFirst) {
  const TPageSpec Page{{{256, 4, {10000}},
                        {257, 4, {10000}},
                        {258, 3, {8}},
                        {259, 3, {8}},
                        {262, 3, {1}},
                        {322, 3, {16}},
                        {323, 3, {16}},
                        {324, 4, {8}},
                        {325, 4, {4}}},
                       {}};
  setenv(kMaxPixelsVariable, "89478485", 1);
  try {
    DecodeTiffWithLibtiff(TiffBuilder(false).Build({Page}), clWhite);
    ADD_FAILURE() << "read";
  } catch (const ECodecFailure& E) {
    EXPECT_EQ(E.Reason(), TCodecFailure::cfTooLarge);
    EXPECT_EQ(E.Limit(), TSizeLimit::slPixelBudget);
  }
  unsetenv(kMaxPixelsVariable);
}

TEST(Tiff, DamageAfterTheRequestedPageEndsThePageCount) {
  // Two sound pages whose last directory's next offset is then damaged.
  TiffBuilder LE(false);
  const auto Sound = LE.Build({GreyPage(3, 2), GreyPage(1, 1)});
  const uint32_t First = Sound[4] | Sound[5] << 8;
  const uint32_t Second = uint32_t(Sound.size() - 4 - 2 - 12 * 6);
  const struct {
    const char* Name;
    uint32_t Next;
  } Cases[] = {
      {"chain back to the first", First},
      {"chain to itself", Second},
      {"next directory past the end", 0xFFFFFF00u},
      {"next directory cut short", uint32_t(Sound.size() - 3)},
  };
  const TTiffPage Expected = DecodeTiff(Sound, 0);
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto File = Sound;
    std::memcpy(File.data() + File.size() - 4, &C.Next, 4);
    const TTiffPage Page = DecodeTiff(File, 0);
    EXPECT_EQ(Page.PageCount, 2);
    EXPECT_EQ(Page.Picture, Expected.Picture);
    EXPECT_EQ(DecodeTiff(File, 1).Picture.Width(), 1);
    // A page beyond the damage is not there to be read.
    EXPECT_TRUE(ReadFailure(File, 2));
  }
}

TEST(Tiff, ShortStripsLeaveRowsWhite) {
  // The strip holds one and a half rows of three; RowsPerStrip 0 reads as
  // one strip.
  TPageSpec Page{{{256, 3, {2}},
                  {257, 3, {3}},
                  {258, 3, {8}},
                  {262, 3, {1}},
                  {278, 3, {0}}},
                 {{10, 20, 30}}};
  for (uint16_t Compression : {1, 5, 32773}) {
    SCOPED_TRACE(Compression);
    TPageSpec P = Page;
    P.Fields.push_back({259, 3, {Compression}});
    if (Compression == 5) P.Strips = {{128, 2, 130, 129, 224}};  // 9-bit codes
    if (Compression == 32773) P.Strips = {{2, 10, 20, 30}};
    const TTiffPage Result = DecodeTiff(TiffBuilder(false).Build({P}), 0);
    EXPECT_EQ(Result.Picture.Pixel(1, 0), RGB(20, 20, 20));
    EXPECT_EQ(Result.Picture.Pixel(0, 1), clWhite);
    EXPECT_EQ(Result.Picture.Pixel(1, 2), clWhite);
  }
  // One strip of one row where the page needs three: the rows no strip
  // covers are white.
  TPageSpec OneStrip = Page;
  OneStrip.Fields.back() = {278, 3, {1}};
  const TTiffPage Missing = DecodeTiff(TiffBuilder(false).Build({OneStrip}), 0);
  EXPECT_EQ(Missing.Picture.Pixel(0, 0), RGB(10, 10, 10));
  for (int32_t Y : {1, 2}) EXPECT_EQ(Missing.Picture.Pixel(1, Y), clWhite);
  // Modified Huffman under BlackIsZero, data for one row of four: that row
  // is black (its white run is a run of zero samples), the rows the data
  // never reaches stay white rather than being read as decoded.
  const TPageSpec Bilevel{{{256, 3, {16}},
                           {257, 3, {4}},
                           {258, 3, {1}},
                           {259, 3, {2}},
                           {262, 3, {1}}},
                          {{0xA8}}};  // white run 16: 101010
  const Bitmap Picture =
      DecodeTiff(TiffBuilder(false).Build({Bilevel}), 0).Picture;
  for (int32_t Y = 0; Y < 4; ++Y)
    EXPECT_EQ(Picture.Pixel(5, Y), Y == 0 ? clBlack : clWhite) << Y;
  // T.6 under BlackIsZero, one byte for a page of eight rows: three V0
  // codes (three white rows), then the data ends inside the fourth row,
  // which was begun (white) and is kept; the rows after it stay white.
  const TPageSpec G4{{{256, 3, {16}},
                      {257, 3, {8}},
                      {258, 3, {1}},
                      {259, 3, {4}},
                      {262, 3, {1}}},
                     {{0xE0}}};
  const Bitmap Short = DecodeTiff(TiffBuilder(false).Build({G4}), 0).Picture;
  for (int32_t Y = 0; Y < 8; ++Y)
    EXPECT_EQ(Short.Pixel(9, Y), Y < 4 ? clBlack : clWhite) << Y;
}

}  // namespace
}  // namespace kerfa
