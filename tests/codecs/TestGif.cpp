// The GIF reader against the public suites, files made by ImageMagick and
// giflib, and small hand-made files; the writer against ImageMagick and
// Pillow, and its bytes against the layout it promises.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "CodecOracle.h"
#include "codecs/Gif.h"
#include "codecs/Octree.h"
#include "common/ByteStream.h"
#include "common/Exceptions.h"
#include "support/TestData.h"

namespace kerfa {
namespace {

using test::HaveProgram;
using test::LoadRgba;
using test::ManifestRows;
using test::RgbaImage;
using test::RunCommand;
using test::TempDir;
using test::TestDataPath;

const char kConvert[] = "/usr/bin/convert";
const char kPython[] = "/usr/bin/python3";

bool Have(const char* Path) { return std::ifstream(Path).good(); }

// Pixels as red, green, blue bytes, rows top down.
struct RgbImage {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Rgb;
  friend bool operator==(const RgbImage&, const RgbImage&) = default;
};

RgbImage ToRgb(const Bitmap& Picture) {
  RgbImage Result{Picture.Width(), Picture.Height(), {}};
  for (int32_t Y = 0; Y < Picture.Height(); ++Y)
    for (int32_t X = 0; X < Picture.Width(); ++X) {
      const TColor C = Picture.Pixel(X, Y);
      Result.Rgb.insert(Result.Rgb.end(),
                        {GetRValue(C), GetGValue(C), GetBValue(C)});
    }
  return Result;
}

// A binary PPM (P6, maxval 255) as written by ImageMagick.
RgbImage ReadPpm(const std::string& FileName) {
  const std::vector<uint8_t> Data = ReadFileBytes(FileName);
  std::string Header(Data.begin(),
                     Data.begin() + std::min<size_t>(Data.size(), 64));
  std::istringstream In(Header);
  std::string Magic;
  int MaxVal = 0;
  RgbImage Result;
  In >> Magic >> Result.Width >> Result.Height >> MaxVal;
  const size_t Start = size_t(In.tellg()) + 1;
  const size_t Size = size_t(Result.Width) * size_t(Result.Height) * 3;
  if (Magic != "P6" || MaxVal != 255 || Data.size() < Start + Size) return {};
  Result.Rgb.assign(Data.begin() + Start, Data.begin() + Start + Size);
  return Result;
}

// What ImageMagick makes of the first image of a GIF.
RgbImage ImageMagickPixels(const TempDir& Dir, const std::string& Gif) {
  const std::string Out = Dir.File("im.ppm");
  EXPECT_EQ(
      RunCommand(std::string(kConvert) + " '" + Gif + "[0]' ppm:'" + Out + "'"),
      0);
  return ReadPpm(Out);
}

// What Pillow makes of the first image of a GIF: its pixels and the
// smallest palette index any pixel uses.
RgbImage PillowPixels(const TempDir& Dir, const std::string& Gif,
                      int* MinIndex = nullptr) {
  const std::string Out = Dir.File("pil.ppm");
  std::string Printed;
  EXPECT_EQ(RunCommand(std::string(kPython) +
                           " -c \"import sys; from PIL import Image; "
                           "im = Image.open(sys.argv[1]); "
                           "print(min(im.getdata())); "
                           "im.convert('RGB').save(sys.argv[2])\" '" +
                           Gif + "' '" + Out + "'",
                       &Printed),
            0);
  if (MinIndex) *MinIndex = std::atoi(Printed.c_str());
  return ReadPpm(Out);
}

// ------------------------------------------------------------ the suites

// Rows whose reference composes several image blocks into one frame; we
// read image 0 alone, so Pillow's first frame is the reference there.
bool ComposedReference(const test::ManifestRow& Row) {
  return Row.Note.find("form ONE frame") != std::string::npos;
}

// Refused by the suite because its plain text extension is not drawn; we
// skip that extension like any other and read the image that follows it,
// with Pillow's first frame as the reference.
const std::set<std::string> kPlainTextSkipped = {"gif/pygif/plain-text.gif"};

// Our picture is image 0 at its own size: it is compared with the part of
// a screen-sized reference it covers (or with a reference of its own size),
// where the reference is opaque. Counts the pixels compared.
::testing::AssertionResult MatchesArea(const Bitmap& Picture,
                                       const TGifGraphicControl& Control,
                                       const RgbaImage& Ref, int Tol,
                                       int* Compared = nullptr) {
  const bool OwnSize =
      Ref.Width == Picture.Width() && Ref.Height == Picture.Height();
  const int Left = OwnSize ? 0 : Control.Left;
  const int Top = OwnSize ? 0 : Control.Top;
  int Count = 0;
  for (int32_t Y = 0; Y < Picture.Height(); ++Y)
    for (int32_t X = 0; X < Picture.Width(); ++X) {
      const int RX = Left + X, RY = Top + Y;
      if (RX >= Ref.Width || RY >= Ref.Height) continue;
      const uint8_t* R = &Ref.Rgba[(size_t(RY) * Ref.Width + RX) * 4];
      if (R[3] == 0) continue;
      ++Count;
      const TColor C = Picture.Pixel(X, Y);
      if (std::abs(GetRValue(C) - R[0]) > Tol ||
          std::abs(GetGValue(C) - R[1]) > Tol ||
          std::abs(GetBValue(C) - R[2]) > Tol)
        return ::testing::AssertionFailure()
               << "pixel (" << X << ", " << Y << ") differs";
    }
  if (Compared) *Compared = Count;
  return ::testing::AssertionSuccess();
}

RgbaImage PillowFirstFrame(const TempDir& Dir, const std::string& Gif) {
  const std::string Out = Dir.File("frame0.png");
  EXPECT_EQ(RunCommand(std::string(kPython) +
                       " -c \"import sys; from PIL import Image; "
                       "Image.open(sys.argv[1]).convert('RGBA')"
                       ".save(sys.argv[2])\" '" +
                       Gif + "' '" + Out + "'"),
            0);
  return LoadRgba(Out);
}

TEST(GifReader, ManifestRows) {
  KERFA_REQUIRE_TESTDATA();
  const auto Rows = ManifestRows("gif");
  ASSERT_FALSE(Rows.empty());
  TempDir Dir;
  for (const auto& Row : Rows) {
    SCOPED_TRACE(Row.Path + " (" + Row.Variant + ", " + Row.Expect + ")");
    TGifReadResult Result;
    bool Failed = false;
    try {
      Result = DecodeGif(ReadFileBytes(TestDataPath(Row.Path)), 0);
    } catch (const ECodecFailure&) {
      Failed = true;
    }
    const bool Decoded = !Failed && Result.Image && !Result.Image->Empty();
    if (Row.Expect == "decode") {
      ASSERT_TRUE(Decoded);
    } else if (kPlainTextSkipped.contains(Row.Path)) {
      ASSERT_TRUE(Decoded);
      EXPECT_TRUE(MatchesArea(*Result.Image, Result.Control,
                              PillowFirstFrame(Dir, TestDataPath(Row.Path)),
                              0));
      continue;
    } else if (Row.Expect == "fail") {
      // A file that holds no image at all is read without error as no
      // picture: that is our rule, where other decoders refuse the file.
      if (!Failed) {
        EXPECT_EQ(Result.ImageCount, 0);
      }
      EXPECT_FALSE(Decoded);
    }
    if (!Decoded || Row.Expect == "nocrash" || Row.Ref.empty()) continue;
    const RgbaImage Ref = ComposedReference(Row)
                              ? PillowFirstFrame(Dir, TestDataPath(Row.Path))
                              : LoadRgba(TestDataPath(Row.Ref));
    int Compared = 0;
    EXPECT_TRUE(
        MatchesArea(*Result.Image, Result.Control, Ref, Row.Tol, &Compared));
    // An image that lies wholly off the screen (or under transparent
    // reference pixels) is compared with ImageMagick's image 0 instead.
    if (Compared == 0 && Have(kConvert)) {
      EXPECT_EQ(ToRgb(*Result.Image),
                ImageMagickPixels(Dir, TestDataPath(Row.Path)));
    }
  }
}

// ------------------------------------------------ files made by other tools

// A picture of the given number of colours in a pattern with short and
// long runs, as a binary PPM.
std::string WritePatternPpm(const TempDir& Dir, int Width, int Height,
                            int Colours) {
  std::string Data =
      "P6\n" + std::to_string(Width) + " " + std::to_string(Height) + "\n255\n";
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) {
      const int K = (X / (1 + Y % 3) + Y * 7) % Colours;
      Data += char(K * 255 / std::max(1, Colours - 1));
      Data += char((K * 37) & 0xFF);
      Data += char(255 - K);
    }
  const std::string Name = Dir.File("pattern.ppm");
  std::ofstream(Name, std::ios::binary) << Data;
  return Name;
}

TEST(GifReader, ImageMagickFilesOfEveryCodeSize) {
  if (!Have(kConvert)) GTEST_SKIP() << kConvert << " missing";
  TempDir Dir;
  struct Case {
    int Bits, Width, Height;
    bool Interlaced;
  };
  const Case Cases[] = {
      {1, 37, 11, false}, {2, 20, 9, true},    {3, 33, 17, false},
      {4, 16, 3, true},   {5, 40, 4, true},    {6, 50, 30, false},
      {7, 64, 64, true},  {8, 120, 90, false}, {8, 97, 45, true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE("bits " + std::to_string(C.Bits) + " " +
                 std::to_string(C.Width) + "x" + std::to_string(C.Height) +
                 (C.Interlaced ? " interlaced" : ""));
    const std::string Source =
        WritePatternPpm(Dir, C.Width, C.Height, 1 << C.Bits);
    const std::string Gif = Dir.File("im.gif");
    ASSERT_EQ(
        RunCommand(std::string(kConvert) + " '" + Source + "' " +
                   (C.Interlaced ? "-interlace GIF " : "") + "'" + Gif + "'"),
        0);
    const TGifReadResult Result = DecodeGif(ReadFileBytes(Gif), 0);
    ASSERT_TRUE(Result.Image);
    EXPECT_EQ(Result.Control.Interlaced, C.Interlaced);
    EXPECT_EQ(ToRgb(*Result.Image), ImageMagickPixels(Dir, Gif));
  }
}

TEST(GifReader, ImageMagickTransparency) {
  if (!Have(kConvert) || !Have(kPython))
    GTEST_SKIP() << "ImageMagick or Pillow missing";
  TempDir Dir;
  const std::string Source = WritePatternPpm(Dir, 30, 20, 16);
  const std::string Gif = Dir.File("transparent.gif");
  // Colour 2 of the pattern; ImageMagick stores the transparent entry
  // with a colour of its own choosing.
  ASSERT_EQ(RunCommand(std::string(kConvert) + " '" + Source +
                       "' -transparent 'rgb(34,74,253)' '" + Gif + "'"),
            0);
  const TGifReadResult Result = DecodeGif(ReadFileBytes(Gif), 0);
  ASSERT_TRUE(Result.Image);
  EXPECT_TRUE(Result.Control.Transparent);
  std::string Printed;
  ASSERT_EQ(RunCommand(std::string(kPython) +
                           " -c \"import sys; from PIL import Image; "
                           "im = Image.open(sys.argv[1]); "
                           "t = im.info['transparency']; "
                           "print(*im.getpalette()[3 * t:3 * t + 3])\" '" +
                           Gif + "'",
                       &Printed),
            0);
  const TBGR T = Result.Control.TransparentColor;
  EXPECT_EQ(Printed, std::to_string(T.R) + " " + std::to_string(T.G) + " " +
                         std::to_string(T.B) + "\n");
}

// An interlaced image with a local table of its own, a transparent index
// into that table and a delay, built by giflib; giflib's gif2rgb says
// which pixels it holds.
TEST(GifReader, GiflibLocalTableInterlacedTransparent) {
  if (!HaveProgram("gifbuild") || !HaveProgram("gif2rgb"))
    GTEST_SKIP() << "giflib tools missing";
  TempDir Dir;
  const std::string Text = Dir.File("local.txt");
  std::ofstream(Text) << "screen width 5\nscreen height 4\nscreen colors 2\n"
                         "screen background 1\npixel aspect byte 0\n"
                         "screen map\n rgb 1 2 3 is 0\n rgb 4 5 6 is 1\nend\n"
                         "graphics control\n disposal mode 0\n"
                         " user input flag off\n delay 7\n"
                         " transparent index 2\nend\n"
                         "image\nimage left 0\nimage top 0\n"
                         "image interlaced\nimage map\n"
                         " rgb 255 0 0 is a\n rgb 0 0 255 is b\n"
                         " rgb 128 0 128 is c\n rgb 0 200 0 is d\nend\n"
                         "image bits 5 by 4\nabcda\nccccb\nbdabd\ndcbaa\n";
  const std::string Gif = Dir.File("local.gif");
  const std::string Rgb = Dir.File("local.rgb");
  ASSERT_EQ(RunCommand("gifbuild '" + Text + "' > '" + Gif + "'"), 0);
  ASSERT_EQ(RunCommand("gif2rgb -1 -o '" + Rgb + "' '" + Gif + "'"), 0);

  const TGifReadResult Result = DecodeGif(ReadFileBytes(Gif), 0);
  ASSERT_TRUE(Result.Image);
  EXPECT_EQ(ToRgb(*Result.Image).Rgb, ReadFileBytes(Rgb));
  EXPECT_TRUE(Result.Control.Interlaced);
  EXPECT_TRUE(Result.Control.Transparent);
  EXPECT_EQ(Result.Control.TransparentColor, (TBGR{128, 0, 128}));
  EXPECT_EQ(Result.Control.Delay, 7);
  EXPECT_EQ(Result.Screen.Background, (TBGR{6, 5, 4}));
  EXPECT_EQ(Result.ImageCount, 1);
}

// ------------------------------------------------------ hand-made files

// Codes packed least significant bit first, each at its width.
std::vector<uint8_t> PackCodes(
    std::initializer_list<std::pair<int, int>> CodesAndWidths) {
  std::vector<uint8_t> Bytes;
  uint32_t Bits = 0;
  int Count = 0;
  for (const auto& [Code, Width] : CodesAndWidths) {
    Bits |= uint32_t(Code) << Count;
    for (Count += Width; Count >= 8; Count -= 8, Bits >>= 8)
      Bytes.push_back(uint8_t(Bits));
  }
  if (Count > 0) Bytes.push_back(uint8_t(Bits));
  return Bytes;
}

// A GIF assembled block by block.
struct GifBuilder {
  std::vector<uint8_t> Bytes;

  // Signature, screen descriptor and a global table of Entries (none when
  // empty; a power of two otherwise), background index BackIndex.
  GifBuilder(std::vector<TBGR> Entries, uint16_t Width = 2, uint16_t Height = 1,
             uint8_t BackIndex = 0, const char* Signature = "GIF89a") {
    Bytes.assign(Signature, Signature + 6);
    Word(Width);
    Word(Height);
    Bytes.push_back(Entries.empty() ? 0 : 0x80 | TableBits(Entries.size()));
    Bytes.push_back(BackIndex);
    Bytes.push_back(0);
    Table(Entries);
  }
  GifBuilder& Control(uint8_t Packed, uint16_t Delay, uint8_t Index) {
    Bytes.insert(Bytes.end(), {0x21, 0xF9, 4, Packed});
    Word(Delay);
    Bytes.insert(Bytes.end(), {Index, 0});
    return *this;
  }
  GifBuilder& Image(uint16_t Width, uint16_t Height, uint8_t MinCodeSize,
                    const std::vector<uint8_t>& Codes,
                    std::vector<TBGR> Local = {}) {
    Bytes.push_back(0x2C);
    Word(0);
    Word(0);
    Word(Width);
    Word(Height);
    Bytes.push_back(Local.empty() ? 0 : 0x80 | TableBits(Local.size()));
    Table(Local);
    Bytes.push_back(MinCodeSize);
    if (!Codes.empty()) Bytes.push_back(uint8_t(Codes.size()));
    Bytes.insert(Bytes.end(), Codes.begin(), Codes.end());
    Bytes.push_back(0);
    return *this;
  }
  GifBuilder& Trailer() {
    Bytes.push_back(0x3B);
    return *this;
  }

 private:
  static uint8_t TableBits(size_t Size) {
    uint8_t Bits = 0;
    while ((size_t(2) << Bits) < Size) ++Bits;
    return Bits;
  }
  void Word(uint16_t V) {
    Bytes.insert(Bytes.end(), {uint8_t(V), uint8_t(V >> 8)});
  }
  void Table(const std::vector<TBGR>& Entries) {
    for (const TBGR& E : Entries) Bytes.insert(Bytes.end(), {E.R, E.G, E.B});
  }
};

const TBGR kRed{0, 0, 255}, kGreen{0, 255, 0}, kBlue{255, 0, 0},
    kWhite{255, 255, 255};
const std::vector<TBGR> kFour = {kRed, kGreen, kBlue, kWhite};

// Two pixels, indexes 1 and 2, with minimum code size 2: clear 4, end 5.
const std::vector<uint8_t> kTwoPixels =
    PackCodes({{4, 3}, {1, 3}, {2, 3}, {5, 3}});

std::vector<uint8_t> Truncated(std::vector<uint8_t> Bytes, size_t Drop) {
  Bytes.resize(Bytes.size() - Drop);
  return Bytes;
}

std::vector<uint8_t> Joined(std::vector<uint8_t> Bytes,
                            const std::vector<uint8_t>& More) {
  Bytes.insert(Bytes.end(), More.begin(), More.end());
  return Bytes;
}

TEST(GifReader, MalformedFilesFail) {
  const std::vector<uint8_t> Good =
      GifBuilder(kFour).Image(2, 1, 2, kTwoPixels).Trailer().Bytes;
  std::vector<uint8_t> BadSignature = Good;
  BadSignature[2] = 'X';
  constexpr TCodecFailure Cut = TCodecFailure::cfTruncated;
  constexpr TCodecFailure Bad = TCodecFailure::cfBadHeader;
  const struct {
    const char* Name;
    std::vector<uint8_t> Bytes;
    TCodecFailure Reason;
  } Cases[] = {
      {"signature GIX", BadSignature, Bad},
      {"header cut short",
       std::vector<uint8_t>(Good.begin(), Good.begin() + 10), Cut},
      // Trailer, terminator and the last data byte gone: the sub-block is
      // shorter than its length byte.
      {"sub-block cut short", Truncated(Good, 3), Cut},
      {"minimum code size 12",
       GifBuilder(kFour).Image(2, 1, 12, {0, 0, 0, 0}).Trailer().Bytes, Bad},
      // Index 6 of a four-entry table (code size 3: clear 8, end 9).
      {"index beyond the table",
       GifBuilder(kFour)
           .Image(2, 1, 3, PackCodes({{8, 4}, {1, 4}, {6, 4}, {9, 4}}))
           .Trailer()
           .Bytes,
       Bad},
      {"no colour table at all",
       GifBuilder({}).Image(2, 1, 2, kTwoPixels).Trailer().Bytes, Bad},
      // After clear and one literal the next free code is 6; 7 is not
      // yet in the table.
      {"code not yet in the table",
       GifBuilder(kFour)
           .Image(2, 1, 2, PackCodes({{4, 3}, {1, 3}, {7, 3}, {5, 3}}))
           .Trailer()
           .Bytes,
       Bad},
      {"first code after clear is a string",
       GifBuilder(kFour)
           .Image(2, 1, 2, PackCodes({{4, 3}, {6, 3}, {5, 3}}))
           .Trailer()
           .Bytes,
       Bad},
      {"image larger than any bitmap",
       GifBuilder(kFour).Image(65535, 65535, 2, kTwoPixels).Trailer().Bytes,
       TCodecFailure::cfTooLarge},
      {"extension cut short",
       Truncated(GifBuilder(kFour).Control(1, 0, 0).Bytes, 2), Cut},
  };
  for (const auto& C : Cases)
    EXPECT_TRUE(test::FailsFor([&] { DecodeGif(C.Bytes, 0); }, C.Reason))
        << C.Name;
}

TEST(GifReader, SoundFilesOfEveryShape) {
  const struct {
    const char* Name;
    std::vector<uint8_t> Bytes;
    int32_t Index;
    std::vector<TBGR> Pixels;  // empty: no picture
    int32_t ImageCount;
  } Cases[] = {
      {"GIF87a",
       GifBuilder(kFour, 2, 1, 0, "GIF87a")
           .Image(2, 1, 2, kTwoPixels)
           .Trailer()
           .Bytes,
       0,
       {kGreen, kBlue},
       1},
      {"no trailer",
       GifBuilder(kFour).Image(2, 1, 2, kTwoPixels).Bytes,
       0,
       {kGreen, kBlue},
       1},
      {"no image", GifBuilder(kFour).Trailer().Bytes, 0, {}, 0},
      {"image 1 of 1",
       GifBuilder(kFour).Image(2, 1, 2, kTwoPixels).Trailer().Bytes,
       1,
       {},
       1},
      // The local table replaces the global one for its image only.
      {"second image, local table",
       GifBuilder(kFour)
           .Image(2, 1, 2, kTwoPixels)
           .Image(2, 1, 2, kTwoPixels, {kWhite, kRed, kRed, kGreen})
           .Trailer()
           .Bytes,
       1,
       {kRed, kRed},
       2},
      // Data that stops after one pixel (no end code): the rest of the
      // picture is index 0.
      {"data ends early",
       GifBuilder(kFour)
           .Image(2, 1, 2, PackCodes({{4, 3}, {2, 3}}))
           .Trailer()
           .Bytes,
       0,
       {kBlue, kRed},
       1},
      {"more pixels than the image",
       GifBuilder(kFour).Image(1, 1, 2, kTwoPixels).Trailer().Bytes,
       0,
       {kGreen},
       1},
      // Code size 1: two-colour literals in 2-bit codes (clear 2, end 3).
      {"minimum code size 1",
       GifBuilder({kRed, kWhite})
           .Image(2, 1, 1, PackCodes({{2, 2}, {1, 2}, {0, 2}, {3, 3}}))
           .Trailer()
           .Bytes,
       0,
       {kWhite, kRed},
       1},
      // Code size 0: clear 1, end 2, 1-bit codes at first; the only literal
      // is index 0 (as ImageMagick and Pillow decode it).
      {"minimum code size 0",
       GifBuilder(kFour).Image(2, 1, 0, {0x12, 0x34, 0x56}).Trailer().Bytes,
       0,
       {kRed, kRed},
       1},
      // Damage after the requested image ends the walk: the image stands,
      // the count stops before the damaged block.
      {"later frame cut short",
       Truncated(GifBuilder(kFour)
                     .Image(2, 1, 2, kTwoPixels)
                     .Image(2, 1, 2, kTwoPixels)
                     .Bytes,
                 2),
       0,
       {kGreen, kBlue},
       1},
      {"later colour table cut short",
       Joined(GifBuilder(kFour).Image(2, 1, 2, kTwoPixels).Bytes,
              {0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0x81, 1, 2}),
       0,
       {kGreen, kBlue},
       1},
      {"garbage after the image",
       Joined(GifBuilder(kFour).Image(2, 1, 2, kTwoPixels).Bytes,
              {0x21, 0xF9, 0xFF, 'j', 'u', 'n', 'k'}),
       0,
       {kGreen, kBlue},
       1},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TGifReadResult Result = DecodeGif(C.Bytes, C.Index);
    EXPECT_EQ(Result.ImageCount, C.ImageCount);
    EXPECT_EQ(Result.Screen.Background, kRed);
    if (C.Pixels.empty()) {
      EXPECT_FALSE(Result.Image);
      continue;
    }
    ASSERT_TRUE(Result.Image);
    ASSERT_EQ(Result.Image->Width(), int32_t(C.Pixels.size()));
    for (size_t X = 0; X < C.Pixels.size(); ++X)
      EXPECT_EQ(Result.Image->Pixel(int32_t(X), 0), BGRToColor(C.Pixels[X]));
  }
}

TEST(GifReader, GraphicControlOfTheRequestedImage) {
  const std::vector<uint8_t> Bytes =
      GifBuilder(kFour, 2, 1, 9)  // background index outside the table
          .Control(0x09, 300, 3)
          .Image(2, 1, 2, kTwoPixels)
          .Control(0x01, 5, 2)
          .Image(2, 1, 2, kTwoPixels, {kWhite, kRed, kGreen, kBlue})
          .Image(2, 1, 2, kTwoPixels)  // no extension of its own
          .Control(0x01, 0, 200)       // index outside the table
          .Image(2, 1, 2, kTwoPixels)
          .Trailer()
          .Bytes;
  const struct {
    int32_t Index;
    bool Transparent;
    uint16_t Delay;
    TBGR Colour;
  } Cases[] = {
      {0, true, 300, kWhite},  // from the global table
      {1, true, 5, kGreen},    // from the image's local table
      {2, false, 0, kRed},     // index 0 of the global table
      {3, true, 0, TBGR{}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Index);
    const TGifReadResult Result = DecodeGif(Bytes, C.Index);
    ASSERT_TRUE(Result.Image);
    EXPECT_EQ(Result.ImageCount, 4);
    EXPECT_EQ(Result.Screen.Background, TBGR{});
    EXPECT_EQ(Result.Control.Transparent, C.Transparent);
    EXPECT_EQ(Result.Control.Delay, C.Delay);
    EXPECT_EQ(Result.Control.TransparentColor, C.Colour);
  }
}

// ------------------------------------------------------------- the writer

// Offsets in every file we write.
constexpr size_t kTableAt = 13;
constexpr size_t kControlAt = kTableAt + 768;
constexpr size_t kDescriptorAt = kControlAt + 8;
constexpr size_t kDataAt = kDescriptorAt + 10;  // the minimum code size

TEST(GifWriter, HeaderTableAndDescriptorBytes) {
  Bitmap Picture(3, 2);
  for (int32_t X = 0; X < 3; ++X) {
    Picture.SetPixel(X, 0, RGB(255, 0, 0));
    Picture.SetPixel(X, 1, RGB(0, 0, 255));
  }
  const std::vector<uint8_t> Bytes =
      EncodeGif(Picture, {.Interlaced = true,
                          .Delay = 0x1234,
                          .Transparent = true,
                          .Background = TBGR{1, 2, 3},
                          .Left = 500,
                          .Top = 7});
  // The logical screen holds the 3 x 2 image at (500, 7).
  std::vector<uint8_t> Expected = {'G', 'I', 'F', '8',  '9', 'a', 0xF7,
                                   1,   9,   0,   0xF7, 0,   0};
  std::vector<uint8_t> Table(768, 0);
  // Background, then the quantizer's colours in tree order: blue, red.
  const uint8_t Entries[] = {3, 2, 1, 0, 0, 255, 255, 0, 0};
  std::copy(std::begin(Entries), std::end(Entries), Table.begin());
  Expected.insert(Expected.end(), Table.begin(), Table.end());
  // Graphic control: disposal 2 plus transparent, delay, index 0.
  Expected.insert(Expected.end(), {0x21, 0xF9, 4, 9, 0x34, 0x12, 0, 0});
  // The offset is kept; interlacing needs LZW.
  Expected.insert(Expected.end(), {0x2C, 0xF4, 1, 7, 0, 3, 0, 2, 0, 0, 8});
  ASSERT_GT(Bytes.size(), Expected.size());
  EXPECT_EQ(
      std::vector<uint8_t>(Bytes.begin(), Bytes.begin() + Expected.size()),
      Expected);
  EXPECT_EQ(Bytes.back(), 0x3B);
  EXPECT_EQ(Bytes[Bytes.size() - 2], 0);

  TGifWriteOptions Interlaced;
  Interlaced.Interlaced = true;
  Interlaced.UseLZW = true;
  const std::vector<uint8_t> Lzw = EncodeGif(Picture, Interlaced);
  EXPECT_EQ(Lzw[kControlAt + 3], 8);
  EXPECT_EQ(Lzw[kDescriptorAt + 9], 0x40);
}

// The data sub-blocks' lengths and their joined content.
std::vector<uint8_t> DataBlocks(const std::vector<uint8_t>& Gif,
                                std::vector<size_t>* Lengths = nullptr) {
  std::vector<uint8_t> Data;
  for (size_t At = kDataAt + 1; At < Gif.size() && Gif[At] != 0;
       At += Gif[At] + 1) {
    if (Lengths) Lengths->push_back(Gif[At]);
    Data.insert(Data.end(), Gif.begin() + At + 1,
                Gif.begin() + At + 1 + Gif[At]);
  }
  return Data;
}

TEST(GifWriter, OneColourRunGrowsRepeatCodes) {
  Bitmap Picture(10, 10);  // white: palette index 0, written as 1
  const std::vector<uint8_t> Gif = EncodeGif(Picture, {});
  EXPECT_EQ(std::vector<uint8_t>(Gif.begin() + kTableAt + 3,
                                 Gif.begin() + kTableAt + 6),
            (std::vector<uint8_t>{255, 255, 255}));
  // Clear, the pixel, then runs of 2, 3, ..., 13 pixels as codes 258 to
  // 269 (91 pixels so far), the last 9 pixels as code 265, and the end.
  const std::vector<uint8_t> Expected = PackCodes({{256, 9},
                                                   {1, 9},
                                                   {258, 9},
                                                   {259, 9},
                                                   {260, 9},
                                                   {261, 9},
                                                   {262, 9},
                                                   {263, 9},
                                                   {264, 9},
                                                   {265, 9},
                                                   {266, 9},
                                                   {267, 9},
                                                   {268, 9},
                                                   {269, 9},
                                                   {265, 9},
                                                   {257, 9}});
  EXPECT_EQ(Gif[kDataAt], 8);
  EXPECT_EQ(DataBlocks(Gif), Expected);
}

// The pixels a GIF of Picture must show: each pixel's palette colour.
RgbImage Quantized(const Bitmap& Picture) {
  TOctreeQuantizer Quantizer(Picture, 255);
  EXPECT_TRUE(Quantizer.BuildTree());
  std::array<uint8_t, 768> Table{};
  Quantizer.BuildPalette(Table);
  RgbImage Result{Picture.Width(), Picture.Height(), {}};
  for (int32_t Y = 0; Y < Picture.Height(); ++Y)
    for (int32_t X = 0; X < Picture.Width(); ++X) {
      const size_t I =
          size_t(Quantizer.IndexOf(ColorToBGR(Picture.Pixel(X, Y))));
      Result.Rgb.insert(Result.Rgb.end(), Table.begin() + I * 3,
                        Table.begin() + I * 3 + 3);
    }
  return Result;
}

uint32_t NextRandom(uint32_t& State) {
  State = State * 1103515245u + 12345u;
  return State >> 8;
}

struct Picture {
  const char* Name;
  Bitmap Pixels;
};

std::vector<Picture> WriterPictures() {
  std::vector<Picture> Pictures;
  Pictures.push_back({"one colour", Bitmap(23, 7)});

  Bitmap Exact(51, 20);  // 255 colours, each kept
  for (int32_t I = 0; I < 51 * 20; ++I)
    Exact.SetPixel(I % 51, I / 51,
                   RGB(uint8_t(I % 255), uint8_t((I % 255) * 7), 9));
  Pictures.push_back({"255 colours", Exact});

  Bitmap Many(20, 15);  // 300 colours, quantized
  for (int32_t I = 0; I < 300; ++I)
    Many.SetPixel(I % 20, I / 20,
                  RGB(uint8_t(I), uint8_t(I * 5), uint8_t(I / 2)));
  Pictures.push_back({"300 colours", Many});

  // Short runs of many colours fill the LZW table again and again.
  uint32_t State = 1;
  Bitmap Noise(160, 120);
  for (int32_t Y = 0; Y < 120; ++Y)
    for (int32_t X = 0; X < 160; ++X) {
      const uint8_t K = uint8_t(NextRandom(State) % 255);
      Noise.SetPixel(X, Y, RGB(K, uint8_t(K * 3), uint8_t(K * 11)));
    }
  Pictures.push_back({"noise", Noise});

  // Long runs of three colours, some longer than a run-length table holds.
  Bitmap Runs(700, 400);
  const TColor Colours[] = {RGB(10, 20, 30), RGB(200, 100, 0), clBlack};
  int32_t Left = 0;
  TColor Colour = Colours[0];
  for (int32_t I = 0; I < 700 * 400; ++I) {
    if (Left == 0) {
      const uint32_t R = NextRandom(State);
      Left = int32_t(R % 7 == 0 ? 20000 + R % 60000 : 1 + R % 300);
      Colour = Colours[(R >> 4) % 3];
    }
    Runs.SetPixel(I % 700, I / 700, Colour);
    --Left;
  }
  Pictures.push_back({"long runs", Runs});

  // Runs of one colour broken by one or two pixels of another: the run
  // after the break is sent with the string table the first run built.
  Bitmap Broken(300, 200);
  for (int32_t I = 0, Length = 0; I < 300 * 200; ++I, --Length) {
    if (Length == 0) Length = 2 + int32_t(NextRandom(State) % 900);
    Broken.SetPixel(I % 300, I / 300,
                    Length <= 1 + (I & 1) ? clBlack : RGB(0, 90, 200));
  }
  Pictures.push_back({"runs broken by single pixels", Broken});
  return Pictures;
}

TEST(GifWriter, DecodersShowThePaletteColours) {
  const bool HaveConvert = Have(kConvert), HavePython = Have(kPython);
  if (!HaveConvert || !HavePython)
    ADD_FAILURE() << "ImageMagick or Pillow missing: ours is the only check";
  TempDir Dir;
  for (const Picture& P : WriterPictures()) {
    const RgbImage Expected = Quantized(P.Pixels);
    for (const bool UseLZW : {false, true})
      for (const bool Interlaced : {false, true}) {
        SCOPED_TRACE(std::string(P.Name) + (UseLZW ? ", LZW" : ", runs") +
                     (Interlaced ? ", interlaced" : ""));
        const std::vector<uint8_t> Gif =
            EncodeGif(P.Pixels, {.Interlaced = Interlaced,
                                 .Transparent = true,
                                 .Background = TBGR{9, 8, 7},
                                 .UseLZW = UseLZW});
        EXPECT_EQ(Gif[kDescriptorAt + 9], UseLZW && Interlaced ? 0x40 : 0);
        std::vector<size_t> Lengths;
        DataBlocks(Gif, &Lengths);
        ASSERT_FALSE(Lengths.empty());
        const size_t BlockSize = UseLZW ? 254 : 255;
        for (size_t I = 0; I + 1 < Lengths.size(); ++I)
          ASSERT_EQ(Lengths[I], BlockSize);
        EXPECT_LE(Lengths.back(), BlockSize);

        const TGifReadResult Ours = DecodeGif(Gif, 0);
        ASSERT_TRUE(Ours.Image);
        EXPECT_EQ(ToRgb(*Ours.Image), Expected);

        const std::string File = Dir.File("written.gif");
        WriteFileBytes(File, Gif);
        if (HaveConvert) {
          EXPECT_EQ(ImageMagickPixels(Dir, File), Expected);
        }
        if (HavePython) {
          // No pixel uses entry 0, the transparent one.
          int MinIndex = 0;
          EXPECT_EQ(PillowPixels(Dir, File, &MinIndex), Expected);
          EXPECT_GE(MinIndex, 1);
        }
      }
  }
}

// An image at an offset lies inside the logical screen: giflib refuses an
// image that is not ("not confined to screen dimension") and otherwise
// paints the screen with the image in its place.
TEST(GifWriter, OffsetImageLiesInsideTheScreen) {
  if (!HaveProgram("gif2rgb")) GTEST_SKIP() << "giflib tools missing";
  Bitmap Picture(3, 2);
  for (int32_t X = 0; X < 3; ++X)
    for (int32_t Y = 0; Y < 2; ++Y) Picture.SetPixel(X, Y, RGB(255, 0, 0));
  TempDir Dir;
  const std::string File = Dir.File("offset.gif");
  const std::string Rgb = Dir.File("offset.rgb");
  WriteFileBytes(File, EncodeGif(Picture, {.Background = TBGR{0, 255, 0},
                                           .Left = 40,
                                           .Top = 5,
                                           .UseLZW = true}));
  ASSERT_EQ(RunCommand("gif2rgb -1 -o '" + Rgb + "' '" + File + "' 2>&1"), 0);
  const std::vector<uint8_t> Screen = ReadFileBytes(Rgb);
  ASSERT_EQ(Screen.size(), size_t(43 * 7 * 3));
  for (const auto& [X, Y] : {std::pair{40, 5}, std::pair{42, 6}}) {
    const size_t At = (size_t(Y) * 43 + size_t(X)) * 3;
    EXPECT_EQ(
        std::vector<uint8_t>(Screen.begin() + At, Screen.begin() + At + 3),
        (std::vector<uint8_t>{255, 0, 0}))
        << X << "," << Y;
  }
}

}  // namespace
}  // namespace kerfa
