/*
 * Tests the PCX reader and writer. Pcx builds a 128-byte header field by field from a PcxHeader
 * whose defaults describe a two-pixel, one-row, 8-bit run-length file, so each case sets only the
 * fields it changes and appends its own pixel bytes. Reader tables check each layout taken, the
 * two colours a 1-bit file shows, the resolution fallback and the failure reason for each
 * malformed header or cut-short body. Writer tables check header bytes and coded plane lines byte
 * for byte. Round trips through ImageMagick, Pillow, netpbm and the shared test data run when
 * those are present and are skipped otherwise.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CodecOracle.h"
#include "codecs/Pcx.h"
#include "codecs/TwoColour.h"
#include "common/ByteStream.h"
#include "common/Exceptions.h"
#include "support/TestData.h"

namespace kerfa {
namespace {

using test::RgbaImage;
using test::TempDir;

using Bytes = std::vector<uint8_t>;

// The defaults give a window of 0..1 by 0..0, so width 2 and height 1, with one plane of 8 bits in
// two bytes per line; tests use designated initializers to override single fields.
struct PcxHeader {
  uint8_t Manufacturer = 10;
  uint8_t Encoding = 1;
  uint8_t Bits = 8;
  uint16_t XMin = 0, YMin = 0, XMax = 1, YMax = 0;
  uint16_t HorizontalResolution = 300, VerticalResolution = 150;
  Bytes Palette = {};  // the first bytes of the 48-byte header palette
  uint8_t Planes = 1;
  uint16_t BytesPerLine = 2;
};

// A 128-byte header followed by Rest.
Bytes Pcx(const PcxHeader& H, const Bytes& Rest) {
  // Fields go at fixed offsets: version 5 at byte 1, the window and resolutions as little-endian
  // words from byte 4, the palette from byte 16 padded to 48 bytes, planes at 65, bytes per line
  // at 66, palette info 1 at 68, then zeros up to byte 128.
  ByteWriter W;
  W.U8(H.Manufacturer);
  W.U8(5);
  W.U8(H.Encoding);
  W.U8(H.Bits);
  for (uint16_t V : {H.XMin, H.YMin, H.XMax, H.YMax, H.HorizontalResolution,
                     H.VerticalResolution})
    W.U16LE(V);
  W.Bytes(H.Palette);
  W.Fill(0, 48 - H.Palette.size());
  W.U8(0);
  W.U8(H.Planes);
  W.U16LE(H.BytesPerLine);
  W.U16LE(1);
  W.Fill(0, 58);
  W.Bytes(Rest);
  return W.Data();
}

// A 256-entry VGA palette after its marker byte: entry 1 red, 2 blue.
Bytes VgaPalette() {
  // 769 bytes: the marker 12, then 256 entries of three bytes, so entry N's red sits at 1 + 3N;
  // entry 1's red is at 4 and entry 2's blue at 1 + 6 + 2.
  Bytes P(1 + 768, 0);
  P[0] = 12;
  P[1 + 3] = 255;
  P[1 + 6 + 2] = 255;
  return P;
}

Bytes Concat(std::initializer_list<Bytes> Parts) {
  Bytes Result;
  for (const Bytes& P : Parts) Result.insert(Result.end(), P.begin(), P.end());
  return Result;
}

// Row by row, left to right, so each case lists its expected pixels in reading order.
std::vector<TColor> Pixels(const Bitmap& B) {
  std::vector<TColor> Result;
  for (int32_t Y = 0; Y < B.Height(); ++Y)
    for (int32_t X = 0; X < B.Width(); ++X) Result.push_back(B.Pixel(X, Y));
  return Result;
}

constexpr TColor W = clWhite;
constexpr TColor K = clBlack;
constexpr TColor Red = RGB(255, 0, 0);
constexpr TColor Blue = RGB(0, 0, 255);
// Entries 0 black, 1 red, 2 blue and 3 (9, 99, 199); the 4-bit and 1-bit cases index into these.
const Bytes kHeaderPalette = {0, 0, 0, 255, 0, 0, 0, 0, 255, 9, 99, 199};

TEST(PcxReader, DecodesEachLayout) {
  struct Case {
    const char* Name;
    Bytes File;
    int32_t Width, Height;
    std::vector<TColor> Expected;
  };
  // In run-length data a byte with both top bits set holds a count in its low six bits and is
  // followed by the value; any other byte is one literal sample. So in the 8-bit case 0x01 is
  // index 1 and 0xC1 0x02 one pixel of index 2, and in the count-0 case 0xC0 takes the 7 as its
  // value, writes nothing, and the literals 1, 1 give two reds.
  const Case Cases[] = {
      {"24 bits raw: red, green and blue lines",
       Pcx({.Encoding = 0, .Planes = 3}, {255, 1, 0, 2, 0, 3}),
       2,
       1,
       {RGB(255, 0, 0), RGB(1, 2, 3)}},
      {"24 bits run-length: a run past the line's end is cut there",
       Pcx({.Planes = 3}, {0xC3, 255, 0xC2, 0, 0xC2, 9}),
       2,
       1,
       {RGB(255, 0, 9), RGB(255, 0, 9)}},
      {"8 bits: the palette is the last 768 bytes",
       Pcx({}, Concat({{0x01, 0xC1, 0x02}, VgaPalette()})),
       2,
       1,
       {Red, Blue}},
      {"4 bits: the high four bits are the left pixel",
       Pcx({.Bits = 4, .XMax = 2, .Palette = kHeaderPalette}, {0x21, 0x30}),
       3,
       1,
       {Blue, Red, RGB(9, 99, 199)}},
      {"1 bit: the header palette's entries 0 and 1, black and red",
       Pcx({.Encoding = 0,
            .Bits = 1,
            .XMax = 9,
            .YMax = 1,
            .Palette = kHeaderPalette},
           {0xA0, 0xFF, 0x00, 0x40}),
       10,
       2,
       {Red, K, Red, K, K, K, K, K, Red, Red, K, K, K, K, K, K, K, K, K, Red}},
      {"count byte of 0 gives nothing",
       Pcx({}, Concat({{0xC0, 7, 1, 1}, VgaPalette()})),
       2,
       1,
       {Red, Red}},
      {"offset origin: the size is max - min + 1",
       Pcx({.Encoding = 0,
            .XMin = 10,
            .YMin = 3,
            .XMax = 10,
            .YMax = 4,
            .Planes = 3,
            .BytesPerLine = 1},
           {1, 2, 3, 4, 5, 6}),
       1,
       2,
       {RGB(1, 2, 3), RGB(4, 5, 6)}},
  };
  // In the 24-bit run case 0xC3 255 asks for three samples in a two-byte red line; the third is
  // dropped, not carried into the green line, whose own run gives 0, 0. In the 1-bit case 0xA0
  // 0xFF gives bits 1010000011 for ten pixels, and the second row's 0x00 0x40 sets only the tenth.
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TPcxImage Image;
    ASSERT_NO_THROW(Image = DecodePcx(C.File));
    EXPECT_EQ(Image.Picture.Width(), C.Width);
    EXPECT_EQ(Image.Picture.Height(), C.Height);
    // Every layout, with a palette or without, comes back as a 24-bit picture.
    EXPECT_EQ(Image.Picture.Format(), PixelFormat::pf24bit);
    EXPECT_EQ(Pixels(Image.Picture), C.Expected);
  }
}

// A 1-bit file of one row, 0b10110000, under a header palette that begins
// with Entries.
Bytes OneBit(const Bytes& Entries) {
  // XMax 3 gives width 4 and the default gives two bytes per line, so only the top four bits 1011
  // are pixels: set, clear, set, set.
  return Pcx({.Encoding = 0, .Bits = 1, .XMax = 3, .Palette = Entries},
             {0b10110000, 0});
}

TEST(PcxReader, OneBitShowsItsHeaderPalettesFirstTwoColours) {
  const TColor Green = RGB(0, 128, 0);
  struct Case {
    const char* Name;
    Bytes Entries;
    TColor Clear, Set;
  };
  // Going by these cases, a pair that is both black, which an empty palette leaves, or black with
  // blue 170 or 168 in entry 1 is shown with clear bits black and set bits white; other pairs are
  // shown as given, entry 0 for clear bits and entry 1 for set bits.
  const Case Cases[] = {
      {"two colours", {0, 128, 0, 0, 0, 255}, Green, Blue},
      {"white and black: clear bits white", {255, 255, 255, 0, 0, 0}, W, K},
      {"both black: black and white", {}, K, W},
      {"the EGA default (black, 0000AA): black and white",
       {0, 0, 0, 0, 0, 170, 0, 170, 0, 0, 170, 170},
       K,
       W},
      {"the EGA default from a 6-bit DAC (black, 0000A8)",
       {0, 0, 0, 0, 0, 168},
       K,
       W},
      {"black and a darker blue: kept", {0, 0, 0, 0, 0, 90}, K, RGB(0, 0, 90)},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const Bitmap B = DecodePcx(OneBit(C.Entries)).Picture;
    EXPECT_EQ(Pixels(B), (std::vector<TColor>{C.Set, C.Clear, C.Set, C.Set}));
  }
}

// Pillow and ImageMagick both show a 1-bit file in black and white whatever
// its header palette holds (ImageMagick 6 with set bits black): the EGA
// default palette, which some writers leave in the header, means no colours.
TEST(PcxReader, EgaDefaultPaletteReadsAsOtherReadersShowIt) {
  if (!test::HaveImageMagick() || !test::HavePillow())
    GTEST_SKIP() << "ImageMagick or Pillow missing";
  TempDir Dir;
  const std::string File = Dir.File("ega.pcx");
  WriteFileBytes(File, OneBit({0, 0, 0, 0, 0, 170, 0, 170, 0, 0, 170, 170}));
  const Bitmap Ours = DecodePcx(ReadFileBytes(File)).Picture;
  EXPECT_TRUE(
      test::MatchesReference(Ours, test::DecodeWithPillow(Dir, File), 0));
  const RgbaImage Magick = test::DecodeWithImageMagick(Dir, File);
  ASSERT_EQ(Magick.Width, 4);
  for (int X = 0; X < 4; ++X) {
    SCOPED_TRACE(X);
    // ImageMagick's picture is inverted against ours: where we show white its red must be 0 and
    // where we show black 255; red equal to blue shows it did not use the blue entry.
    const bool OursWhite = Ours.Pixel(X, 0) == W;
    const uint8_t* Pixel = &Magick.Rgba[size_t(X) * 4];
    EXPECT_TRUE(OursWhite || Ours.Pixel(X, 0) == K);
    EXPECT_EQ(Pixel[0], Pixel[2]);  // grey, not blue
    EXPECT_EQ(Pixel[0], OursWhite ? 0 : 255);
  }
}

TEST(PcxReader, ResolutionFallsBackWhenAFieldIsZero) {
  const Bytes Rgb = {1, 1, 2, 2, 3, 3};
  struct Case {
    uint16_t H, V;
    int32_t Fallback, ExpectH, ExpectV;
  };
  // A zero in either field gives the fallback for both: in the second case the vertical 150 is
  // dropped too, and in the third the fallback passed in, 120, replaces both.
  for (const Case& C : {Case{300, 150, 96, 300, 150}, Case{0, 150, 96, 96, 96},
                        Case{300, 0, 120, 120, 120}}) {
    // Gives a distinct label per case: 300150, 150 and 300000.
    SCOPED_TRACE(C.H * 1000 + C.V);
    const TPcxImage Image = DecodePcx(Pcx({.Encoding = 0,
                                           .HorizontalResolution = C.H,
                                           .VerticalResolution = C.V,
                                           .Planes = 3},
                                          Rgb),
                                      C.Fallback);
    EXPECT_EQ(Image.HorizontalResolution, C.ExpectH);
    EXPECT_EQ(Image.VerticalResolution, C.ExpectV);
  }
  // Without the argument the fallback is kPcxFallbackResolution; the three runs of two fill the
  // three two-byte plane lines.
  EXPECT_EQ(
      DecodePcx(Pcx({.HorizontalResolution = 0, .Planes = 3, .BytesPerLine = 2},
                    {0xC2, 1, 0xC2, 2, 0xC2, 3}))
          .HorizontalResolution,
      kPcxFallbackResolution);
}

TEST(PcxReader, RefusesWhatItCannotDecodeSoundly) {
  // Three runs of two bytes fill exactly the three two-byte plane lines of the default header once
  // Planes is 3, so each case fails only for the field it changes.
  const Bytes Full = {0xC2, 1, 0xC2, 2, 0xC2, 3};
  struct Case {
    const char* Name;
    Bytes File;
    TCodecFailure Reason;
  };
  constexpr TCodecFailure Truncated = TCodecFailure::cfTruncated;
  constexpr TCodecFailure BadHeader = TCodecFailure::cfBadHeader;
  constexpr TCodecFailure Unsupported = TCodecFailure::cfUnsupported;
  // XMax 7 gives eight pixels, more than two bytes per line hold at 8 bits, and that is a bad
  // header, not truncation. A 10000 by 10000 window over a six-byte body is reported as truncated,
  // while a window 65536 pixels wide is refused as too large.
  const Case Cases[] = {
      {"empty file", {}, Truncated},
      {"header cut short", Bytes(100, 10), Truncated},
      {"manufacturer not 10", Pcx({.Manufacturer = 5, .Planes = 3}, Full),
       BadHeader},
      {"16 bits per plane", Pcx({.Bits = 16, .Planes = 3}, Full), Unsupported},
      {"16 colours in four planes", Pcx({.Bits = 1, .Planes = 4}, Full),
       Unsupported},
      {"two planes", Pcx({.Planes = 2}, Full), Unsupported},
      {"encoding 2", Pcx({.Encoding = 2, .Planes = 3}, Full), BadHeader},
      {"three planes of 1 bit", Pcx({.Bits = 1, .Planes = 3}, Full),
       Unsupported},
      {"maximum below minimum", Pcx({.XMin = 5, .XMax = 1, .Planes = 3}, Full),
       BadHeader},
      {"65536 pixels wide",
       Pcx({.XMax = 65535, .Planes = 3, .BytesPerLine = 65535}, Full),
       TCodecFailure::cfTooLarge},
      {"raw data cut short", Pcx({.Encoding = 0, .Planes = 3}, {1, 1, 2, 2, 3}),
       Truncated},
      {"run-length data cut short",
       Pcx({.Planes = 3}, {0xC2, 1, 0xC2, 2, 0xC2}), Truncated},
      {"a run's value missing",
       Pcx({.Planes = 3}, {0xC2, 1, 0xC2, 2, 0xC1, 3, 0xC1}), Truncated},
      {"lines shorter than their pixels",
       Pcx({.XMax = 7, .Planes = 3, .BytesPerLine = 2}, Bytes(200, 0xC2)),
       BadHeader},
      {"8 bits without room for a palette", Pcx({}, {1, 2}), Truncated},
      {"one plane of 2 bits (CGA)", Pcx({.Bits = 2}, {0xC2, 0x1B}),
       Unsupported},
      {"one plane of 7 bits", Pcx({.Bits = 7}, Full), Unsupported},
      {"a header that asks for far more than the file holds",
       Pcx({.XMax = 9999, .YMax = 9999, .Planes = 3, .BytesPerLine = 10000},
           Full),
       Truncated},
  };
  for (const Case& C : Cases)
    EXPECT_TRUE(test::FailsFor([&] { DecodePcx(C.File); }, C.Reason)) << C.Name;
}

// Every row repeats Row, cycling when Width is larger: Picture(5, {Red, Blue, C}, 3) gives Red,
// Blue, C, Red, Blue on each of three rows.
Bitmap Picture(int32_t Width, const std::vector<TColor>& Row,
               int32_t Height = 1) {
  Bitmap Result(Width, Height);
  for (int32_t Y = 0; Y < Height; ++Y)
    for (int32_t X = 0; X < Width; ++X)
      Result.SetPixel(X, Y, Row[size_t(X) % Row.size()]);
  return Result;
}

Bytes Encode(const Bitmap& Source, int32_t H = 72, int32_t V = 96) {
  return EncodePcx(Source, H, V);
}

// Drops the 128-byte header, leaving only the coded plane lines.
Bytes PixelData(const Bytes& File) {
  return Bytes(File.begin() + 128, File.end());
}

TEST(PcxWriter, HeadersFollowTheTable) {
  // Three colours are written as three 8-bit planes.
  const Bytes TrueColour =
      Encode(Picture(5, {Red, Blue, RGB(1, 2, 3)}, 3), 72, 96);
  // The header palette and the palette info byte at 68 stay zero for the true-colour file, unlike
  // the two-colour file below.
  Bytes Expected(128, 0);
  // The window 0..4 by 0..2 gives 5 by 3, then 72 and 96 follow as little-endian words.
  const Bytes Start = {10, 5, 1, 8, 0, 0, 0, 0, 4, 0, 2, 0, 72, 0, 96, 0};
  std::copy(Start.begin(), Start.end(), Expected.begin());
  Expected[65] = 3;
  Expected[66] = 6;  // 5 samples, plus 1 as the width is odd
  EXPECT_EQ(Bytes(TrueColour.begin(), TrueColour.begin() + 128), Expected);

  const TColor Yellow = RGB(255, 255, 0), DarkBlue = RGB(0, 0, 90);
  const Bytes Mono = Encode(Picture(20, {Yellow, DarkBlue}, 2), 300, 300);
  Expected.assign(128, 0);
  // Palette entries 0 and 1: the darker and the lighter colour.
  const Bytes MonoStart = {10, 5,  1, 1,  0, 0, 0, 0,  19,  0,   1,
                           0,  44, 1, 44, 1, 0, 0, 90, 255, 255, 0};
  // 300 is 0x012C, so each resolution is written 44, 1; bytes 16 to 21 hold (0, 0, 90) then (255,
  // 255, 0).
  std::copy(MonoStart.begin(), MonoStart.end(), Expected.begin());
  Expected[65] = 1;
  Expected[66] = 4;  // 3 bytes of pixels, plus 1 as that is odd
  // Palette info is 1 in the two-colour file and 0 in the true-colour one.
  Expected[68] = 1;
  EXPECT_EQ(Bytes(Mono.begin(), Mono.begin() + 128), Expected);
}

TEST(PcxWriter, PlaneLinesFollowTheCodingRules) {
  const TColor A = RGB(1, 2, 3), B = RGB(4, 5, 6), C = RGB(7, 8, 9);
  Bitmap FiveWide(5, 1);
  for (int X = 0; X < 5; ++X)
    FiveWide.SetPixel(X, 0, X == 0 ? A : X == 1 ? B : C);
  Bitmap TwoColours(20, 1);
  for (int X = 0; X < 20; ++X)
    TwoColours.SetPixel(X, 0, X < 10 ? RGB(0, 0, 90) : RGB(255, 255, 0));
  struct Case {
    const char* Name;
    Bitmap Source;
    Bytes Expected;
  };
  const Case Cases[] = {
      {"a lone 200 takes a count byte; odd width pads each line with 0",
       Picture(1, {RGB(200, 0, 0)}),
       {193, 200, 0, 0, 0, 0, 0}},
      {"100 equal samples: runs of 63 and 37",
       Picture(100, {RGB(10, 20, 30)}),
       {255, 10, 229, 10, 255, 20, 229, 20, 255, 30, 229, 30}},
      {"width 5: each plane line ends with a 0 byte",
       FiveWide,
       {1, 4, 195, 7, 0, 2, 5, 195, 8, 0, 3, 6, 195, 9, 0}},
      {"width 20, two colours: 3 coded bytes and a 0 byte",
       TwoColours,
       {0x00, 0x3F, 0xC1, 0xF0, 0}},
  };
  for (const Case& K : Cases) {
    SCOPED_TRACE(K.Name);
    EXPECT_EQ(PixelData(Encode(K.Source)), K.Expected);
  }
}

TEST(PcxWriter, OneAndThreeColoursAreWrittenAt24Bits) {
  // One colour and three colours both go to 8 bits in three planes, unlike the two-colour picture
  // above, which was written at 1 bit.
  for (const Bitmap& Source :
       {Picture(4, {Red}), Picture(4, {Red, Blue, RGB(0, 255, 0)})}) {
    const Bytes File = Encode(Source);
    EXPECT_EQ(File[3], 8);
    EXPECT_EQ(File[65], 3);
  }
}

TEST(PcxWriter, FilesDecodeInOtherToolsToOurPixels) {
  TempDir Dir;
  const Bitmap Colour = test::SamplePicture();
  Bitmap Mono(21, 5);
  for (int32_t Y = 0; Y < 5; ++Y)
    for (int32_t X = 0; X < 21; ++X)
      Mono.SetPixel(X, Y, (X * Y + X) % 3 ? RGB(0, 0, 90) : RGB(250, 250, 0));
  // Pillow shows the two-colour picture in black and white, the darker
  // colour (bit 0) black.
  const Bitmap MonoInBlackAndWhite = [&] {
    Bitmap B = Mono;
    for (int32_t Y = 0; Y < 5; ++Y)
      for (int32_t X = 0; X < 21; ++X)
        B.SetPixel(X, Y, Mono.Pixel(X, Y) == RGB(0, 0, 90) ? K : W);
    return B;
  }();

  // Both pictures must come back from our own reader unchanged.
  WriteFileBytes(Dir.File("colour.pcx"), EncodePcx(Colour, 72, 72));
  WriteFileBytes(Dir.File("mono.pcx"), EncodePcx(Mono, 72, 72));
  EXPECT_EQ(DecodePcx(ReadFileBytes(Dir.File("colour.pcx"))).Picture, Colour);
  EXPECT_EQ(DecodePcx(ReadFileBytes(Dir.File("mono.pcx"))).Picture, Mono);

  if (test::HaveImageMagick()) {
    EXPECT_TRUE(test::MatchesReference(
        Colour, test::DecodeWithImageMagick(Dir, Dir.File("colour.pcx")), 0));
  }
  // netpbm takes the colours of a 1-bit file from its header palette, where
  // the writer puts the picture's two colours, as our reader does; Pillow
  // reads set bits as white (ImageMagick 6 reads them inverted).
  if (test::HaveProgram("pcxtoppm")) {
    // Paths are single-quoted for the shell; pcxtoppm writes a PPM that LoadRgba reads back.
    ASSERT_EQ(test::RunCommand("pcxtoppm '" + Dir.File("mono.pcx") + "' > '" +
                               Dir.File("mono.ppm") + "' 2>/dev/null"),
              0);
    EXPECT_TRUE(
        test::MatchesReference(Mono, test::LoadRgba(Dir.File("mono.ppm")), 0));
  }
  if (test::HavePillow()) {
    EXPECT_TRUE(test::MatchesReference(
        Colour, test::DecodeWithPillow(Dir, Dir.File("colour.pcx")), 0));
    EXPECT_TRUE(test::MatchesReference(
        MonoInBlackAndWhite, test::DecodeWithPillow(Dir, Dir.File("mono.pcx")),
        0));
  }
  // This comes last so the checks for whichever tools are present have already run; the test is
  // then marked skipped when either ImageMagick or Pillow is absent.
  if (!test::HaveImageMagick() || !test::HavePillow())
    GTEST_SKIP() << "ImageMagick or Pillow missing";
}

TEST(PcxReader, ReadsFilesMadeByOtherTools) {
  TempDir Dir;
  const Bitmap Colour = test::SamplePicture();
  const Bitmap Seven =
      Picture(13,
              {Red, Blue, RGB(1, 2, 3), RGB(1, 2, 3), RGB(40, 50, 60),
               RGB(0, 255, 0), RGB(7, 7, 7), K},
              4);
  const Bitmap BlackWhite = Picture(11, {W, K, K, W, W, K, W}, 3);
  test::WritePpm(Colour, Dir.File("colour.ppm"));
  test::WritePpm(Seven, Dir.File("seven.ppm"));
  test::WritePpm(BlackWhite, Dir.File("bw.ppm"));
  const std::string IM = test::kImageMagick;
  struct Case {
    std::string Command;  // writes out.pcx
    const Bitmap* Source;
    int Bits, Planes;
  };
  const std::vector<Case> Cases = {
      {IM + " colour.ppm out.pcx", &Colour, 8, 3},
      {IM + " seven.ppm -type Palette out.pcx", &Seven, 8, 1},
      {"ppmtopcx -24bit colour.ppm > out.pcx", &Colour, 8, 3},
      {"ppmtopcx -8bit seven.ppm > out.pcx", &Seven, 8, 1},
      {"ppmtopcx -packed seven.ppm > out.pcx", &Seven, 4, 1},
      {"ppmtopcx -packed bw.ppm > out.pcx", &BlackWhite, 1, 1},
  };
  int Ran = 0;
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Command);
    // The tool is the command's first word; ImageMagick is checked with HaveImageMagick rather
    // than HaveProgram, and a case whose tool is absent is passed over.
    const std::string Tool = C.Command.substr(0, C.Command.find(' '));
    if (Tool != IM ? !test::HaveProgram(Tool) : !test::HaveImageMagick())
      continue;
    // The command runs from the temporary directory, so colour.ppm and out.pcx resolve there; each
    // case overwrites out.pcx.
    ASSERT_EQ(test::RunCommand("cd '" + Dir.Path() + "' && " + C.Command +
                               " 2>/dev/null"),
              0);
    const Bytes File = ReadFileBytes(Dir.File("out.pcx"));
    ASSERT_GE(File.size(), 128u);
    // Byte 3 and byte 65 show the layout the tool chose, such as 4 bits in one plane when ppmtopcx
    // -packed writes the seven colours of Seven.
    EXPECT_EQ(File[3], C.Bits);
    EXPECT_EQ(File[65], C.Planes);
    // ImageMagick may merge near colours when it makes a palette: its file
    // is compared with its own decode.
    EXPECT_TRUE(test::MatchesReference(
        DecodePcx(File).Picture,
        Tool == IM ? test::DecodeWithImageMagick(Dir, Dir.File("out.pcx"))
                   : test::ToRgba(*C.Source),
        0));
    ++Ran;
  }
  // Makes the test skipped rather than passed when any tool was absent.
  if (Ran < int(Cases.size())) GTEST_SKIP() << "some oracle tools missing";
}

// The shared third-party files; their references show a 1-bit file in its
// header palette's colours, as this reader does. Files of four planes are
// not a layout this reader takes.
TEST(PcxReader, MatchesTheSharedTestData) {
  KERFA_REQUIRE_TESTDATA();
  int Compared = 0;
  for (const test::ManifestRow& Row : test::ManifestRows("pcx")) {
    SCOPED_TRACE(Row.Path);
    const std::string Path = test::TestDataPath(Row.Path);
    // Four-plane files are handled like fail rows: decoding must throw ECodecFailure.
    const bool FourPlanes = Row.Variant.find("planes=4") != std::string::npos;
    if (Row.Expect == "nocrash" || Row.Expect == "fail" || FourPlanes) {
      // Nocrash rows pass whether decoding succeeds or throws ECodecFailure; fail and four-plane
      // rows fail the test if decoding succeeds. Any other exception propagates.
      try {
        DecodePcx(ReadFileBytes(Path));
        EXPECT_FALSE(Row.Expect == "fail" || FourPlanes) << "no error";
      } catch (const ECodecFailure&) {
      }
      continue;
    }
    TPcxImage Image;
    ASSERT_NO_THROW(Image = DecodePcx(ReadFileBytes(Path)));
    // Other rows must decode and match their reference image within the row's tolerance.
    EXPECT_TRUE(test::MatchesReference(
        Image.Picture, test::LoadRgba(test::TestDataPath(Row.Ref)), Row.Tol));
    ++Compared;
  }
  // Keeps a manifest with no comparable rows from passing without comparing anything.
  EXPECT_GT(Compared, 0);
}

}  // namespace
}  // namespace kerfa
