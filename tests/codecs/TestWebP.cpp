// WebP through libwebp: lossy, lossless, alpha and animated files made by
// cwebp, img2webp, Pillow and ImageMagick decoded as dwebp and Pillow decode
// them, alpha composed over the background; what we write, lossless or
// lossy at a quality, decodes in those tools to our pixels; damaged files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CodecOracle.h"
#include "codecs/ImageHolder.h"
#include "codecs/WebP.h"
#include "common/ByteStream.h"
#include "common/PixelBudget.h"
#include "support/TestData.h"

namespace kerfa {
namespace {

using test::RgbaImage;
using test::TempDir;

// Every test that compares against outside decoders needs all five tools, so one missing program
// makes those tests skip rather than fail.
bool HaveTools() {
  return test::HaveProgram("cwebp") && test::HaveProgram("dwebp") &&
         test::HaveProgram("img2webp") && test::HaveImageMagick() &&
         test::HavePillow();
}

// Tool output is thrown away and only the exit status is checked; a nonzero status fails with the
// full command in the message.
void RunTool(const std::string& Command) {
  ASSERT_EQ(test::RunCommand(Command + " >/dev/null 2>&1"), 0) << Command;
}

// dwebp's RGBA reading of a file (still pictures only).
RgbaImage DwebpRgba(const TempDir& Dir, const std::string& File) {
  const std::string Out = Dir.File("dwebp.png");
  // If dwebp fails, an empty image is returned, so the comparison that follows fails instead of
  // the test aborting here.
  if (test::RunCommand("dwebp -quiet '" + File + "' -o '" + Out + "'") != 0)
    return {};
  return test::LoadRgba(Out);
}

// The first chunk after the RIFF header: "VP8 ", "VP8L" or "VP8X".
std::string FirstChunk(const std::vector<uint8_t>& File) {
  // A file too short to hold a chunk name gives the empty string, which matches none of the
  // expected chunk names.
  if (File.size() < 16) return "";
  return std::string(File.begin() + 12, File.begin() + 16);
}

TEST(WebP, DecodesWhatTheToolsMakeAsTheyDecodeIt) {
  if (!HaveTools()) GTEST_SKIP() << "webp tools, ImageMagick or Pillow missing";
  TempDir Dir;
  const std::string Im = test::kImageMagick;
  const std::string Colour = Dir.File("colour.png");
  const std::string Alpha = Dir.File("alpha.png");
  const std::string Second = Dir.File("second.png");
  // The odd 29x19 size keeps the width and height off any block or byte boundary; PNG24 forces an
  // opaque colour source.
  RunTool(Im + " -size 29x19 plasma:fractal -seed 3 PNG24:'" + Colour + "'");
  // The alpha source has a red-to-blue colour gradient, with its alpha taken from a rotated
  // black-to-white gradient, so opacity runs through every level across the picture.
  RunTool(Im +
          " -size 29x19 gradient:red-blue \\( -size 19x29 gradient:black-white"
          " -rotate 90 \\) -alpha off -compose CopyOpacity -composite PNG32:'" +
          Alpha + "'");
  // A transparent canvas with one green circle, used only as the second animation frame, so it
  // differs clearly from the first.
  RunTool(Im +
          " -size 29x19 xc:none -fill '#20c040' -draw 'circle 14,9 14,2' "
          "PNG32:'" +
          Second + "'");
  struct Case {
    const char* Name;
    // The literal OUT is swapped for the quoted output path before the command runs.
    std::string Make;  // a command writing the file named by OUT
    // The chunk the producing tool is expected to write, checked first so a wrong encoding mode is
    // caught before pixels are compared.
    const char* Chunk;
    bool Animated;
  };
  const Case Cases[] = {
      {"cwebp lossless", "cwebp -quiet -lossless '" + Colour + "' -o OUT",
       "VP8L", false},
      {"cwebp lossy", "cwebp -quiet -q 80 '" + Colour + "' -o OUT", "VP8 ",
       false},
      {"cwebp lossless alpha",
       "cwebp -quiet -lossless -exact '" + Alpha + "' -o OUT", "VP8L", false},
      {"cwebp lossy alpha", "cwebp -quiet -q 70 '" + Alpha + "' -o OUT", "VP8X",
       false},
      {"ImageMagick lossy", Im + " '" + Colour + "' -quality 60 WEBP:OUT",
       "VP8 ", false},
      {"Pillow lossless alpha",
       std::string(test::kPython) +
           " -c 'import sys; from PIL import Image; "
           "Image.open(sys.argv[1]).save(sys.argv[2], lossless=True)' '" +
           Alpha + "' OUT",
       "VP8L", false},
      {"img2webp animation",
       "img2webp -lossless '" + Alpha + "' -d 100 '" + Second + "' -o OUT",
       "VP8X", true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string File = Dir.File("made.webp");
    std::string Command = C.Make;
    // Only the first OUT in the command is replaced; every Make string holds exactly one.
    Command.replace(Command.find("OUT"), 3, "'" + File + "'");
    RunTool(Command);
    const std::vector<uint8_t> Data = ReadFileBytes(File);
    ASSERT_EQ(FirstChunk(Data), C.Chunk);
    // Two backgrounds, one far from white, show that transparent pixels are composed over the
    // given colour and not a fixed one.
    for (const TColor Background : {clWhite, RGB(200, 10, 90)}) {
      const Bitmap Ours = DecodeWebP(Data, Background);
      EXPECT_TRUE(test::MatchesReference(
          Ours,
          test::ComposedOver(test::DecodeWithPillow(Dir, File, "RGBA"),
                             Background),
          0))
          << "Pillow";
      // dwebp is asked only about still pictures, so animated files are checked against Pillow and
      // the first-frame test below.
      if (!C.Animated) {
        EXPECT_TRUE(test::MatchesReference(
            Ours, test::ComposedOver(DwebpRgba(Dir, File), Background), 0))
            << "dwebp";
      }
    }
    // The decoder must give the first frame: the alpha gradient over white, not the green circle.
    if (C.Animated) {  // the first frame, not the second
      EXPECT_TRUE(test::MatchesReference(
          DecodeWebP(Data, clWhite),
          test::ComposedOver(test::LoadRgba(Alpha), clWhite), 0));
    }
  }
}

TEST(WebP, WrittenFilesDecodeToOurPixels) {
  const Bitmap Picture = test::SamplePicture();
  const std::vector<uint8_t> Lossless =
      EncodeWebP(Picture, TWebPCompression::Lossless, 0);
  // Lossless output must be a plain VP8L file and must decode back exactly to the source pixels.
  EXPECT_EQ(FirstChunk(Lossless), "VP8L");
  EXPECT_EQ(DecodeWebP(Lossless, clWhite), Picture);
  const std::vector<uint8_t> Low =
      EncodeWebP(Picture, TWebPCompression::Lossy, 10);
  const std::vector<uint8_t> High =
      EncodeWebP(Picture, TWebPCompression::Lossy, 95);
  EXPECT_EQ(FirstChunk(Low), "VP8 ");
  // A lower quality must give a smaller file, which shows the quality argument reaches the
  // encoder.
  EXPECT_LT(Low.size(), High.size());
  // Lossy at a high quality stays near the picture on average (chroma is
  // subsampled, so single pixels at sharp colour edges may stray far).
  const Bitmap Back = DecodeWebP(High, clWhite);
  ASSERT_EQ(Back.Width(), Picture.Width());
  ASSERT_EQ(Back.Height(), Picture.Height());
  int64_t Error = 0;
  for (int32_t Y = 0; Y < Picture.Height(); ++Y)
    for (int32_t X = 0; X < Picture.Width(); ++X) {
      const TColor A = Back.Pixel(X, Y), B = Picture.Pixel(X, Y);
      Error += std::abs(GetRValue(A) - GetRValue(B)) +
               std::abs(GetGValue(A) - GetGValue(B)) +
               std::abs(GetBValue(A) - GetBValue(B));
    }
  // The sum of per-channel differences must stay under an average of 8 per channel per pixel.
  EXPECT_LT(Error, int64_t(Picture.Width()) * Picture.Height() * 3 * 8);
  // The checks above need no tools; only the outside decoders below are skipped when the tools are
  // missing.
  if (!HaveTools()) GTEST_SKIP() << "webp tools, ImageMagick or Pillow missing";
  TempDir Dir;
  const std::string File = Dir.File("ours.webp");
  WriteFileBytes(File, Lossless);
  EXPECT_TRUE(test::MatchesReference(Picture, DwebpRgba(Dir, File), 0));
  EXPECT_TRUE(test::MatchesReference(
      Picture, test::DecodeWithPillow(Dir, File, "RGBA"), 0));
  EXPECT_TRUE(test::MatchesReference(
      Picture, test::DecodeWithImageMagick(Dir, File), 0));
  WriteFileBytes(File, High);
  // For lossy output, our decoder and dwebp must agree exactly, even though neither matches the
  // source exactly.
  EXPECT_TRUE(test::MatchesReference(DecodeWebP(High, clWhite),
                                     DwebpRgba(Dir, File), 0));
}

TEST(WebP, PicturesBeyondTheFormatsLimitAreRefused) {
  // 16384 is one past the largest side the format allows, while 16383 (checked next) must still
  // encode.
  EXPECT_TRUE(test::FailsWith(
      [] { EncodeWebP(Bitmap(16384, 1), TWebPCompression::Lossless, 0); },
      "image too large: 16384 x 1 pixels, over the format's limit of "
      "16383 pixels a side"));
  EXPECT_FALSE(
      EncodeWebP(Bitmap(16383, 1), TWebPCompression::Lossless, 0).empty());
}

void PutU14Minus1(std::vector<uint8_t>& Data, size_t At, uint32_t V) {
  // The VP8L header's 14-bit width and height minus one, LSB first
  // (RFC 9649 section 3.2).
  uint32_t Bits = Data[At] | Data[At + 1] << 8 | Data[At + 2] << 16 |
                  uint32_t(Data[At + 3]) << 24;
  // Only the low 28 bits change: width minus one goes in bits 0 to 13 and height minus one in bits
  // 14 to 27. The top four bits stay as they were. For V = 16000, 15999 is written into both
  // fields, which fits in 14 bits.
  Bits = (Bits & ~0x0FFFFFFFu) | (V - 1) | (V - 1) << 14;
  for (int I = 0; I < 4; ++I) Data[At + I] = uint8_t(Bits >> (8 * I));
}

TEST(WebP, DamagedFilesAreUnrecognized) {
  const std::vector<uint8_t> Good =
      EncodeWebP(test::SamplePicture(), TWebPCompression::Lossless, 0);
  const std::vector<uint8_t> Lossy =
      EncodeWebP(test::SamplePicture(), TWebPCompression::Lossy, 50);
  auto Cut = [](const std::vector<uint8_t>& Data, size_t Size) {
    return std::vector<uint8_t>(Data.begin(), Data.begin() + Size);
  };
  std::vector<uint8_t> BadData = Good;
  // Every fifth byte from offset 30 onward is altered, leaving the RIFF and chunk headers intact,
  // so the failure must come from the coded data.
  for (size_t I = 30; I < BadData.size(); I += 5) BadData[I] ^= 0x5A;
  std::vector<uint8_t> NotRiff = Good;
  NotRiff[0] = 'X';
  const std::pair<const char*, std::vector<uint8_t>> Cases[] = {
      {"empty", {}},
      {"RIFF header only", Cut(Good, 12)},
      {"lossless cut", Cut(Good, Good.size() / 2)},
      {"lossy cut", Cut(Lossy, Lossy.size() / 2)},
      {"not RIFF", NotRiff},
      {"damaged data", BadData},
  };
  // Each damaged input must raise ECodecFailure rather than return a picture.
  for (const auto& [Name, Data] : Cases)
    EXPECT_THROW(DecodeWebP(Data, clWhite), ECodecFailure) << Name;
  // A header within the format over the pixel budget is refused before
  // any allocation.
  std::vector<uint8_t> Huge = Good;
  ASSERT_EQ(FirstChunk(Huge), "VP8L");
  // Offset 21 follows the 12-byte RIFF header, the 8-byte chunk name and size, and the one-byte
  // VP8L signature, so this rewrites the picture to 16000 x 16000.
  PutU14Minus1(Huge, 21, 16000);
  // The budget is set well below 16000 x 16000 pixels, so the header alone must trigger refusal;
  // the variable is cleared afterwards so later tests see the default budget.
  setenv(kMaxPixelsVariable, "89478485", 1);
  EXPECT_TRUE(test::FailsWith([&] { DecodeWebP(Huge, clWhite); },
                              "image too large: 16000 x 16000"));
  unsetenv(kMaxPixelsVariable);
}

TEST(WebP, DispatchByExtension) {
  TempDir Dir;
  TImageHolder Holder;
  Holder.GetBitmap() = test::SamplePicture();
  // The upper-case extension must still select WebP, and the default save must be lossless, as the
  // VP8L check and the exact read-back show.
  Holder.SaveImageFile(Dir.File("part.WEBP"));
  const std::vector<uint8_t> Written = ReadFileBytes(Dir.File("part.WEBP"));
  EXPECT_EQ(FirstChunk(Written), "VP8L");
  TImageHolder Reader;
  Reader.LoadImageFile(Dir.File("part.WEBP"));
  EXPECT_EQ(Reader.GetBitmap(), test::SamplePicture());

  // Saving explicitly as lossy must give a VP8 chunk.
  Holder.SaveWebPFile(Dir.File("lossy.webp"), TWebPCompression::Lossy, 30);
  EXPECT_EQ(FirstChunk(ReadFileBytes(Dir.File("lossy.webp"))), "VP8 ");

  // WebP bytes under another name are not taken for WebP, nor other bytes
  // under a WebP name.
  WriteFileBytes(Dir.File("webp.tif"), Written);
  // BMP bytes under a .webp name; loading must fail as WebP rather than fall back to sniffing the
  // content.
  Holder.SaveBmpFile(Dir.File("bmp.webp"));
  const std::pair<const char*, const char*> Misnamed[] = {
      {"webp.tif", "unrecognized TIFF"}, {"bmp.webp", "unrecognized WebP"}};
  // Each misnamed file must fail with the message of the codec its extension names.
  for (const auto& [Name, Message] : Misnamed)
    EXPECT_TRUE(
        test::FailsWith([&] { Reader.LoadImageFile(Dir.File(Name)); }, Message))
        << Name;
}

}  // namespace
}  // namespace kerfa
