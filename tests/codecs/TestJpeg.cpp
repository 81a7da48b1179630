// JPEG decoding and encoding through libjpeg-turbo: resolution both ways,
// quality clamping, pixel byte order (checked against djpeg, so that a swap
// made symmetrically on both sides cannot hide), truncated and broken
// input, and the third-party files of the test data manifest.
#include <gtest/gtest.h>
#include <jpeglib.h>
// jerror.h after jpeglib.h: the message codes name the failures below.
#include <jerror.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "codecs/Jpeg.h"
#include "common/ByteStream.h"
#include "common/CodecFailure.h"
#include "support/TestData.h"

namespace kerfa {
namespace {

using test::TempDir;

std::vector<uint8_t> Encode(const Bitmap& Picture, int32_t Quality,
                            int32_t HRes = 0, int32_t VRes = 0) {
  return EncodeJpeg(Picture, HRes, VRes, Quality);
}

TJpegImage Decode(const std::vector<uint8_t>& Data) { return DecodeJpeg(Data); }

// Left half blue, right half red, each a whole 16-pixel MCU wide: any
// exchange of red and blue shows.
constexpr int32_t kHalf = 16;
Bitmap BlueRedPicture() {
  Bitmap Picture(2 * kHalf, kHalf);
  for (int32_t Y = 0; Y < kHalf; ++Y)
    for (int32_t X = 0; X < 2 * kHalf; ++X)
      Picture.SetPixel(X, Y, X < kHalf ? RGB(0, 0, 255) : RGB(255, 0, 0));
  return Picture;
}

// Offsets of the JFIF APP0 fields in a file that starts SOI, APP0.
constexpr size_t kUnitsAt = 13, kXDensityAt = 14, kYDensityAt = 16;

TEST(Jpeg, ResolutionFromTheJfifHeader) {
  struct Case {
    uint8_t Unit;
    uint16_t X, Y;
    int32_t Horizontal, Vertical;
  };
  const Case Cases[] = {
      {2, 118, 118, 299, 299},  // dots per centimetre, truncated
      {2, 50, 100, 127, 254},  {1, 72, 96, 72, 96},
      {0, 1, 1, 1, 1},  // aspect values only
      {0, 3, 2, 3, 2},
  };
  const std::vector<uint8_t> Base = Encode(BlueRedPicture(), 75);
  ASSERT_EQ(std::string(Base.begin() + 6, Base.begin() + 11),
            std::string("JFIF\0", 5));
  for (const Case& C : Cases) {
    std::vector<uint8_t> Data = Base;
    Data[kUnitsAt] = C.Unit;
    Data[kXDensityAt] = uint8_t(C.X >> 8);
    Data[kXDensityAt + 1] = uint8_t(C.X);
    Data[kYDensityAt] = uint8_t(C.Y >> 8);
    Data[kYDensityAt + 1] = uint8_t(C.Y);
    const TJpegImage Image = Decode(Data);
    EXPECT_EQ(Image.HorizontalResolution, C.Horizontal) << int(C.Unit);
    EXPECT_EQ(Image.VerticalResolution, C.Vertical) << int(C.Unit);
  }
}

TEST(Jpeg, EncoderWritesDotsPerInchAsGiven) {
  struct Case {
    int32_t H, V;
  };
  for (const Case C : {Case{0, 0}, Case{72, 72}, Case{300, 150}}) {
    const std::vector<uint8_t> Data = Encode(BlueRedPicture(), 75, C.H, C.V);
    EXPECT_EQ(Data[kUnitsAt], 1);
    EXPECT_EQ(Data[kXDensityAt] << 8 | Data[kXDensityAt + 1], C.H);
    EXPECT_EQ(Data[kYDensityAt] << 8 | Data[kYDensityAt + 1], C.V);
    const TJpegImage Back = Decode(Data);
    EXPECT_EQ(Back.HorizontalResolution, C.H);
    EXPECT_EQ(Back.VerticalResolution, C.V);
  }
}

TEST(Jpeg, QualityIsClampedToOneToHundred) {
  const Bitmap Picture = BlueRedPicture();
  EXPECT_EQ(Encode(Picture, 0), Encode(Picture, 1));
  EXPECT_EQ(Encode(Picture, -20), Encode(Picture, 1));
  EXPECT_EQ(Encode(Picture, 150), Encode(Picture, 100));
  EXPECT_NE(Encode(Picture, 1), Encode(Picture, 100));
}

TEST(Jpeg, RedPixelSurvivesARoundTrip) {
  Bitmap Picture(1, 1);
  uint8_t* P = Picture.ScanLine(0);
  P[0] = 0, P[1] = 0, P[2] = 255;  // blue, green, red
  const TJpegImage Back = Decode(Encode(Picture, 90));
  ASSERT_EQ(Back.Picture.Width(), 1);
  ASSERT_EQ(Back.Picture.Height(), 1);
  const uint8_t* Q = Back.Picture.ScanLine(0);
  EXPECT_LE(Q[0], 8);
  EXPECT_LE(Q[1], 8);
  EXPECT_GE(Q[2], 247);
}

TEST(Jpeg, DjpegReadsOurFileWithRedAndBlueInPlace) {
  if (!test::HaveProgram("djpeg")) GTEST_SKIP() << "djpeg not installed";
  TempDir Dir;
  WriteFileBytes(Dir.File("ours.jpg"), Encode(BlueRedPicture(), 95, 72, 72));
  ASSERT_EQ(test::RunCommand("djpeg -pnm -outfile '" + Dir.File("ours.ppm") +
                             "' '" + Dir.File("ours.jpg") + "'"),
            0);
  const test::RgbaImage Decoded = test::LoadRgba(Dir.File("ours.ppm"));
  // The same pixels djpeg sees must come out of our own decoder.
  EXPECT_TRUE(test::MatchesReference(
      Decode(ReadFileBytes(Dir.File("ours.jpg"))).Picture, Decoded, 0));
  // And djpeg must see blue on the left and red on the right (away from the
  // edge, which the chroma upsampling blurs).
  ASSERT_EQ(Decoded.Width, 2 * kHalf);
  for (int32_t Y = 0; Y < kHalf; ++Y)
    for (int32_t X : {0, kHalf - 4, kHalf + 4, 2 * kHalf - 1}) {
      const uint8_t* P = &Decoded.Rgba[size_t(Y * Decoded.Width + X) * 4];
      const bool Left = X < kHalf;
      EXPECT_NEAR(P[0], Left ? 0 : 255, 24) << X << "," << Y;
      EXPECT_NEAR(P[1], 0, 24) << X << "," << Y;
      EXPECT_NEAR(P[2], Left ? 255 : 0, 24) << X << "," << Y;
    }
}

TEST(Jpeg, TruncatedFileDecodesAsFarAsItsDataGoes) {
  Bitmap Picture(64, 64);
  for (int32_t Y = 0; Y < 64; ++Y)
    for (int32_t X = 0; X < 64; ++X)
      Picture.SetPixel(X, Y, RGB(uint8_t(X * 4), uint8_t(Y * 4), 128));
  const std::vector<uint8_t> Full = Encode(Picture, 90);
  const TJpegImage Whole = Decode(Full);
  // Cut half way through the entropy-coded data after the start of scan.
  const uint8_t Sos[] = {0xFF, 0xDA};
  const size_t ScanAt =
      std::search(Full.begin(), Full.end(), Sos, Sos + 2) - Full.begin();
  ASSERT_LT(ScanAt, Full.size());
  const std::vector<uint8_t> Half(Full.begin(),
                                  Full.begin() + (ScanAt + Full.size()) / 2);
  const TJpegImage Cut = Decode(Half);
  ASSERT_EQ(Cut.Picture.Width(), 64);
  ASSERT_EQ(Cut.Picture.Height(), 64);
  // The first MCU row is fully inside the data that is there.
  for (int32_t Y = 0; Y < 8; ++Y)
    EXPECT_TRUE(std::equal(Whole.Picture.ScanLine(Y),
                           Whole.Picture.ScanLine(Y) + 64 * 3,
                           Cut.Picture.ScanLine(Y)))
        << "row " << Y;
  // The whole file says nothing; the cut one where its data ran out: the
  // rows above are the whole file's, the last row is not.
  EXPECT_EQ(Whole.MissingFromRow, std::nullopt);
  ASSERT_TRUE(Cut.MissingFromRow.has_value());
  EXPECT_GE(*Cut.MissingFromRow, 8);
  EXPECT_LT(*Cut.MissingFromRow, 64);
  for (int32_t Y = 0; Y < *Cut.MissingFromRow; ++Y)
    EXPECT_TRUE(std::equal(Whole.Picture.ScanLine(Y),
                           Whole.Picture.ScanLine(Y) + 64 * 3,
                           Cut.Picture.ScanLine(Y)))
        << "row " << Y;
  EXPECT_FALSE(std::equal(Whole.Picture.ScanLine(63),
                          Whole.Picture.ScanLine(63) + 64 * 3,
                          Cut.Picture.ScanLine(63)));
}

// Past the rows its data reaches, a file cut short is made of coefficients
// of nothing; the decoder copies those rows instead of having the library
// make each. What it gives must be what the library makes row by row, for
// every sampling, greyscale and four components, with restart markers.
TEST(Jpeg, TallFileCutShortHasTheLibrarysRows) {
  if (!test::HaveProgram("/usr/bin/python3")) GTEST_SKIP() << "no python3";
  const TempDir Dir;
  const std::string File = Dir.File("tall.jpg");
  const std::pair<const char*, const char*> Variants[] = {
      {"RGB", "quality=90"},
      {"RGB", "quality=90, subsampling=0"},
      {"RGB", "quality=90, subsampling=1"},
      {"L", "quality=90"},
      {"CMYK", "quality=90"},
      {"RGB", "quality=90, restart_marker_rows=1"},
  };
  for (const auto& [Mode, Options] : Variants) {
    SCOPED_TRACE(std::string(Mode) + " " + Options);
    const std::string Script =
        std::string("import sys\nfrom PIL import Image\n") +
        "im = Image.new('RGB', (40, 600))\n"
        "im.putdata([((x * 6) % 256, (y * 3) % 256, (x * y) % 256)"
        " for y in range(600) for x in range(40)])\n"
        "im.convert('" + Mode + "').save(sys.argv[1], " + Options + ")\n";
    if (test::RunCommand("/usr/bin/python3 -c " + test::ShellQuote(Script) +
                         " " + test::ShellQuote(File)) != 0) {
      ADD_FAILURE() << "Pillow could not write it";
      continue;
    }
    const std::vector<uint8_t> Full = ReadFileBytes(File);
    const std::vector<uint8_t> Cut(Full.begin(),
                                   Full.begin() + ptrdiff_t(Full.size() / 4));
    const TJpegImage Image = Decode(Cut);
    ASSERT_TRUE(Image.MissingFromRow.has_value());
    EXPECT_LT(*Image.MissingFromRow, 300);
    TJpegRowReader Reader(Cut);
    std::vector<uint8_t> Row(40 * 3);
    for (int32_t Y = 0; Y < 600; ++Y) {
      uint8_t* Into = Row.data();
      Reader.ReadRows(&Into, 1);
      ASSERT_TRUE(std::equal(Row.begin(), Row.end(), Image.Picture.ScanLine(Y)))
          << "row " << Y;
    }
  }
}

// A file of several scans is read whole into the library's coefficient
// store before its first row. One that has fewer bits than its picture has
// blocks cannot hold it and is refused before the store is made; one cut
// in its later scans still decodes as far as its data goes.
TEST(Jpeg, ProgressiveFileTooShortForItsBlocksIsRefused) {
  if (!test::HaveProgram("/usr/bin/python3")) GTEST_SKIP() << "no python3";
  const TempDir Dir;
  const std::string File = Dir.File("prog.jpg");
  const std::string Script =
      "import sys\nfrom PIL import Image\n"
      "im = Image.merge('RGB', [Image.effect_noise((1024, 1024), 50),"
      " Image.linear_gradient('L').resize((1024, 1024)),"
      " Image.effect_noise((1024, 1024), 20)])\n"
      "im.save(sys.argv[1], quality=90, progressive=True)\n";
  ASSERT_EQ(test::RunCommand("/usr/bin/python3 -c " + test::ShellQuote(Script) +
                             " " + test::ShellQuote(File)),
            0);
  const std::vector<uint8_t> Full = ReadFileBytes(File);
  // 1024 x 1024 at 4:2:0: 16384 + 2 x 4096 blocks, 3072 bytes' worth of
  // bits. Cut in the first scan, and one byte short of those bits.
  const uint8_t Sos[] = {0xFF, 0xDA};
  const size_t ScanAt =
      std::search(Full.begin(), Full.end(), Sos, Sos + 2) - Full.begin();
  ASSERT_LT(ScanAt + 14, size_t(3071));
  ASSERT_GT(Full.size(), size_t(4 * 3072));
  for (const size_t Size : {ScanAt + 14, size_t(3071)}) {
    SCOPED_TRACE(Size);
    try {
      Decode(std::vector<uint8_t>(Full.begin(), Full.begin() + Size));
      ADD_FAILURE() << "decoded";
    } catch (const ECodecFailure& E) {
      EXPECT_EQ(E.Reason(), TCodecFailure::cfTruncated);
    }
  }
  const TJpegImage Whole = Decode(Full);
  const TJpegImage Cut = Decode(
      std::vector<uint8_t>(Full.begin(), Full.begin() + Full.size() * 3 / 4));
  EXPECT_EQ(Whole.MissingFromRow, std::nullopt);
  ASSERT_TRUE(Cut.MissingFromRow.has_value());
  EXPECT_EQ(Cut.Picture.Width(), 1024);
  EXPECT_EQ(Cut.Picture.Height(), 1024);
}

TEST(Jpeg, BrokenInputRaisesTheLibrarysMessageCode) {
  const std::vector<uint8_t> Good = Encode(BlueRedPicture(), 75);
  struct Case {
    const char* Name;
    std::vector<uint8_t> Data;
    int Code;
    TCodecFailure Reason;
  };
  const Case Cases[] = {
      {"empty", {}, JERR_INPUT_EMPTY, TCodecFailure::cfTruncated},
      {"not a JPEG",
       {'B', 'M', 0, 0, 0, 0},
       JERR_NO_SOI,
       TCodecFailure::cfBadHeader},
      {"start of image only",
       {0xFF, 0xD8},
       JERR_NO_IMAGE,
       TCodecFailure::cfBadHeader},
      {"header cut inside APP0",
       std::vector<uint8_t>(Good.begin(), Good.begin() + 12), JERR_NO_IMAGE,
       TCodecFailure::cfBadHeader},
  };
  for (const Case& C : Cases) {
    try {
      Decode(C.Data);
      ADD_FAILURE() << C.Name << ": decoded";
    } catch (const ECodecFailure& E) {
      EXPECT_EQ(E.Code(), C.Code) << C.Name;
      EXPECT_EQ(E.Reason(), C.Reason) << C.Name;
    }
  }
}

TEST(Jpeg, EncodingAnEmptyBitmapRaisesTheLibrarysError) {
  try {
    EncodeJpeg(Bitmap(), 0, 0, 50);
    ADD_FAILURE() << "encoded an empty bitmap";
  } catch (const ECodecFailure& E) {
    EXPECT_EQ(E.Code(), JERR_EMPTY_IMAGE);
    EXPECT_EQ(E.Reason(), TCodecFailure::cfUnsupported);
  }
}

TEST(Jpeg, ThirdPartyFilesMatchTheirReferences) {
  KERFA_REQUIRE_TESTDATA();
  const auto Rows = test::ManifestRows("jpeg");
  ASSERT_FALSE(Rows.empty());
  for (const auto& Row : Rows) {
    SCOPED_TRACE(Row.Path);
    const std::vector<uint8_t> Data =
        ReadFileBytes(test::TestDataPath(Row.Path));
    bool Decoded = false;
    TJpegImage Image;
    try {
      Image = Decode(Data);
      Decoded = true;
    } catch (const ECodecFailure&) {
    }
    // Four-component (CMYK, YCCK) files are converted, not refused.
    if (Row.Expect == "decode" ||
        Row.Variant.find("CMYK") != std::string::npos) {
      EXPECT_TRUE(Decoded);
    }
    if (Row.Expect == "fail") {
      EXPECT_FALSE(Decoded);
    }
    if (Decoded && !Row.Ref.empty() && Row.Ref != "-") {
      EXPECT_TRUE(test::MatchesReference(
          Image.Picture, test::LoadRgba(test::TestDataPath(Row.Ref)), Row.Tol));
    }
  }
}

}  // namespace
}  // namespace kerfa
