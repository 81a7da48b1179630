// The BMP reader against the BMP Suite and oracle files, our own small
// malformed and run-length fixtures, and the writer against ImageMagick.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>

#include "CodecOracle.h"
#include "codecs/Bmp.h"
#include "common/ByteStream.h"
#include "common/Exceptions.h"
#include "support/TestData.h"

namespace kerfa {
namespace {

using test::LoadRgba;
using test::ManifestRows;
using test::MatchesReference;
using test::TestDataPath;
using test::ToRgba;

constexpr TCodecFailure Cut = TCodecFailure::cfTruncated;
constexpr TCodecFailure Bad = TCodecFailure::cfBadHeader;
constexpr TCodecFailure Unsupported = TCodecFailure::cfUnsupported;
constexpr TCodecFailure TooLarge = TCodecFailure::cfTooLarge;

// Rows whose reference applies the file's embedded colour profile; we show
// the stored pixels, as we do for every file with a profile.
const std::set<std::string> kProfileApplied = {"rgb24prof2.bmp"};

std::string BaseName(const std::string& Path) {
  return Path.substr(Path.find_last_of('/') + 1);
}

TEST(BmpReader, ManifestRows) {
  KERFA_REQUIRE_TESTDATA();
  const auto Rows = ManifestRows("bmp");
  ASSERT_FALSE(Rows.empty());
  for (const auto& Row : Rows) {
    SCOPED_TRACE(Row.Path + " (" + Row.Variant + ", " + Row.Expect + ")");
    const std::vector<uint8_t> Data = ReadFileBytes(TestDataPath(Row.Path));
    Bitmap Result;
    bool Decoded = false;
    try {
      Result = DecodeBmp(Data);
      Decoded = true;
    } catch (const ECodecFailure&) {
    }
    if (Row.Expect == "decode") {
      ASSERT_TRUE(Decoded);
    } else if (Row.Expect == "either") {
      EXPECT_TRUE(Decoded);
    } else if (Row.Expect == "fail") {
      EXPECT_FALSE(Decoded);
    }
    if (!Decoded || Row.Expect == "nocrash" || Row.Ref.empty() ||
        Row.Ref == "-" || kProfileApplied.contains(BaseName(Row.Path)))
      continue;
    // 1-bit files keep their own colour table, so the comparison goes
    // through it just as the reference decoders do.
    EXPECT_EQ(Result.Format(), Row.Variant.find("bpp=1 ") != std::string::npos
                                   ? PixelFormat::pf1bit
                                   : PixelFormat::pf24bit);
    EXPECT_TRUE(
        MatchesReference(Result, LoadRgba(TestDataPath(Row.Ref)), Row.Tol));
  }
}

// The suite's JPEG inside a BMP (no tool gives a reference for the BMP
// file) reads as Pillow reads the JPEG file it holds.
TEST(BmpReader, SuitesEmbeddedJpegReadsAsTheJpegItHolds) {
  KERFA_REQUIRE_TESTDATA();
  if (!test::HavePillow()) GTEST_SKIP() << "Pillow missing";
  const std::vector<uint8_t> File =
      ReadFileBytes(TestDataPath("bmp/bmpsuite-q/rgb24jpeg.bmp"));
  const uint32_t PixelOffset = File[10] | File[11] << 8 | File[12] << 16;
  test::TempDir Dir;
  WriteFileBytes(Dir.File("inside.jpg"), std::span(File).subspan(PixelOffset));
  EXPECT_TRUE(MatchesReference(
      DecodeBmp(File), test::DecodeWithPillow(Dir, Dir.File("inside.jpg")), 1));
}

// A small BMP assembled field by field, so each case shows the one thing
// that is wrong with it.
struct BmpFixture {
  int32_t Width = 4;
  int32_t Height = 2;
  uint16_t BitCount = 8;
  uint32_t Compression = 0;
  uint32_t HeaderSize = 40;
  std::vector<uint32_t> Palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  std::vector<uint8_t> Extra;   // between the palette and the pixels
  std::vector<uint8_t> Pixels;  // as stored
  int64_t OffBitsDelta = 0;     // added to the true pixel offset

  std::vector<uint8_t> Bytes() const {
    ByteWriter W;
    const uint32_t OffBits = uint32_t(14 + HeaderSize + Palette.size() * 4 +
                                      Extra.size() + OffBitsDelta);
    W.U8('B');
    W.U8('M');
    W.U32LE(0);
    W.U32LE(0);
    W.U32LE(OffBits);
    W.U32LE(HeaderSize);
    W.U32LE(uint32_t(Width));
    W.U32LE(uint32_t(Height));
    W.U16LE(1);
    W.U16LE(BitCount);
    W.U32LE(Compression);
    W.Fill(0, 12);
    W.U32LE(uint32_t(Palette.size()));
    W.U32LE(0);
    W.Fill(0, HeaderSize - 40);
    for (const uint32_t C : Palette) W.U32LE(C);  // blue, green, red, 0
    W.Bytes(Extra);
    W.Bytes(Pixels);
    return W.Data();
  }
};

BmpFixture Valid8Bit() {
  BmpFixture F;
  F.Pixels = {0, 1, 2, 3, 3, 2, 1, 0};
  return F;
}

TEST(BmpReader, FixtureDecodes) {
  const Bitmap B = DecodeBmp(Valid8Bit().Bytes());
  ASSERT_EQ(B.Width(), 4);
  ASSERT_EQ(B.Height(), 2);
  // Bottom-up: the first stored row is the bottom one.
  EXPECT_EQ(B.Pixel(1, 1), RGB(0xFF, 0, 0));
  EXPECT_EQ(B.Pixel(3, 1), RGB(0, 0, 0xFF));
  EXPECT_EQ(B.Pixel(0, 0), RGB(0, 0, 0xFF));
  BmpFixture TopDown = Valid8Bit();
  TopDown.Height = -2;
  EXPECT_EQ(DecodeBmp(TopDown.Bytes()).Pixel(1, 0), RGB(0xFF, 0, 0));
}

TEST(BmpReader, MalformedFilesAreInvalid) {
  struct Case {
    const char* Name;
    std::vector<uint8_t> Data;
    TCodecFailure Reason;
  };
  auto With = [](auto Change) {
    BmpFixture F = Valid8Bit();
    Change(F);
    return F.Bytes();
  };
  // A 4 x 2 OS/2 2.x file of 1-bit Huffman-coded rows.
  auto Huffman = [&](std::vector<uint8_t> Rows) {
    return With([&](BmpFixture& F) {
      F.HeaderSize = 64;
      F.BitCount = 1;
      F.Compression = 3;
      F.Pixels = Rows;
    });
  };
  std::vector<Case> Cases = {
      {"empty", {}, Cut},
      {"signature only", {'B', 'M'}, Cut},
      {"wrong signature", With([](BmpFixture&) {}), Bad},
      {"pixels cut short", With([](BmpFixture& F) { F.Pixels.pop_back(); }),
       Cut},
      {"negative width", With([](BmpFixture& F) { F.Width = -4; }), Bad},
      {"zero height", With([](BmpFixture& F) { F.Height = 0; }), Bad},
      {"height INT32_MIN", With([](BmpFixture& F) { F.Height = INT32_MIN; }),
       Bad},
      {"3 bits per pixel", With([](BmpFixture& F) { F.BitCount = 3; }), Bad},
      {"RLE8 at 4 bits", With([](BmpFixture& F) {
         F.BitCount = 4;
         F.Compression = 1;
       }),
       Bad},
      {"bitfields at 8 bits", With([](BmpFixture& F) { F.Compression = 3; }),
       Bad},
      {"compression 7", With([](BmpFixture& F) { F.Compression = 7; }),
       Unsupported},
      {"embedded JPEG that is none", With([](BmpFixture& F) {
         F.BitCount = 0;
         F.Compression = 4;
         F.Pixels.assign(64, 7);
       }),
       Bad},
      {"embedded PNG that is none", With([](BmpFixture& F) {
         F.BitCount = 0;
         F.Compression = 5;
         F.Pixels.assign(64, 7);
       }),
       Bad},
      {"header size 66", With([](BmpFixture& F) { F.HeaderSize = 66; }), Bad},
      {"OS/2 2.x Huffman at 8 bits", With([](BmpFixture& F) {
         F.HeaderSize = 64;
         F.Compression = 3;
       }),
       Bad},
      {"OS/2 2.x Huffman with a code that is none", Huffman({0, 0, 0, 0}), Bad},
      // EOL, white 4: one row of two
      {"OS/2 2.x Huffman rows missing", Huffman({0x00, 0x1B}), Cut},
      {"RLE24 at 8 bits", With([](BmpFixture& F) {
         F.HeaderSize = 64;
         F.Compression = 4;
       }),
       Bad},
      {"64 bits with bit fields", With([](BmpFixture& F) {
         F.BitCount = 64;
         F.Compression = 3;
       }),
       Bad},
      {"pixel offset inside the header",
       With([](BmpFixture& F) { F.OffBitsDelta = -30; }), Bad},
      {"pixel offset past the end",
       With([](BmpFixture& F) { F.OffBitsDelta = 1000; }), Cut},
      {"beyond the byte limit", With([](BmpFixture& F) {
         F.Width = 60000;
         F.Height = 60000;
       }),
       TooLarge},
      {"beyond the dimension limit", With([](BmpFixture& F) {
         F.Width = 3000000;
         F.Height = 1;
         F.Compression = 1;
       }),
       TooLarge},
      {"bitmap array holding no bitmap",
       [] {
         std::vector<uint8_t> Data = Valid8Bit().Bytes();
         const uint8_t Array[14] = {'B', 'A', 40, 0, 0, 0, 0, 0, 0, 0, 0, 0};
         Data.insert(Data.begin(), Array, Array + 14);
         Data[14] = 'C';  // a colour icon
         Data[15] = 'I';
         return Data;
       }(),
       Bad},
      {"non-contiguous bit mask", With([](BmpFixture& F) {
         F.BitCount = 16;
         F.Compression = 3;
         F.Palette.clear();
         F.Extra = {0x00, 0x7D, 0, 0, 0xE0, 0x03, 0, 0, 0x1F, 0, 0, 0};
         F.Pixels.assign(16, 0);
       }),
       Bad},
  };
  Cases[2].Data[0] = 'X';
  for (const Case& C : Cases)
    EXPECT_TRUE(test::FailsFor([&] { DecodeBmp(C.Data); }, C.Reason)) << C.Name;
}

// One small file per layout (fixtures/bmp, written by make_bmp_layouts.py
// with the picture each holds beside it as a PNG, and its alpha as a grey
// PNG where some pixel is not opaque). Where Pillow or
// ImageMagick read a layout, they must see the same picture, within what
// their scaling of channels narrower or wider than 8 bits gives (they round
// where we repeat the high bits); -1 where a tool refuses the layout or
// reads it wrongly (ImageMagick 6 takes 2-3-1 and 3-10-3 fields apart
// wrongly and misplaces OS/2 2.x pixels; neither reads run-length data that
// leaves pixels unset or ends early without complaint, and neither reads
// 64-bit files or bitmap arrays).
// The plane is the grey picture in AlphaFile with the picture's colours;
// no plane where there is no such file.
::testing::AssertionResult AlphaMatches(const TBmpImage& Image,
                                        const std::string& AlphaFile) {
  if (!std::filesystem::exists(AlphaFile))
    return Image.Alpha.Empty()
               ? ::testing::AssertionSuccess()
               : ::testing::AssertionFailure() << "an opaque picture has alpha";
  if (Image.Alpha.Empty())
    return ::testing::AssertionFailure() << "no alpha plane";
  const test::RgbaImage Expected = LoadRgba(AlphaFile);
  for (int32_t Y = 0; Y < Image.Picture.Height(); ++Y)
    for (int32_t X = 0; X < Image.Picture.Width(); ++X) {
      const uint8_t Alpha = Image.Alpha.ScanLine(Y)[X * 4 + 3];
      const uint8_t Want =
          Expected.Rgba[size_t(Y * Image.Picture.Width() + X) * 4];
      if (Alpha != Want || Image.Alpha.Pixel(X, Y) != Image.Picture.Pixel(X, Y))
        return ::testing::AssertionFailure()
               << "pixel (" << X << ", " << Y << "): alpha " << int(Alpha)
               << " against " << int(Want);
    }
  return ::testing::AssertionSuccess();
}

TEST(BmpReader, Layouts) {
  struct Case {
    const char* Name;
    int PillowTol, MagickTol;
  };
  const Case Cases[] = {
      {"bitfields-565", 1, 0},
      {"bitfields-231", -1, -1},
      {"bitfields-3-10-3", -1, -1},
      {"bitfields-10-10-10-2", -1, 1},
      {"bitfields-7-18-7", -1, 2},
      {"bitfields-1555-alpha", 1, 0},
      {"bitfields-argb32-v5", 0, 0},
      {"alphabitfields", -1, -1},
      {"os2-core-1bit", 0, 0},
      {"os2-core-8bit", 0, 0},
      {"os2v2-16-8bit", -1, -1},
      {"os2v2-64-4bit", 0, -1},
      {"os2v2-rle24", -1, -1},
      {"os2v2-huffman", -1, -1},
      {"rle8-delta-early-end", -1, -1},
      {"rle4-delta-early-end", -1, -1},
      {"rle8-cut-short", -1, -1},
      {"rle4-cut-short", -1, -1},
      {"os2-bitmap-array", -1, -1},
      {"embedded-jpeg", -1, -1},
      {"embedded-png", -1, -1},
      {"rgba64", -1, -1},
  };
  const std::string Dir =
      std::string(KERFA_SOURCE_DIR) + "/tests/codecs/fixtures/bmp/";
  const bool Pillow = test::HavePillow(), Magick = test::HaveImageMagick();
  test::TempDir Temp;
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string File = Dir + C.Name + ".bmp";
    TBmpImage Image;
    ASSERT_NO_THROW(Image = ReadBmp(ReadFileBytes(File)));
    const Bitmap& Ours = Image.Picture;
    EXPECT_TRUE(MatchesReference(Ours, LoadRgba(Dir + C.Name + ".png"), 0));
    EXPECT_TRUE(AlphaMatches(Image, Dir + C.Name + ".alpha.png"));
    if (Pillow && C.PillowTol >= 0) {
      EXPECT_TRUE(MatchesReference(Ours, test::DecodeWithPillow(Temp, File),
                                   C.PillowTol))
          << "Pillow";
    }
    if (Magick && C.MagickTol >= 0) {
      EXPECT_TRUE(MatchesReference(
          Ours, test::DecodeWithImageMagick(Temp, File), C.MagickTol))
          << "ImageMagick";
    }
  }
  if (!Pillow || !Magick) GTEST_SKIP() << "Pillow or ImageMagick missing";
}

TEST(BmpReader, RunLengthEscapesAndUnsetPixels) {
  BmpFixture F;
  F.Width = 5;
  F.Height = 3;
  F.Compression = 1;
  F.Palette = {0x000080, 0xFF0000, 0x00FF00, 0xFFFFFF};
  F.Pixels = {
      7, 1,              // bottom row: red, overshooting the right edge
      0, 0,              // end of line
      0, 3, 2, 3, 2, 0,  // absolute run of 3, padded to a word
      0, 2, 1, 1,        // delta: one right, one up (to x 4 of the top row)
      1, 3,              // white
      0, 1,              // end of bitmap
  };
  const TBmpImage Image = ReadBmp(F.Bytes());
  const Bitmap& B = Image.Picture;
  EXPECT_FALSE(Image.MissingFromRow);
  for (int X = 0; X < 5; ++X) EXPECT_EQ(B.Pixel(X, 2), RGB(0xFF, 0, 0));
  EXPECT_EQ(B.Pixel(0, 1), RGB(0, 0xFF, 0));
  EXPECT_EQ(B.Pixel(1, 1), clWhite);
  EXPECT_EQ(B.Pixel(2, 1), RGB(0, 0xFF, 0));
  // Pixels never set show palette entry 0 and are transparent.
  const TColor Entry0 = RGB(0, 0, 0x80);
  EXPECT_EQ(B.Pixel(3, 1), Entry0);
  EXPECT_EQ(B.Pixel(4, 0), clWhite);
  for (int X = 0; X < 4; ++X) EXPECT_EQ(B.Pixel(X, 0), Entry0);
  ASSERT_FALSE(Image.Alpha.Empty());
  std::string Alpha;
  for (int Y = 0; Y < 3; ++Y)
    for (int X = 0; X < 5; ++X)
      Alpha += Image.Alpha.ScanLine(Y)[X * 4 + 3] == 0 ? '.' : '#';
  EXPECT_EQ(Alpha, "....#" "###.." "#####");
}

// Run-length data that runs out before its end-of-bitmap is read as far as
// it goes: the rest is transparent palette entry 0, and the result says
// where the data stopped (a bottom-up file, whose missing rows are the top
// ones, only that the picture is incomplete). An uncompressed file cut
// short is refused (MalformedFilesAreInvalid).
TEST(BmpReader, RunLengthDataThatEndsEarly) {
  struct Case {
    const char* Name;
    int32_t Height;  // negative: top-down
    std::vector<uint8_t> Pixels;
    std::optional<int32_t> MissingFromRow;
    int32_t Transparent;  // pixels
  };
  const Case Cases[] = {
      {"bottom-up, one row of three", 3, {4, 1, 0, 0}, 3, 8},
      {"top-down, one row and a half", -3, {4, 1, 0, 0, 2, 2}, 1, 6},
      {"top-down, in an absolute run", -3, {4, 1, 0, 0, 0, 4, 2, 3}, 1, 6},
      {"top-down, one row then half a code", -3, {4, 1, 0}, 1, 8},
      {"top-down, in a delta", -3, {4, 1, 0, 2, 1}, 1, 8},
      {"bottom-up, the last row done, no end code", 2, {4, 1, 0, 0, 4, 2},
       std::nullopt, 0},
      {"top-down, the last row done, no end code", -2, {4, 1, 0, 0, 4, 2},
       std::nullopt, 0},
      {"no data at all", 2, {}, 2, 8},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    BmpFixture F;
    F.Height = C.Height;
    F.Compression = 1;
    F.Pixels = C.Pixels;
    TBmpImage Image;
    ASSERT_NO_THROW(Image = ReadBmp(F.Bytes()));
    EXPECT_EQ(Image.MissingFromRow, C.MissingFromRow);
    const int32_t First = C.Height < 0 ? 0 : std::abs(C.Height) - 1;
    if (!C.Pixels.empty()) {
      EXPECT_EQ(Image.Picture.Pixel(3, First), RGB(0xFF, 0, 0));
    }
    int32_t Transparent = 0;
    for (int32_t Y = 0; Y < Image.Picture.Height() && !Image.Alpha.Empty();
         ++Y)
      for (int32_t X = 0; X < 4; ++X) {
        const bool Clear = Image.Alpha.ScanLine(Y)[X * 4 + 3] == 0;
        Transparent += Clear;
        if (Clear) {
          EXPECT_EQ(Image.Picture.Pixel(X, Y), clBlack);
        }
      }
    EXPECT_EQ(Transparent, C.Transparent);
  }
}

TEST(BmpReader, OneBitKeepsItsColourTable) {
  BmpFixture F;
  F.Width = 10;
  F.Height = 1;
  F.BitCount = 1;
  F.Palette = {0x0000FF /* blue */, 0xFFFF00 /* yellow */};
  F.Pixels = {0b10100000, 0b11111111, 0, 0};
  const Bitmap B = DecodeBmp(F.Bytes());
  ASSERT_EQ(B.Format(), PixelFormat::pf1bit);
  EXPECT_EQ(B.Palette()[0], RGB(0, 0, 0xFF));
  EXPECT_EQ(B.Palette()[1], RGB(0xFF, 0xFF, 0));
  EXPECT_EQ(B.ScanLine(0)[0], 0b10100000);
  EXPECT_EQ(B.ScanLine(0)[1], 0b11000000);  // bits past the width cleared

  // A table of one entry: the second colour is black.
  F.Palette = {0xFFFFFF};
  EXPECT_EQ(DecodeBmp(F.Bytes()).Palette()[1], clBlack);
}

TEST(BmpReader, IndexPastTheTableIsBlack) {
  BmpFixture F = Valid8Bit();
  F.Pixels = {200, 1, 1, 1, 1, 1, 1, 1};
  EXPECT_EQ(DecodeBmp(F.Bytes()).Pixel(0, 1), clBlack);
}

Bitmap Sample(PixelFormat Format, int32_t Width, int32_t Height) {
  Bitmap B(Width, Height, Format);
  if (Format == PixelFormat::pf1bit)
    B.SetPalette({RGB(200, 30, 10), RGB(10, 40, 220)});
  for (int32_t Y = 0; Y < Height; ++Y)
    for (int32_t X = 0; X < Width; ++X)
      B.SetPixel(
          X, Y,
          Format == PixelFormat::pf1bit
              ? B.Palette()[(X * 7 + Y * 3) % 5 < 2]
              : RGB(uint8_t(X * 37 + Y), uint8_t(Y * 91), uint8_t(X ^ Y * 13)));
  return B;
}

TEST(BmpWriter, HeaderOfATinyFile) {
  Bitmap B(2, 1);
  B.SetPixel(0, 0, RGB(1, 2, 3));
  B.SetPixel(1, 0, RGB(4, 5, 6));
  const std::vector<uint8_t> Expected = {
      'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
      40,  0,   0,  0, 2, 0, 0, 0, 1, 0, 0,  0, 1, 0,
      24,  0,  // size, planes, bpp
      0,   0,   0,  0, 8, 0, 0, 0, 0, 0, 0,  0, 0, 0,
      0,   0,                        // no compression
      0,   0,   0,  0, 0, 0, 0, 0,   // colours
      3,   2,   1,  6, 5, 4, 0, 0};  // one padded row
  EXPECT_EQ(EncodeBmp(B), Expected);

  Bitmap Mono(3, 2, PixelFormat::pf1bit);
  Mono.SetPalette({RGB(9, 8, 7), clWhite});
  for (const auto& [X, Y] : {std::pair{0, 0}, {0, 1}, {2, 1}})
    Mono.SetPixel(X, Y, RGB(9, 8, 7));
  for (const auto& [X, Y] : {std::pair{1, 0}, {2, 0}, {1, 1}})
    Mono.SetPixel(X, Y, clWhite);
  const std::vector<uint8_t> Bytes = EncodeBmp(Mono);
  ASSERT_EQ(Bytes.size(), 62u + 8u);
  EXPECT_EQ(Bytes[10], 62);  // pixel offset after the two-entry table
  EXPECT_EQ(Bytes[28], 1);   // bits per pixel
  EXPECT_EQ(Bytes[46], 2);   // colours used
  EXPECT_EQ(std::vector<uint8_t>(Bytes.begin() + 54, Bytes.end()),
            (std::vector<uint8_t>{7, 8, 9, 0, 0xFF, 0xFF, 0xFF, 0,  // table
                                  0b01000000, 0, 0, 0,     // bottom row
                                  0b01100000, 0, 0, 0}));  // top row
}

// Our own reader and ImageMagick see the same pixels in what we write.
TEST(BmpWriter, ReadersAgree) {
  if (!std::filesystem::exists("/usr/bin/convert"))
    GTEST_SKIP() << "ImageMagick (/usr/bin/convert) not installed";
  test::TempDir Dir;
  struct Case {
    PixelFormat Format;
    int32_t Width, Height;
  };
  for (const Case& C :
       {Case{PixelFormat::pf24bit, 7, 5}, Case{PixelFormat::pf1bit, 13, 4},
        Case{PixelFormat::pf32bit, 3, 3},
        // Large enough for the streamed rows to come in several pieces,
        // the last one short.
        Case{PixelFormat::pf24bit, 601, 700},
        Case{PixelFormat::pf1bit, 8193, 1100}}) {
    SCOPED_TRACE(BitsPerPixel(C.Format));
    const Bitmap Source = Sample(C.Format, C.Width, C.Height);
    const std::string Bmp = Dir.File("out.bmp");
    const std::string Png = Dir.File("out.png");
    size_t Pieces = 0;
    WriteFileStreamed(Bmp, [&](const TByteSink& Put) {
      EncodeBmp(Source, [&](std::span<const uint8_t> Piece) {
        EXPECT_LE(Piece.size(), size_t(1) << 20);
        ++Pieces;
        Put(Piece);
      });
    });
    EXPECT_EQ(ReadFileBytes(Bmp), EncodeBmp(Source));
    if (C.Width > 600) {
      EXPECT_GT(Pieces, 2u);
    }
    const Bitmap Ours = DecodeBmp(ReadFileBytes(Bmp));
    EXPECT_EQ(Ours.Format(), C.Format == PixelFormat::pf1bit
                                 ? PixelFormat::pf1bit
                                 : PixelFormat::pf24bit);
    EXPECT_TRUE(MatchesReference(Ours, ToRgba(Source), 0));
    ASSERT_EQ(
        test::RunCommand("/usr/bin/convert '" + Bmp + "' 'PNG32:" + Png + "'"),
        0);
    EXPECT_TRUE(MatchesReference(Source, LoadRgba(Png), 0));
  }
}

}  // namespace
}  // namespace kerfa
