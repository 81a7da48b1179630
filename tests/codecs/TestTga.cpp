/*
 * Tests the TGA reader and writer of TTargaImage, and DecodeTga. Tga builds files from a TgaHeader
 * and the bytes after the header, and these pin down how each image type, depth, descriptor,
 * colour map and run-length packet is read. They also show that short data leaves pixels white and
 * which files are refused with which TCodecFailure. The writer's packets and row order are checked
 * byte for byte through EncodeRow, and its files are read back here and, when present, by
 * ImageMagick and Pillow. Files made by other tools and the shared test data are compared with
 * references, each adjusted where this reader's rules differ.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CodecOracle.h"
#include "codecs/Targa.h"
#include "common/ByteStream.h"
#include "common/Exceptions.h"
#include "support/TestData.h"

namespace kerfa {
namespace {

using test::RgbaImage;
using test::TempDir;

using Bytes = std::vector<uint8_t>;

// The defaults describe an uncompressed true-colour file (type 2) of 24 bits and 2x2 pixels, with
// descriptor 0 (bottom row first) and no ID or colour map. Cases override only the fields they
// test, through designated initializers.
struct TgaHeader {
  uint8_t ImageType = 2;
  uint8_t Depth = 24;
  uint16_t Width = 2;
  uint16_t Height = 2;
  // In the cases, 0x20 means top row first, and 0x10 is also read as top row first without
  // mirroring.
  uint8_t Descriptor = 0;
  uint8_t ColorMapType = 0;
  uint16_t ColorMapFirst = 0;
  uint16_t ColorMapLength = 0;
  uint8_t ColorMapEntrySize = 0;
  uint8_t IdLength = 0;
};

// An 18-byte header followed by Rest (image ID, colour map, pixel data).
Bytes Tga(const TgaHeader& H, const Bytes& Rest) {
  // The field order and widths give 18 bytes: three single bytes, two 16-bit map fields, the map
  // entry size, four 16-bit fields (origins and size), depth and descriptor. All 16-bit fields are
  // little-endian.
  ByteWriter W;
  W.U8(H.IdLength);
  W.U8(H.ColorMapType);
  W.U8(H.ImageType);
  W.U16LE(H.ColorMapFirst);
  W.U16LE(H.ColorMapLength);
  W.U8(H.ColorMapEntrySize);
  // The X and Y origins are always written as 0.
  W.U16LE(0);
  W.U16LE(0);
  W.U16LE(H.Width);
  W.U16LE(H.Height);
  W.U8(H.Depth);
  W.U8(H.Descriptor);
  // Rest is appended unchecked, so its length need not match the header. This is how the short and
  // overlong cases are built.
  W.Bytes(Rest);
  return W.Data();
}

// Pixels of a bitmap, rows from the top.
std::vector<TColor> Pixels(const Bitmap& B) {
  std::vector<TColor> Result;
  for (int32_t Y = 0; Y < B.Height(); ++Y)
    for (int32_t X = 0; X < B.Width(); ++X) Result.push_back(B.Pixel(X, Y));
  return Result;
}

constexpr TColor W = clWhite;
constexpr TColor Red = RGB(255, 0, 0);
constexpr TColor Green = RGB(0, 255, 0);
constexpr TColor Blue = RGB(0, 0, 255);
// 0x40 is the grey byte the grey cases use, so one grey byte decodes to this colour.
constexpr TColor Grey = RGB(0x40, 0x40, 0x40);

struct ReadCase {
  const char* Name;
  Bytes File;
  int32_t Width, Height;
  std::vector<TColor> Expected;  // rows from the top
};

// File rows of 24-bit pixels: red green / blue grey.
const Bytes kRedGreenBlueGrey = {0,   0, 255, 0,    255,  0,
                                 255, 0, 0,   0x40, 0x40, 0x40};

// Pixels are stored blue, green, red, so {0, 0, 255} is red. In the 16-bit case, bytes 0x1F 0x80
// form 0x801F: blue is bits 0 to 4, giving 31, times 8 is 248, and bit 15 is dropped. 0x03E0 puts
// 31 in bits 5 to 9, so green is 248, and the 15-bit map entry 0x7C00 gives red 248. In the
// colour-map case entry 0 is blue and entry 1 is red, so indices 1, 0 give red, blue, even though
// the first-entry index is 16.
TEST(TgaReader, DecodesEachVariantByItsOwnRules) {
  // A packet byte with bit 7 set is a run of the low seven bits plus one copies of the next pixel;
  // otherwise that many raw pixels follow. So 0x81 0x40 is two greys, and 0x82 is three reds that
  // fill row 0 and begin row 1. In the raw-packet case the map holds red, green and blue, so 0x02
  // 0 1 2 gives red, green, blue and 0x80 1 gives one green. With descriptor 0 the first two of
  // those fill the bottom row. 0xFF asks for 128 pixels of a 1x1 picture, and 0x03 asks for four
  // raw pixels but only two bytes follow.
  const ReadCase Cases[] = {
      {"descriptor 0: first file row is the bottom row",
       Tga({}, kRedGreenBlueGrey),
       2,
       2,
       {Blue, Grey, Red, Green}},
      {"descriptor 0x20: top row first",
       Tga({.Descriptor = 0x20}, kRedGreenBlueGrey),
       2,
       2,
       {Red, Green, Blue, Grey}},
      {"descriptor 0x10: top row first, never mirrored",
       Tga({.Descriptor = 0x10}, kRedGreenBlueGrey),
       2,
       2,
       {Red, Green, Blue, Grey}},
      {"descriptor 0x30",
       Tga({.Descriptor = 0x30}, kRedGreenBlueGrey),
       2,
       2,
       {Red, Green, Blue, Grey}},
      {"image ID is skipped",
       Tga({.Width = 1, .Height = 1, .IdLength = 3}, {9, 9, 9, 255, 0, 0}),
       1,
       1,
       {Blue}},
      {"32 bits: the fourth byte is ignored",
       Tga({.Depth = 32, .Width = 2, .Height = 1},
           {0, 0, 255, 7, 255, 0, 0, 0}),
       2,
       1,
       {Red, Blue}},
      {"16 bits: 5-bit channels scaled by 8, bit 15 ignored",
       Tga({.Depth = 16, .Width = 2, .Height = 1}, {0x1F, 0x80, 0xE0, 0x03}),
       2,
       1,
       {RGB(0, 0, 248), RGB(0, 248, 0)}},
      {"15 bits true colour stays white",
       Tga({.Depth = 15, .Width = 1, .Height = 1}, {0x1F, 0x00}),
       1,
       1,
       {W}},
      {"grey 8 bits",
       Tga({.ImageType = 3, .Depth = 8, .Width = 2, .Height = 1}, {0x40, 0xFF}),
       2,
       1,
       {Grey, W}},
      {"grey 16 bits: grey byte, then an alpha byte that is dropped",
       Tga({.ImageType = 3, .Depth = 16, .Width = 1, .Height = 1},
           {0x40, 0x00}),
       1,
       1,
       {Grey}},
      {"unknown image type stays white",
       Tga({.ImageType = 7, .Width = 1, .Height = 1}, {0, 0, 0}),
       1,
       1,
       {W}},
      {"colour map: the first-entry index is not applied",
       Tga({.ImageType = 1,
            .Depth = 8,
            .Width = 2,
            .Height = 1,
            .ColorMapType = 1,
            .ColorMapFirst = 16,
            .ColorMapLength = 2,
            .ColorMapEntrySize = 24},
           {255, 0, 0, 0, 0, 255, 1, 0}),
       2,
       1,
       {Red, Blue}},
      {"colour map of 15-bit entries",
       Tga({.ImageType = 1,
            .Depth = 8,
            .Width = 1,
            .Height = 1,
            .ColorMapType = 1,
            .ColorMapLength = 1,
            .ColorMapEntrySize = 15},
           {0x00, 0x7C, 0}),
       1,
       1,
       {RGB(248, 0, 0)}},
      {"colour map of 8-bit entries is not read: pixels start at the map",
       Tga({.ImageType = 3,
            .Depth = 8,
            .Width = 1,
            .Height = 1,
            .ColorMapType = 1,
            .ColorMapLength = 1,
            .ColorMapEntrySize = 8},
           {0x40, 0xFF}),
       1,
       1,
       {Grey}},
      {"run-length grey",
       Tga({.ImageType = 11, .Depth = 8, .Width = 3, .Height = 1},
           {0x81, 0x40, 0x00, 0xFF}),
       3,
       1,
       {Grey, Grey, W}},
      {"run packet goes on in the next row",
       Tga({.ImageType = 10, .Depth = 24, .Descriptor = 0x20},
           {0x82, 0, 0, 255, 0x00, 255, 0, 0}),
       2,
       2,
       {Red, Red, Red, Blue}},
      {"raw packet goes on in the next row",
       Tga({.ImageType = 9,
            .Depth = 8,
            .ColorMapType = 1,
            .ColorMapLength = 3,
            .ColorMapEntrySize = 24},
           {0, 0, 255, 0, 255, 0, 255, 0, 0, 0x02, 0, 1, 2, 0x80, 1}),
       2,
       2,
       {Blue, Green, Red, Green}},
      {"a packet past the last row is cut there",
       Tga({.ImageType = 11, .Depth = 8, .Width = 1, .Height = 1},
           {0xFF, 0x40}),
       1,
       1,
       {Grey}},
      {"short raw file: missing pixels stay white",
       Tga({.Width = 2, .Height = 2, .Descriptor = 0x20}, {0, 0, 255, 0, 255}),
       2,
       2,
       {Red, W, W, W}},
      {"run-length data ending inside a packet",
       Tga({.ImageType = 10, .Descriptor = 0x20},
           {0x81, 0, 0, 255, 0x03, 255, 0}),
       2,
       2,
       {Red, Red, W, W}},
      {"empty picture", Tga({.Width = 0, .Height = 5}, {}), 0, 5, {}},
  };
  for (const ReadCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TTargaImage Image;
    // Every case here loads without throwing, including the short, unknown-type and empty ones.
    ASSERT_NO_THROW(Image.LoadTgaData(C.File));
    EXPECT_EQ(Image.Width, C.Width);
    EXPECT_EQ(Image.Height, C.Height);
    // The reader keeps a 32-bit bitmap whatever the file's depth; ToBitmap gives the picture
    // compared below.
    EXPECT_EQ(Image.Bitmap.Format(), PixelFormat::pf32bit);
    const Bitmap Picture = Image.ToBitmap();
    EXPECT_EQ(Picture.Width(), C.Width);
    EXPECT_EQ(Picture.Height(), C.Height);
    EXPECT_EQ(Pixels(Picture), C.Expected);
    // The holder's road decodes straight into a 24-bit picture.
    EXPECT_EQ(DecodeTga(C.File), Picture);
  }
}

TEST(TgaReader, ColourMapLongerThanItsCapacityKeepsThePixelDataInPlace) {
  Bytes Rest;
  // Entry N is stored as bytes 0, 0, N, so its red is uint8_t(N). The final 200 is the single
  // pixel index.
  for (int N = 0; N < 1200; ++N) Rest.insert(Rest.end(), {0, 0, uint8_t(N)});
  Rest.push_back(200);
  TTargaImage Image;
  Image.LoadTgaData(Tga({.ImageType = 1,
                         .Depth = 8,
                         .Width = 1,
                         .Height = 1,
                         .ColorMapType = 1,
                         .ColorMapLength = 1200,
                         .ColorMapEntrySize = 24},
                        Rest));
  // The pixel byte sits after all 3600 map bytes, and read from there it names entry 200, whose
  // red is 200. Read from any earlier offset, it would be a map byte instead.
  EXPECT_EQ(Image.ToBitmap().Pixel(0, 0), RGB(200, 0, 0));
}

TEST(TgaReader, RefusesFilesThatHoldNoPicture) {
  struct Case {
    const char* Name;
    Bytes File;
    TCodecFailure Reason;
  };
  const Case Cases[] = {
      {"empty file", {}, TCodecFailure::cfTruncated},
      {"header cut short", Bytes(17, 0), TCodecFailure::cfTruncated},
      {"picture beyond the bitmap limits",
       Tga({.Width = 65535, .Height = 65535}, {}), TCodecFailure::cfTooLarge},
      {"32-bit picture beyond the byte limit",
       Tga({.Depth = 32, .Width = 65535, .Height = 20000}, {}),
       TCodecFailure::cfTooLarge},
  };
  for (const Case& C : Cases) {
    TTargaImage Image;
    // FailsFor checks the reported reason, not just that something was thrown.
    EXPECT_TRUE(test::FailsFor([&] { Image.LoadTgaData(C.File); }, C.Reason))
        << C.Name;
  }
}

// Pixel data of a one-row picture written with ImageType 10.
Bytes EncodeRow(const std::vector<TColor>& Row) {
  // The pixel data starts after the fixed 18 bytes, because the writer adds no ID or colour map
  // for such a picture; the raw-size test below bears this out.
  Bitmap Source(int32_t(Row.size()), 1);
  for (size_t X = 0; X < Row.size(); ++X)
    Source.SetPixel(int32_t(X), 0, Row[X]);
  TTargaImage Image;
  Image.AssignFromBitmap(Source);
  Image.ImageType = 10;
  const Bytes Data = Image.SaveTgaData();
  return Bytes(Data.begin() + 18, Data.end());
}

// The file's byte order for a pixel: blue, green, red.
Bytes Px(TColor C) { return {GetBValue(C), GetGValue(C), GetRValue(C)}; }

Bytes Concat(std::initializer_list<Bytes> Parts) {
  Bytes Result;
  for (const Bytes& P : Parts) Result.insert(Result.end(), P.begin(), P.end());
  return Result;
}

TEST(TgaWriter, RunLengthPacketsFollowTheEncoderRules) {
  const TColor A = RGB(1, 2, 3), B = RGB(4, 5, 6), C = RGB(7, 8, 9),
               D = RGB(10, 11, 12);
  std::vector<TColor> AllDifferent;
  // The raw packet headers are 127 (128 pixels) and 71 (72 pixels); the loop appends each pixel to
  // the packet it belongs to.
  Bytes AllDifferentRaw1 = {127}, AllDifferentRaw2 = {71};
  for (int I = 0; I < 200; ++I) {
    // Red equals I, which stays below 256, so no two neighbours are equal and no run can form.
    AllDifferent.push_back(RGB(uint8_t(I), uint8_t(I / 2), 9));
    Bytes& Into = I < 128 ? AllDifferentRaw1 : AllDifferentRaw2;
    const Bytes P = Px(AllDifferent.back());
    Into.insert(Into.end(), P.begin(), P.end());
  }
  std::vector<TColor> RunThenOther(128, A);
  RunThenOther.push_back(B);
  struct Case {
    const char* Name;
    std::vector<TColor> Row;
    Bytes Expected;
  };
  // Expected packets: 129 equal pixels give a run header of 255 (0x80 | 127) and then a raw 0. A B
  // C C C D gives raw 1 (two pixels), run 130 (three Cs) and raw 0 (one D). Two equal pixels
  // already make the run 129, and in A B B the pair closes the raw packet after A.
  const Case Cases[] = {
      {"129 equal: run of 128, raw of 1", std::vector<TColor>(129, A),
       Concat({{255}, Px(A), {0}, Px(A)})},
      {"128 equal and one other", RunThenOther,
       Concat({{255}, Px(A), {0}, Px(B)})},
      {"200 different: raw 128 and raw 72", AllDifferent,
       Concat({AllDifferentRaw1, AllDifferentRaw2})},
      {"A B C C C D",
       {A, B, C, C, C, D},
       Concat({{1}, Px(A), Px(B), {130}, Px(C), {0}, Px(D)})},
      {"one pixel", {A}, Concat({{0}, Px(A)})},
      {"two equal pixels make a run", {A, A}, Concat({{129}, Px(A)})},
      {"a pair ends the raw packet",
       {A, B, B},
       Concat({{0}, Px(A), {129}, Px(B)})},
  };
  for (const Case& K : Cases) {
    SCOPED_TRACE(K.Name);
    EXPECT_EQ(EncodeRow(K.Row), K.Expected);
  }
}

TEST(TgaWriter, PacketsNeverSpanRowsAndRowsGoBottomUp) {
  Bitmap Source(2, 2);
  for (int X = 0; X < 2; ++X) {
    Source.SetPixel(X, 0, Red);
    Source.SetPixel(X, 1, Red);
  }
  TTargaImage Image;
  Image.AssignFromBitmap(Source);
  Image.ImageType = 10;
  const Bytes Data = Image.SaveTgaData();
  // Type 10 sits at byte 2, width and height 2 at bytes 12 and 14, depth 24 at byte 16, and
  // descriptor 0 at byte 17, so the writer declares bottom row first.
  const Bytes Header = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0};
  // The four reds make one run of 2 (header 129) per row, not one run of 4 (header 131).
  EXPECT_EQ(Data, Concat({Header, {129}, Px(Red), {129}, Px(Red)}));

  // With the bottom row now blue then red, the raw data must start with blue.
  Source.SetPixel(0, 1, Blue);  // bottom row: blue red
  Image.AssignFromBitmap(Source);
  Image.ImageType = 2;
  const Bytes Raw = Image.SaveTgaData();
  EXPECT_EQ(Bytes(Raw.begin() + 18, Raw.end()),
            Concat({Px(Blue), Px(Red), Px(Red), Px(Red)}));
}

TEST(TgaWriter, RawFileSizeAndOtherTypes) {
  TTargaImage Image;
  Image.AssignFromBitmap(test::SamplePicture(7, 5));
  Image.ImageType = 2;
  const Bytes Raw = Image.SaveTgaData();
  // 18 header bytes plus 3 bytes for each of 35 pixels is 123 bytes.
  EXPECT_EQ(Raw.size(), 18u + 3 * 7 * 5);
  EXPECT_EQ(Raw[2], 2);

  Image.ImageType = 3;
  // A grey image type gives no bytes at all.
  EXPECT_TRUE(Image.SaveTgaData().empty());
}

// Our writers' files, decoded by ImageMagick and Pillow, show our pixels;
// they also come back unchanged through our own reader.
TEST(TgaWriter, FilesDecodeInOtherToolsToOurPixels) {
  const Bitmap Source = test::SamplePicture();
  TempDir Dir;
  for (uint8_t Type : {uint8_t(2), uint8_t(10)}) {
    SCOPED_TRACE(int(Type));
    TTargaImage Image;
    Image.AssignFromBitmap(Source);
    Image.ImageType = Type;
    // One file name serves both types and is overwritten.
    const std::string File = Dir.File("ours.tga");
    WriteFileBytes(File, Image.SaveTgaData());

    TTargaImage Back;
    Back.LoadTgaData(ReadFileBytes(File));
    EXPECT_EQ(Back.ToBitmap(), Source);
    if (test::HaveImageMagick()) {
      EXPECT_TRUE(test::MatchesReference(
          Source, test::DecodeWithImageMagick(Dir, File), 0));
    }
    if (test::HavePillow()) {
      EXPECT_TRUE(
          test::MatchesReference(Source, test::DecodeWithPillow(Dir, File), 0));
    }
  }
  // The skip comes after the checks, so our own reader has been tested even when either tool is
  // missing.
  if (!test::HaveImageMagick() || !test::HavePillow())
    GTEST_SKIP() << "ImageMagick or Pillow missing: checked our reader only";
}

// Files made by ImageMagick and netpbm from a picture of ours decode to
// that picture.
TEST(TgaReader, ReadsFilesMadeByOtherTools) {
  TempDir Dir;
  const Bitmap Colour = test::SamplePicture();
  Bitmap GreyPicture(19, 7);
  for (int32_t Y = 0; Y < 7; ++Y)
    for (int32_t X = 0; X < 19; ++X) {
      // The first six columns are a flat 90, so the grey RLE files contain runs. The rest varies,
      // for example X=18 and Y=6 gives 252, which stays below 256.
      const uint8_t V = uint8_t(X < 6 ? 90 : X * 13 + Y * 3);
      GreyPicture.SetPixel(X, Y, RGB(V, V, V));
    }
  // Bands four columns wide cycle through three colours and shift one step per row, so the palette
  // types apply.
  Bitmap FewColours(23, 9);
  for (int32_t Y = 0; Y < 9; ++Y)
    for (int32_t X = 0; X < 23; ++X)
      FewColours.SetPixel(X, Y,
                          (X / 4 + Y) % 3 == 0   ? Red
                          : (X / 4 + Y) % 3 == 1 ? Green
                                                 : RGB(9, 99, 199));
  test::WritePpm(Colour, Dir.File("colour.ppm"));
  test::WritePpm(GreyPicture, Dir.File("grey.ppm"));
  test::WritePpm(FewColours, Dir.File("few.ppm"));

  const std::string IM = test::kImageMagick;
  struct Case {
    // Expected ImageType: 1 and 9 are colour-mapped, 2 and 10 truecolour, 3 and 11 grey. The
    // higher value of each pair is the run-length form.
    std::string Command;  // writes out.tga
    const Bitmap* Source;
    int Type;
  };
  const std::vector<Case> Cases = {
      {IM + " colour.ppm -compress None out.tga", &Colour, 2},
      {IM + " colour.ppm -compress RLE out.tga", &Colour, 10},
      {IM + " grey.ppm -type Grayscale -compress None out.tga", &GreyPicture,
       3},
      {IM + " grey.ppm -type Grayscale -compress RLE out.tga", &GreyPicture,
       11},
      {IM + " few.ppm -type Palette -compress None out.tga", &FewColours, 1},
      {IM + " few.ppm -type Palette -compress RLE out.tga", &FewColours, 9},
      {"ppmtotga -rgb -norle colour.ppm > out.tga", &Colour, 2},
      {"ppmtotga -rgb colour.ppm > out.tga", &Colour, 10},
      {"ppmtotga -mono grey.ppm > out.tga", &GreyPicture, 11},
      {"ppmtotga -cmap few.ppm > out.tga", &FewColours, 9},
      {"ppmtotga -cmap -norle few.ppm > out.tga", &FewColours, 1},
  };
  int Ran = 0;
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Command);
    // An ImageMagick command is recognised by its first word equalling kImageMagick, and the other
    // tools by the program name.
    const std::string Tool = C.Command.substr(0, C.Command.find(' '));
    if (Tool != IM ? !test::HaveProgram(Tool) : !test::HaveImageMagick())
      continue;
    // The commands use bare file names, so they run inside Dir; their stderr is discarded.
    ASSERT_EQ(test::RunCommand("cd '" + Dir.Path() + "' && " + C.Command +
                               " 2>/dev/null"),
              0);
    TTargaImage Image;
    Image.LoadTgaData(ReadFileBytes(Dir.File("out.tga")));
    EXPECT_EQ(Image.ImageType, C.Type);
    if (Tool == IM) {
      // ImageMagick 6 stores its rows top first under a bottom-left
      // descriptor; read by the descriptor, as ImageMagick itself does with
      // -auto-orient, the picture is upside down.
      EXPECT_TRUE(test::MatchesReference(
          Image.ToBitmap(),
          test::DecodeWithImageMagick(Dir, Dir.File("out.tga")), 0));
    } else {
      // ppmtotga output is compared with the picture it was made from.
      EXPECT_TRUE(
          test::MatchesReference(Image.ToBitmap(), test::ToRgba(*C.Source), 0));
    }
    ++Ran;
  }
  // Reports a skip when any command could not run, after comparing those that did.
  if (Ran < int(Cases.size())) GTEST_SKIP() << "some oracle tools missing";
}

// The third-party files of the shared test data. The references are other
// decoders' pictures; where this program's own rules define a pixel
// differently, the row says how.
TEST(TgaReader, MatchesTheSharedTestData) {
  KERFA_REQUIRE_TESTDATA();
  int Compared = 0;
  for (const test::ManifestRow& Row : test::ManifestRows("tga")) {
    SCOPED_TRACE(Row.Path);
    TTargaImage Image;
    // Rows meant only not to crash, or without a reference, are loaded with ECodecFailure
    // swallowed. Any other exception still fails the test.
    if (Row.Expect == "nocrash" || Row.Ref.empty() || Row.Ref == "-") {
      try {
        Image.LoadTgaData(ReadFileBytes(test::TestDataPath(Row.Path)));
      } catch (const ECodecFailure&) {
      }
      continue;
    }
    // Colour-map entries are taken from position 0 whatever the first-entry
    // index says; other decoders subtract it.
    if (Row.Variant.find("@0 ") == std::string::npos) continue;

    ASSERT_NO_THROW(
        Image.LoadTgaData(ReadFileBytes(test::TestDataPath(Row.Path))));
    RgbaImage Ref = test::LoadRgba(test::TestDataPath(Row.Ref));
    // The right-origin flag only means "top row first" here: the picture is
    // never mirrored, and a bottom-right file is read top row first.
    if (Row.Variant.find("-right") != std::string::npos) {
      // Mirrors the reference left to right: with width 4, column 0 takes reference column 3. A
      // bottom-right file also takes reference row Height-1-Y.
      RgbaImage Turned = Ref;
      const bool Bottom = Row.Variant.find("bottom-right") != std::string::npos;
      for (int Y = 0; Y < Ref.Height; ++Y)
        for (int X = 0; X < Ref.Width; ++X)
          for (int I = 0; I < 4; ++I)
            Turned.Rgba[(size_t(Y) * Ref.Width + X) * 4 + I] =
                Ref.Rgba[(size_t(Bottom ? Ref.Height - 1 - Y : Y) * Ref.Width +
                          Ref.Width - 1 - X) *
                             4 +
                         I];
      Ref = Turned;
    }
    // 5-bit channels (16-bit pixels, 15- and 16-bit colour maps) are scaled
    // by 8; the references replicate the top bits, up to 7 more.
    const bool FiveBit = (Row.Variant.find("bpp=16") != std::string::npos &&
                          Row.Variant.find("type=3 ") == std::string::npos &&
                          Row.Variant.find("type=11 ") == std::string::npos) ||
                         Row.Variant.find("x15b") != std::string::npos ||
                         Row.Variant.find("x16b") != std::string::npos;
    EXPECT_TRUE(
        test::MatchesReference(Image.ToBitmap(), Ref, FiveBit ? 7 : Row.Tol));
    // DecodeTga must agree with the reader's own bitmap on every compared file.
    EXPECT_EQ(DecodeTga(ReadFileBytes(test::TestDataPath(Row.Path))),
              Image.ToBitmap());
    ++Compared;
  }
  // At least one file must get past the filters and be compared.
  EXPECT_GT(Compared, 0);
}

}  // namespace
}  // namespace kerfa
