// A sprite sheet with a transparent background, made by ImageMagick, cut
// into its 6 x 4 sprites by kerfa-cut and by the window: PNG, WebP and TGA
// slices keep the sheet's RGBA exactly as Pillow reads it (lossy WebP its
// alpha), GIF slices make transparent pixels the transparent entry, BMP
// slices are composed over the background; the two roads write the same
// bytes, and a sprite with no transparent pixel is written as from an
// opaque picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CutRun.h"
#include "codecs/CodecOracle.h"
#include "codecs/ImageHolder.h"
#include "common/ByteStream.h"
#include "workspace/WorkspaceFixture.h"

namespace kerfa::test {
namespace {

constexpr int32_t kSprite = 20;
constexpr int32_t kAcross = 6;
constexpr int32_t kDown = 4;
// The sprite drawn as an opaque square.
constexpr int32_t kOpaqueSprite = 7;

// 24 sprites on a transparent 120 x 80 sheet: antialiased discs of growing
// size (opaque inside, partly transparent at the rim), and one opaque
// square.
std::string SheetCommand(const std::string& File) {
  std::string Command = std::string(kImageMagick) + " -size " +
                        std::to_string(kSprite * kAcross) + "x" +
                        std::to_string(kSprite * kDown) + " xc:none";
  for (int32_t I = 0; I < kAcross * kDown; ++I) {
    const int32_t X = (I % kAcross) * kSprite, Y = (I / kAcross) * kSprite;
    const std::string Fill = "rgb(" + std::to_string((I * 40) % 256) + "," +
                             std::to_string(255 - I * 9) + "," +
                             std::to_string((I * 97) % 256) + ")";
    const std::string Shape =
        I == kOpaqueSprite
            ? "rectangle " + std::to_string(X) + "," + std::to_string(Y) + " " +
                  std::to_string(X + kSprite - 1) + "," +
                  std::to_string(Y + kSprite - 1)
            : "circle " + std::to_string(X + 10) + "," +
                  std::to_string(Y + 10) + " " + std::to_string(X + 10) + "," +
                  std::to_string(Y + 3 + I % 6);
    Command += " -fill '" + Fill + "' -draw '" + Shape + "'";
  }
  return Command + " PNG32:" + ShellQuote(File) + " 2>&1";
}

RgbaImage Crop(const RgbaImage& Source, int32_t Left, int32_t Top,
               int32_t Width, int32_t Height) {
  RgbaImage Part{Width, Height, {}};
  for (int32_t Y = Top; Y < Top + Height; ++Y) {
    const auto Row =
        Source.Rgba.begin() + (size_t(Y) * Source.Width + Left) * 4;
    Part.Rgba.insert(Part.Rgba.end(), Row, Row + size_t(Width) * 4);
  }
  return Part;
}

// Each pixel of Ours is Expected's, or only its alpha with AlphaOnly.
::testing::AssertionResult Matches(const RgbaImage& Ours,
                                   const RgbaImage& Expected,
                                   bool AlphaOnly = false) {
  if (Ours.Width != Expected.Width || Ours.Height != Expected.Height)
    return ::testing::AssertionFailure()
           << "size " << Ours.Width << " x " << Ours.Height;
  for (size_t I = 0; I < Ours.Rgba.size(); ++I)
    if ((!AlphaOnly || I % 4 == 3) && Ours.Rgba[I] != Expected.Rgba[I])
      return ::testing::AssertionFailure()
             << "pixel " << I / 4 % size_t(Ours.Width) << ", "
             << I / 4 / size_t(Ours.Width) << " channel " << I % 4 << ": "
             << int(Ours.Rgba[I]) << " against " << int(Expected.Rgba[I]);
  return ::testing::AssertionSuccess();
}

// What a GIF slice shows of Crop: pixels of alpha 0 transparent, any other
// opaque, composed over white as the picture the window shows.
RgbaImage AsGif(RgbaImage Crop) {
  for (size_t I = 0; I < Crop.Rgba.size(); I += 4) {
    const uint8_t A = Crop.Rgba[I + 3];
    if (A == 0) continue;
    for (int C = 0; C < 3; ++C)
      Crop.Rgba[I + C] = BlendOver(Crop.Rgba[I + C], A, 255);
    Crop.Rgba[I + 3] = 255;
  }
  return Crop;
}

// Pillow reads a transparent GIF pixel in its palette entry's colour: only
// the alpha of those pixels counts.
RgbaImage HideUnderTransparent(RgbaImage Image, const RgbaImage& Like) {
  for (size_t I = 0; I < Image.Rgba.size(); I += 4)
    if (Like.Rgba[I + 3] == 0)
      for (int C = 0; C < 3; ++C) Image.Rgba[I + C] = Like.Rgba[I + C];
  return Image;
}

// Pillow's RGBA readings of Files, in one run of Python (one per file
// would take most of the test's time); a file it cannot read comes back
// empty.
std::vector<RgbaImage> DecodeAllWithPillow(
    const TempDir& Dir, const std::vector<std::string>& Files) {
  std::string Command =
      std::string(kPython) +
      " -c 'import sys; from PIL import Image\n"
      "for i, f in enumerate(sys.argv[2:]):\n"
      "    Image.open(f).convert(\"RGBA\").save(sys.argv[1] + str(i) + "
      "\".png\")'";
  const std::string Prefix = Dir.File("pillow-");
  Command += " " + ShellQuote(Prefix);
  for (const std::string& F : Files) Command += " " + ShellQuote(F);
  RunCommand(Command + " 2>&1");
  std::vector<RgbaImage> Images;
  for (size_t I = 0; I < Files.size(); ++I)
    Images.push_back(LoadRgba(Prefix + std::to_string(I) + ".png"));
  return Images;
}

struct CutTransparency : ::testing::Test {
  TempDir Dir;
  std::string Sheet = Dir.File("sheet.png");
  RgbaImage SheetRgba;

  void SetUp() override {
    if (!HaveImageMagick() || !HavePillow())
      GTEST_SKIP() << "needs ImageMagick and Pillow";
    ASSERT_EQ(RunCommand(SheetCommand(Sheet)), 0);
    SheetRgba = DecodeWithPillow(Dir, Sheet, "RGBA");
    ASSERT_EQ(SheetRgba.Width, kSprite * kAcross);
  }

  std::string Folder(const std::string& Name) {
    const std::string Path = Dir.File(Name);
    std::filesystem::create_directory(Path);
    return Path;
  }

  // kerfa-cut's slices of the sheet into Folder, named k0000.<ext> ...
  void CutWithKerfaCut(const std::string& Into, const std::string& Ext,
                       const std::vector<std::string>& Options) {
    std::vector<std::string> Args = Options;
    Args.insert(Args.end(), {"--split", "6x4", Sheet, Into + "/k" + Ext});
    const TRun Run = RunCut(Args);
    ASSERT_EQ(Run.Status, 0) << Run.Err;
  }

  // The window's slices of the sheet into Folder, named w0000.<ext> ...:
  // the sheet loaded, the grid drawn rows first, then columns, and cut.
  void CutWithWindow(const std::string& Into, const std::string& Ext) {
    TTestServices Host{true};
    TForm Form;
    Form.SetClientSize(1200, 900);
    TKerfaBox Box{&Form};
    TImageHolder Holder;
    Box.ImageHolder = &Holder;
    Box.SetMaxWidth(2000);
    Box.SetMaxHeight(2000);
    Box.LoadImage(Sheet);
    ASSERT_FALSE(Box.SourceAlpha().Empty());
    for (int32_t Y = kSprite; Y < kSprite * kDown; Y += kSprite)
      Box.AddLine(GridLines::Horizontal(Y, 0, kSprite * kAcross));
    for (int32_t X = kSprite; X < kSprite * kAcross; X += kSprite)
      Box.AddLine(GridLines::Vertical(X, 0, kSprite * kDown));
    Box.SetFileName(Into + "/w" + Ext);
    Box.CutUnselectedBoxes();
    EXPECT_TRUE(Host.Messages.empty());
  }

  RgbaImage SpriteCrop(int32_t I) const {
    return Crop(SheetRgba, (I % kAcross) * kSprite, (I / kAcross) * kSprite,
                kSprite, kSprite);
  }

  static std::string Numbered(const std::string& Folder, const char* Stem,
                              int32_t I, const std::string& Ext) {
    std::string Digits = std::to_string(I);
    Digits.insert(0, 4 - Digits.size(), '0');
    return Folder + "/" + Stem + Digits + Ext;
  }

  // The names of every sprite's file.
  static std::vector<std::string> SpriteFiles(const std::string& Folder,
                                              const char* Stem,
                                              const std::string& Ext) {
    std::vector<std::string> Files;
    for (int32_t I = 0; I < kAcross * kDown; ++I)
      Files.push_back(Numbered(Folder, Stem, I, Ext));
    return Files;
  }
};

TEST_F(CutTransparency, SlicesKeepTheSheetsRgbaOnBothRoads) {
  for (const char* Ext : {".png", ".webp", ".tga", ".gif"}) {
    SCOPED_TRACE(Ext);
    const std::string Into = Folder(std::string("out") + Ext);
    CutWithKerfaCut(Into, Ext, {});
    CutWithWindow(Into, Ext);
    const std::vector<RgbaImage> Slices =
        DecodeAllWithPillow(Dir, SpriteFiles(Into, "k", Ext));
    for (int32_t I = 0; I < kAcross * kDown; ++I) {
      SCOPED_TRACE("sprite " + std::to_string(I));
      EXPECT_EQ(ReadFileBytes(Numbered(Into, "k", I, Ext)),
                ReadFileBytes(Numbered(Into, "w", I, Ext)));
      const RgbaImage& Slice = Slices[size_t(I)];
      const RgbaImage Expected = SpriteCrop(I);
      if (std::string(Ext) == ".gif")
        EXPECT_TRUE(
            Matches(Slice, HideUnderTransparent(AsGif(Expected), Slice)));
      else
        EXPECT_TRUE(Matches(Slice, Expected));
    }
  }
}

TEST_F(CutTransparency, LossyWebPKeepsTheAlphaExactly) {
  const std::string Into = Folder("lossy");
  CutWithKerfaCut(Into, ".webp", {"--webp-lossy", "--jpeg-quality", "30"});
  const std::vector<RgbaImage> Slices =
      DecodeAllWithPillow(Dir, SpriteFiles(Into, "k", ".webp"));
  for (int32_t I = 0; I < kAcross * kDown; ++I)
    EXPECT_TRUE(Matches(Slices[size_t(I)], SpriteCrop(I), true))
        << "sprite " << I;
}

// BMP keeps no alpha: its slices are the picture the window shows, composed
// over the background (white, as nothing set one).
TEST_F(CutTransparency, BmpSlicesAreComposedOverTheBackground) {
  const std::string Into = Folder("bmp");
  CutWithKerfaCut(Into, ".bmp", {});
  const std::vector<RgbaImage> Slices =
      DecodeAllWithPillow(Dir, SpriteFiles(Into, "k", ".bmp"));
  for (int32_t I = 0; I < kAcross * kDown; ++I)
    EXPECT_TRUE(
        Matches(Slices[size_t(I)], ComposedOver(SpriteCrop(I), clWhite)))
        << "sprite " << I;
}

// The opaque sprite's files are those an opaque sheet gives: no alpha
// channel, the same bytes.
TEST_F(CutTransparency, AnOpaqueSliceIsWrittenAsFromAnOpaquePicture) {
  const std::string Opaque = Dir.File("opaque.png");
  ASSERT_EQ(RunCommand(std::string(kImageMagick) + " " + ShellQuote(Sheet) +
                       " -background white -alpha remove -alpha off " +
                       ShellQuote(Opaque) + " 2>&1"),
            0);
  const std::string Box = std::to_string(kOpaqueSprite);
  for (const char* Ext : {".png", ".webp", ".tga", ".gif"}) {
    SCOPED_TRACE(Ext);
    const std::string Into = Folder(std::string("single") + Ext);
    ASSERT_EQ(RunCut({"--split", "6x4", "--boxes", Box, Sheet,
                      Into + "/from-sheet" + Ext})
                  .Status,
              0);
    ASSERT_EQ(RunCut({"--split", "6x4", "--boxes", Box, Opaque,
                      Into + "/from-opaque" + Ext})
                  .Status,
              0);
    const std::vector<uint8_t> FromSheet =
        ReadFileBytes(Numbered(Into, "from-sheet", kOpaqueSprite, Ext));
    EXPECT_EQ(FromSheet,
              ReadFileBytes(Numbered(Into, "from-opaque", kOpaqueSprite, Ext)));
    if (std::string(Ext) == ".png") {
      ASSERT_GT(FromSheet.size(), 25u);
      EXPECT_NE(FromSheet[25], 6) << "written with an alpha channel";
    }
  }
}

}  // namespace
}  // namespace kerfa::test
