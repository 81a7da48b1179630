// PNG through libspng: every colour type, bit depth and interlace method
// decoded as ImageMagick and Pillow decode them, transparency composed over
// the background; what we write decodes in both tools to our pixels, as a
// palette file when that is smaller, with its resolution; damaged files.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "CodecOracle.h"
#include "codecs/ImageHolder.h"
#include "codecs/Png.h"
#include "common/ByteStream.h"
#include "common/PixelBudget.h"
#include "support/TestData.h"

namespace kerfa {
namespace {

using test::RgbaImage;
using test::TempDir;

// A square picture whose colour and alpha both run from edge to edge.
constexpr const char* kAlphaSource =
    "-size 17x17 gradient:red-blue \\( -size 17x17 gradient:black-white "
    "-rotate 90 \\) -alpha off -compose CopyOpacity -composite";
// Same composition as kAlphaSource, but the colour is a white-to-black gradient with no hue, so
// ImageMagick can write it as grey with alpha when colour type 4 is asked for.
constexpr const char* kGreyAlphaSource =
    "-size 17x17 gradient:white-black \\( -size 17x17 gradient:black-white "
    "-rotate 90 \\) -alpha off -compose CopyOpacity -composite";
constexpr const char* kGreySource = "-size 17x17 gradient: -colorspace Gray";
// Plasma noise gives truecolour cases as it stands, and the palette cases once it is reduced with
// -colors.
constexpr const char* kColourSource = "-size 17x17 plasma:fractal -seed 7";

// ImageMagick's RGBA reading of a file, at 8 bits.
RgbaImage ImageMagickRgba(const TempDir& Dir, const std::string& File) {
  // The output name is fixed inside Dir, so each call overwrites the previous conversion. PNG32
  // forces 8-bit RGBA whatever the input's colour type, which puts every case in one form for
  // comparison. A failed conversion returns an empty RgbaImage.
  const std::string Out = Dir.File("im-rgba.png");
  if (test::RunCommand(std::string(test::kImageMagick) + " '" + File +
                       "' -depth 8 PNG32:'" + Out + "' 2>&1") != 0)
    return {};
  return test::LoadRgba(Out);
}

// Colour type and bit depth from the IHDR chunk, which always comes first.
std::pair<int, int> ColourTypeAndDepth(const std::vector<uint8_t>& File) {
  // IHDR layout: an 8-byte signature, a 4-byte length and a 4-byte type, then width at 16, height
  // at 20, bit depth at 24 and colour type at 25. A file of fewer than 26 bytes gives {-1, -1},
  // which no case expects.
  if (File.size() < 26) return {-1, -1};
  return {File[25], File[24]};
}

// The interlace method byte sits at offset 28, and 1 means Adam7. A file too short to hold that
// byte counts as not interlaced.
bool Interlaced(const std::vector<uint8_t>& File) {
  return File.size() > 28 && File[28] == 1;
}

// The expected colour type, depth and interlace are checked against the file's header before
// decoding. A tool that writes some other variant therefore fails at that check instead of quietly
// testing a different layout.
struct TDecodeCase {
  const char* Name;
  // How the file is made: ImageMagick arguments ("IM ...", output last) or
  // a Python statement with Pillow's Image and the output name `out`.
  std::string Make;
  int ColourType;
  int Depth;
  bool Interlace;
  bool PillowToo;  // Pillow reduces 16-bit samples its own way
};

// A Make string that starts with "IM " loses that prefix, and the quoted file name is appended
// straight after the trailing format prefix, as in PNG:'dir/grey1.png'. Any other string runs
// under python -c with the file as sys.argv[1], bound to out. Stderr is merged into the command's
// output.
void MakeFile(const TDecodeCase& C, const std::string& File) {
  std::string Command;
  if (C.Make.rfind("IM ", 0) == 0)
    Command = std::string(test::kImageMagick) + " " + C.Make.substr(3) + "'" +
              File + "'";
  else
    Command = std::string(test::kPython) +
              " -c 'import sys; from PIL import Image; out = sys.argv[1]; " +
              C.Make + "' '" + File + "'";
  ASSERT_EQ(test::RunCommand(Command + " 2>&1"), 0) << Command;
}

// Example: IM(kGreySource, GreyDepth(1, 0)) gives "IM -size 17x17 gradient: -colorspace Gray
// -depth 1 -define png:bit-depth=1 -define png:color-type=0 PNG:". MakeFile then appends the file
// name.
std::string IM(const std::string& Source, const std::string& Options,
               const std::string& Prefix = "PNG") {
  return "IM " + Source + " " + Options + " " + Prefix + ":";
}

// Sets both -depth and the png defines, so ImageMagick writes exactly the asked depth and colour
// type. Type 0 is grey and type 4 is grey with alpha.
std::string GreyDepth(int Depth, int Type) {
  return "-depth " + std::to_string(Depth) +
         " -define png:bit-depth=" + std::to_string(Depth) +
         " -define png:color-type=" + std::to_string(Type);
}

// Pillow statements for what ImageMagick does not write on demand: palettes
// of 1 and 2 bits (Pillow's depth follows the palette's length) and
// transparency of each kind.
std::string PillowPalette(int Colours) {
  // Palette entry i is (i*50, 255-i*40, 90), so PillowPalette(2) holds (0,255,90) and (50,215,90).
  // Pixels are (x*y) mod Colours over a 13x9 picture.
  const std::string N = std::to_string(Colours);
  return "im = Image.new(\"P\", (13, 9)); "
         "im.putpalette([v for i in range(" +
         N +
         ") for v in (i * 50, 255 - i * 40, 90)]); "
         "im.putdata([(x * y) % " +
         N +
         " for y in range(9) for x in range(13)]); "
         "im.save(out)";
}
// With 16 palette entries Pillow writes 4-bit indices, as the case expects. The transparency bytes
// give alpha to the first six entries only, and the remaining entries stay opaque.
constexpr const char* kPaletteTrns =
    "im = Image.new(\"P\", (13, 9)); "
    "im.putpalette([v for i in range(16) for v in (i * 17, 255 - i * 17, "
    "90)]); "
    "im.putdata([(x + y) % 16 for y in range(9) for x in range(13)]); "
    "im.save(out, transparency=bytes([0, 40, 128, 200, 255, 7]))";
// The key equals the fill colour, so every pixel off the diagonal is transparent and composes to
// the background. This exercises a tRNS chunk on colour type 2.
constexpr const char* kRgbKey =
    "im = Image.new(\"RGB\", (11, 7), (10, 20, 30)); "
    "[im.putpixel((x, x % 7), (200, 100, 50)) for x in range(11)]; "
    "im.save(out, transparency=(10, 20, 30))";
// The key is taken from the picture's own pixel at (3, 3), so at least that grey level becomes
// transparent.
constexpr const char* kGreyKey =
    "im = Image.linear_gradient(\"L\").resize((12, 12)); "
    "im.save(out, transparency=im.getpixel((3, 3)))";

TEST(Png, DecodesEveryColourTypeAndDepthAsTheToolsDo) {
  if (!test::HaveImageMagick() || !test::HavePillow())
    GTEST_SKIP() << "ImageMagick or Pillow missing";
  const std::string Interlace = " -interlace PNG";
  const TDecodeCase Cases[] = {
      {"grey1", IM(kGreySource, GreyDepth(1, 0)), 0, 1, false, true},
      {"grey2", IM(kGreySource, GreyDepth(2, 0)), 0, 2, false, true},
      {"grey4", IM(kGreySource, GreyDepth(4, 0)), 0, 4, false, true},
      {"grey8", IM(kGreySource, GreyDepth(8, 0)), 0, 8, false, true},
      {"grey16", IM(kGreySource, GreyDepth(16, 0)), 0, 16, false, false},
      {"grey1-interlaced", IM(kGreySource, GreyDepth(1, 0) + Interlace), 0, 1,
       true, true},
      {"grey-key", kGreyKey, 0, 8, false, true},
      {"grey-alpha8", IM(kGreyAlphaSource, GreyDepth(8, 4)), 4, 8, false, true},
      {"grey-alpha16", IM(kGreyAlphaSource, GreyDepth(16, 4)), 4, 16, false,
       false},
      {"rgb8", IM(kColourSource, "", "PNG24"), 2, 8, false, true},
      {"rgb16", IM(kColourSource, "", "PNG48"), 2, 16, false, false},
      {"rgb8-interlaced", IM(kColourSource, Interlace, "PNG24"), 2, 8, true,
       true},
      {"rgb-key", kRgbKey, 2, 8, false, true},
      {"rgba8", IM(kAlphaSource, "", "PNG32"), 6, 8, false, true},
      {"rgba16", IM(kAlphaSource, "", "PNG64"), 6, 16, false, false},
      {"rgba16-interlaced", IM(kAlphaSource, Interlace, "PNG64"), 6, 16, true,
       false},
      {"palette1", PillowPalette(2), 3, 1, false, true},
      {"palette2", PillowPalette(4), 3, 2, false, true},
      {"palette-interlaced",
       IM(kColourSource, "-colors 16" + Interlace, "PNG8"), 3, 8, true, true},
      {"palette8", IM(kColourSource, "-colors 200", "PNG8"), 3, 8, false, true},
      {"palette-trns", kPaletteTrns, 3, 4, false, true},
  };
  TempDir Dir;
  for (const TDecodeCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string File = Dir.File(std::string(C.Name) + ".png");
    MakeFile(C, File);
    const std::vector<uint8_t> Data = ReadFileBytes(File);
    ASSERT_EQ(ColourTypeAndDepth(Data), std::make_pair(C.ColourType, C.Depth));
    ASSERT_EQ(Interlaced(Data), C.Interlace);

    // Decodes over white, the same background the references are composed over.
    const Bitmap Ours = DecodePng(Data, clWhite).Picture;
    // Sixteen-bit samples: we keep the high byte, ImageMagick rounds; with
    // alpha the two differences add up.
    const int Tol = C.Depth < 16 ? 0 : C.ColourType >= 4 ? 2 : 1;
    EXPECT_TRUE(test::MatchesReference(
        Ours, test::ComposedOver(ImageMagickRgba(Dir, File), clWhite), Tol))
        << "ImageMagick";
    // Cases at 16 bits skip Pillow, whose reduction to 8 bits differs from both ours and
    // ImageMagick's.
    if (C.PillowToo) {
      EXPECT_TRUE(test::MatchesReference(
          Ours,
          test::ComposedOver(test::DecodeWithPillow(Dir, File, "RGBA"),
                             clWhite),
          0))
          << "Pillow";
    }
  }
}

TEST(Png, HolderComposesOverItsBackgroundWhiteUntilOneIsSet) {
  if (!test::HaveImageMagick()) GTEST_SKIP() << "ImageMagick missing";
  TempDir Dir;
  const std::string File = Dir.File("alpha.png");
  // Only Make matters to MakeFile; the other fields are there to fill the struct.
  MakeFile({"alpha", IM(kAlphaSource, "", "PNG32"), 6, 8, false, false}, File);
  const RgbaImage Reference = ImageMagickRgba(Dir, File);

  // A new holder composes over white until SetBackground is called.
  TImageHolder Holder;
  Holder.LoadImageFile(File);
  EXPECT_TRUE(test::MatchesReference(
      Holder.GetBitmap(), test::ComposedOver(Reference, clWhite), 0));
  // Black, once set, is a background like any other.
  for (const TColor Background : {RGB(30, 140, 250), clBlack}) {
    // The background is applied when the file loads, so each new one needs a reload to show.
    Holder.SetBackground(Background);
    Holder.LoadImageFile(File);
    EXPECT_TRUE(test::MatchesReference(
        Holder.GetBitmap(), test::ComposedOver(Reference, Background), 0))
        << std::hex << Background;
  }
}

// A picture of Colours colours in noise, which a palette file holds in
// fewer bytes than a truecolour one.
Bitmap Noise(int32_t Colours, int32_t Width = 40, int32_t Height = 30) {
  // Deterministic: the seed restarts on every call, so equal arguments always give equal pictures.
  // DispatchByExtensionOnly relies on this when it compares against a fresh Noise(3).
  Bitmap Result(Width, Height);
  uint32_t Seed = 12345;
  for (int32_t Y = 0; Y < Height; ++Y)
    for (int32_t X = 0; X < Width; ++X) {
      // Linear congruential step. Unsigned overflow wraps modulo 2^32, which is defined behaviour.
      Seed = Seed * 1103515245 + 12345;
      // Shifting right by 16 drops the weakest low bits, and the modulo gives an index from 0 to
      // Colours-1.
      const int32_t I = int32_t((Seed >> 16) % uint32_t(Colours));
      // Example: I = 256 gives (0, 255, 128), since uint8_t wraps the red and green values, and I
      // = 0 gives (0, 255, 0). The blue value I/2 keeps 257 indices as distinct colours.
      Result.SetPixel(X, Y, RGB(uint8_t(I), uint8_t(255 - I), uint8_t(I / 2)));
    }
  return Result;
}

TEST(Png, WrittenFilesDecodeToOurPixelsInEveryReader) {
  struct Case {
    const char* Name;
    Bitmap Picture;
    int ColourType;
    int Depth;
  };
  // Palette depth is the smallest of 1, 2, 4 or 8 bits that holds the colour count: 2 colours take
  // 1 bit, 3 take 2, 16 take 4 and 256 take 8. Colour type 3 is palette and 2 is truecolour.
  const Case Cases[] = {
      {"many colours", test::SamplePicture(), 2, 8},
      {"two colours", Noise(2), 3, 1},
      {"three colours", Noise(3), 3, 2},
      {"sixteen colours", Noise(16), 3, 4},
      {"256 colours", Noise(256, 64, 64), 3, 8},
      {"257 colours", Noise(257, 64, 64), 2, 8},
      // A palette chunk costs more than a single pixel saves.
      {"one pixel", Noise(1, 1, 1), 2, 8},
  };
  TempDir Dir;
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::vector<uint8_t> Data = EncodePng(C.Picture, 0, 0);
    EXPECT_EQ(ColourTypeAndDepth(Data), std::make_pair(C.ColourType, C.Depth));
    // These pictures have no transparency, and the decoded bitmap must equal the source exactly.
    EXPECT_EQ(DecodePng(Data, clBlack).Picture, C.Picture);
    // One file name serves every case and is overwritten each time.
    const std::string File = Dir.File("ours.png");
    WriteFileBytes(File, Data);
    if (test::HaveImageMagick()) {
      EXPECT_TRUE(test::MatchesReference(
          C.Picture, test::DecodeWithImageMagick(Dir, File), 0));
    }
    if (test::HavePillow()) {
      EXPECT_TRUE(test::MatchesReference(C.Picture,
                                         test::DecodeWithPillow(Dir, File), 0));
    }
  }
}

TEST(Png, TheSmallerOfPaletteAndTruecolourIsWritten) {
  Bitmap Stripes(40, 9);
  for (int32_t Y = 0; Y < 9; ++Y)
    for (int32_t X = 0; X < 40; ++X)
      Stripes.SetPixel(X, Y, X % 2 ? RGB(10, 20, 30) : RGB(250, 240, 230));
  const Bitmap Pictures[] = {Noise(2), Noise(16), Noise(200, 64, 64),
                             Noise(1, 1, 1), Stripes};
  int PaletteWins = 0, TruecolourWins = 0;
  for (const Bitmap& Picture : Pictures) {
    const size_t Palette = EncodePng(Picture, 0, 0, TPngLayout::Palette).size();
    const size_t Truecolour =
        EncodePng(Picture, 0, 0, TPngLayout::Truecolour).size();
    // A tie would leave either layout correct, so every picture here must encode to different
    // sizes.
    ASSERT_NE(Palette, Truecolour);
    const std::vector<uint8_t> Chosen = EncodePng(Picture, 0, 0);
    EXPECT_EQ(Chosen.size(), std::min(Palette, Truecolour));
    EXPECT_EQ(ColourTypeAndDepth(Chosen).first, Palette < Truecolour ? 3 : 2);
    // Counts which layout was smaller, for the two checks below.
    ++(Palette < Truecolour ? PaletteWins : TruecolourWins);
  }
  // Both outcomes are met.
  EXPECT_GT(PaletteWins, 0);
  EXPECT_GT(TruecolourWins, 0);
}

TEST(Png, ResolutionRoundTripsThroughPhys) {
  // Unequal pairs catch horizontal and vertical values swapped.
  const std::pair<int32_t, int32_t> Cases[] = {{72, 72}, {300, 150}, {96, 600}};
  TempDir Dir;
  for (const auto& [H, V] : Cases) {
    const std::vector<uint8_t> Data = EncodePng(Noise(5), H, V);
    const TPngImage Back = DecodePng(Data, clWhite);
    EXPECT_EQ(Back.HorizontalResolution, H);
    EXPECT_EQ(Back.VerticalResolution, V);
    if (!test::HavePillow()) continue;
    const std::string File = Dir.File("dpi.png");
    WriteFileBytes(File, Data);
    std::string Out;
    // pHYs stores pixels per metre, so Pillow's dpi values are fractional and are rounded before
    // printing. Print separates them with a space and ends with a newline, which the expected
    // string matches.
    ASSERT_EQ(
        test::RunCommand(std::string(test::kPython) +
                             " -c 'import sys; from PIL import Image; "
                             "print(*[round(v) for v in "
                             "Image.open(sys.argv[1]).info[\"dpi\"]])' '" +
                             File + "'",
                         &Out),
        0);
    EXPECT_EQ(Out, std::to_string(H) + " " + std::to_string(V) + "\n");
  }
  // No resolution, no pHYs: 0 comes back.
  const TPngImage None = DecodePng(EncodePng(Noise(5), 0, 0), clWhite);
  EXPECT_EQ(None.HorizontalResolution, 0);
  EXPECT_EQ(None.VerticalResolution, 0);
}

// CRC-32 of ISO/IEC 15948 annex D, to keep edited chunks valid.
uint32_t Crc32(const uint8_t* Data, size_t Size) {
  // Bitwise CRC-32, least significant bit first: starts from all ones and complements the result,
  // as PNG chunk CRCs require.
  uint32_t Crc = 0xFFFFFFFF;
  for (size_t I = 0; I < Size; ++I) {
    Crc ^= Data[I];
    for (int K = 0; K < 8; ++K)
      Crc = (Crc >> 1) ^ (0xEDB88320 & (0 - (Crc & 1)));
  }
  return ~Crc;
}

// Writes big-endian, as PNG stores its integers. Example: 0x01020304 becomes bytes 01 02 03 04
// from At onwards.
void PutU32(std::vector<uint8_t>& Data, size_t At, uint32_t V) {
  for (int I = 0; I < 4; ++I) Data[At + I] = uint8_t(V >> (24 - 8 * I));
}

// The file with IHDR's width and height replaced and its CRC made good.
std::vector<uint8_t> WithSize(std::vector<uint8_t> Data, uint32_t Width,
                              uint32_t Height) {
  PutU32(Data, 16, Width);
  PutU32(Data, 20, Height);
  // The CRC covers the chunk type and its 13 data bytes, which are 17 bytes starting at 12. It is
  // stored at 29, right after that data.
  PutU32(Data, 29, Crc32(Data.data() + 12, 17));
  return Data;
}

TEST(Png, DamagedFilesAreUnrecognized) {
  // Encoded with resolution 0, so the file has no pHYs chunk.
  const std::vector<uint8_t> Good = EncodePng(test::SamplePicture(), 0, 0);
  auto Cut = [&](size_t Size) {
    return std::vector<uint8_t>(Good.begin(), Good.begin() + Size);
  };
  std::vector<uint8_t> BadCrc = Good;
  // Byte 30 lies inside IHDR's CRC (bytes 29 to 32), so the header data is intact but the check
  // fails.
  BadCrc[30] ^= 1;
  std::vector<uint8_t> BadData = Good;
  // The first 60 bytes, which hold the signature and the 33-byte start through IHDR, stay intact,
  // and so do the last 20. Every seventh byte between them is flipped, so the damage lands only in
  // later chunks.
  for (size_t I = 60; I < BadData.size() - 20; I += 7) BadData[I] ^= 0xA5;
  std::vector<uint8_t> BadSignature = Good;
  BadSignature[1] = 'Q';
  const std::pair<const char*, std::vector<uint8_t>> Cases[] = {
      {"empty", {}},
      {"signature only", Cut(8)},
      {"header cut", Cut(20)},
      {"data cut", Cut(Good.size() / 2)},
      {"bad signature", BadSignature},
      {"bad header CRC", BadCrc},
      {"damaged data", BadData},
      {"zero width", WithSize(Good, 0, 23)},
      {"beyond the bitmap's limit", WithSize(Good, 70000, 1)},
  };
  for (const auto& [Name, Data] : Cases)
    EXPECT_THROW(DecodePng(Data, clWhite), ECodecFailure) << Name;
  // A sound header over the pixel budget is refused before any allocation.
  setenv(kMaxPixelsVariable, "89478485", 1);
  EXPECT_TRUE(
      test::FailsWith([&] { DecodePng(WithSize(Good, 10000, 10000), clWhite); },
                      "image too large: 10000 x 10000"));
  // Removes the budget so later tests run under the default.
  unsetenv(kMaxPixelsVariable);
}

TEST(Png, DispatchByExtensionOnly) {
  TempDir Dir;
  TImageHolder Holder;
  // GetBitmap returns an assignable bitmap, so the holder's picture is replaced directly.
  Holder.GetBitmap() = Noise(3);
  Holder.SetHorizontalResolution(200);
  Holder.SetVerticalResolution(100);
  Holder.SaveImageFile(Dir.File("PART.PNG"));
  // Equal bytes show that the upper-case extension still picks the PNG writer, and that the holder
  // passes its resolution through.
  EXPECT_EQ(ReadFileBytes(Dir.File("PART.PNG")), EncodePng(Noise(3), 200, 100));

  TImageHolder Reader;
  Reader.LoadImageFile(Dir.File("PART.PNG"));
  EXPECT_EQ(Reader.GetBitmap(), Noise(3));
  EXPECT_EQ(Reader.HorizontalResolution(), 200);
  EXPECT_EQ(Reader.VerticalResolution(), 100);

  // PNG bytes under another name go to that name's reader; a BMP named
  // .png is no PNG.
  const std::pair<const char*, const char*> Misnamed[] = {
      {"png.bmp", "unrecognized BMP"}, {"png.gif", "unrecognized GIF"}};
  for (const auto& [Name, Message] : Misnamed) {
    // The bytes are a valid PNG, yet the reader is chosen by the name alone.
    WriteFileBytes(Dir.File(Name), EncodePng(Noise(3), 0, 0));
    EXPECT_TRUE(
        test::FailsWith([&] { Reader.LoadImageFile(Dir.File(Name)); }, Message))
        << Name;
  }
  // SaveBmpFile writes BMP whatever the file is named.
  Holder.SaveBmpFile(Dir.File("bmp.png"));
  EXPECT_TRUE(test::FailsWith(
      [&] { Reader.LoadImageFile(Dir.File("bmp.png")); }, "unrecognized PNG"));
}

}  // namespace
}  // namespace kerfa
