#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/Skins.h"
#include "codecs/Bmp.h"
#include "codecs/Png.h"
#include "platform/qt/QtSvgRenderer.h"
#include "common/ByteStream.h"
#include "support/TestData.h"

namespace kerfa {
namespace {

const std::string kSkinDir = std::string(KERFA_SOURCE_DIR) + "/resources/skins";

struct SkinSize {
  const char* Name;
  int32_t Width;
  int32_t Height;
  int Glyphs;  // 2 for a strip of a normal and a lit glyph side by side
};

// Every skin the main window loads, at the size its control cuts it by.
const SkinSize kSkins[] = {
    {"Application.Icon", 256, 256, 1},
    {"Image1.Picture", 453, 107, 1},
    {"Image2.Picture", 82, 312, 1},
    {"KerfaBar1.ArrowsBitmap", 44, 18, 1},
    {"KerfaBar1.BarBitmap", 10, 18, 1},
    {"KerfaBar1.ScrollBitmap", 10, 18, 1},
    {"KerfaBar2.ArrowsBitmap", 32, 20, 1},
    {"KerfaBar2.BarBitmap", 16, 10, 1},
    {"KerfaBar2.ScrollBitmap", 16, 10, 1},
    {"KerfaButton1.Picture", 112, 56, 2},
    {"KerfaButton2.Picture", 112, 56, 2},
    {"KerfaButton3.Picture", 112, 58, 2},
    {"KerfaButton4.Picture", 112, 58, 2},
    {"KerfaButton5.Picture", 92, 21, 2},
    {"KerfaButton6.Picture", 92, 21, 2},
    {"KerfaButton7.Picture", 92, 21, 2},
    {"KerfaButton8.Picture", 92, 21, 2},
    {"KerfaButton9.Picture", 92, 21, 2},
    {"KerfaButton12.Picture", 92, 21, 2},
    {"KerfaCounter1.Picture", 103, 11, 1},
    {"KerfaInfoPanel1.Picture", 166, 71, 1},
    {"KerfaInfoPanel2.Picture", 167, 55, 1},
    {"KerfaLookUp1.Bitmap", 102, 113, 1},
    {"KerfaZoomer1.ArrowsPicture", 30, 12, 1},
    {"KerfaZoomer1.BarPicture", 9, 12, 1},
    {"KerfaZoomer1.ScrollPicture", 9, 12, 1},
    {"dbClearGrid.Picture", 86, 19, 2},
    {"dbLock.Picture", 34, 22, 2},
    {"dbMemory0.Picture", 56, 10, 2},
    {"dbMemory1.Picture", 56, 14, 2},
    {"dbMemory2.Picture", 56, 13, 2},
    {"dbMemory3.Picture", 56, 13, 2},
    {"dbMemory4.Picture", 56, 11, 2},
    {"dbMemory5.Picture", 56, 10, 2},
    {"dbMemory6.Picture", 56, 11, 2},
    {"dbMemory7.Picture", 56, 11, 2},
    {"dbMemory8.Picture", 56, 10, 2},
    {"dbMemory9.Picture", 56, 9, 2},
};

// Pixels of glyph 1 that differ from the same pixel of glyph 0.
int LitPixels(const Bitmap& Strip) {
  const int32_t W = Strip.Width() / 2;
  int Count = 0;
  for (int32_t Y = 0; Y < Strip.Height(); ++Y)
    for (int32_t X = 0; X < W; ++X)
      Count += Strip.Pixel(X, Y) != Strip.Pixel(X + W, Y);
  return Count;
}

TEST(Skins, EveryLayoutSkinIsCompiledInAt24BitsAndItsSize) {
  std::vector<std::string> Expected;
  for (const SkinSize& S : kSkins) {
    SCOPED_TRACE(S.Name);
    Expected.push_back(S.Name);
    const Bitmap Skin = LoadSkin(S.Name);
    EXPECT_EQ(Skin.Width(), S.Width);
    EXPECT_EQ(Skin.Height(), S.Height);
    EXPECT_EQ(Skin.Format(), PixelFormat::pf24bit);
    // The file itself: uncompressed at 24 bits, and the copy in the
    // program is the committed one.
    const std::string File = kSkinDir + "/" + S.Name + ".bmp";
    const std::vector<uint8_t> Bytes = ReadFileBytes(File);
    ASSERT_GE(Bytes.size(), 54u);
    EXPECT_EQ(Bytes[28] | Bytes[29] << 8, 24);
    EXPECT_EQ(Bytes[30] | Bytes[31] << 8 | Bytes[32] << 16 | Bytes[33] << 24,
              0);
    EXPECT_TRUE(Skin == DecodeBmp(ReadFileBytes(File)))
        << "the program holds another copy";
    // A hovered or checked glyph must be told apart at a glance.
    if (S.Glyphs == 2) {
      EXPECT_GE(LitPixels(Skin), S.Width / 2 * S.Height / 10);
    }
  }
  std::sort(Expected.begin(), Expected.end());
  EXPECT_EQ(SkinNames(), Expected);
}

// Every skin comes in both variants and, for screens of 1.5 and 2 device
// pixels per pixel, with a drawing at that ratio: the size the ratio gives
// the layout's skin, and finer than the layout's pixels enlarged.
TEST(Skins, EverySkinHasBothVariantsAtEveryRatio) {
  const TPixelRatio Ratios[] = {{1, 1}, {3, 2}, {2, 1}};
  for (TSkinVariant Variant : {TSkinVariant::svLight, TSkinVariant::svDark})
    for (const TPixelRatio R : Ratios) {
      SetSkinLook({Variant, R});
      for (const SkinSize& S : kSkins) {
        if (std::string(S.Name) == "Application.Icon") continue;
        SCOPED_TRACE(testing::Message() << S.Name << " " << int(Variant) << " "
                                        << R.Num << "/" << R.Den);
        const Bitmap Skin = LoadSkin(S.Name);
        EXPECT_EQ(Skin.Width(), S.Width);
        EXPECT_EQ(Skin.Height(), S.Height);
        if (R.IsOne()) {
          EXPECT_EQ(Skin.Detail(), nullptr);
          continue;
        }
        ASSERT_NE(Skin.Detail(), nullptr);
        EXPECT_EQ(Skin.DetailRatio(), R);
        EXPECT_EQ(Skin.Detail()->Width(), R.Device(S.Width));
        EXPECT_EQ(Skin.Detail()->Height(), R.Device(S.Height));
      }
    }
  SetSkinLook({});
  // The dark banner is dark, and not the light one.
  SetSkinLook({TSkinVariant::svDark, {1, 1}});
  const Bitmap Dark = LoadSkin("Image1.Picture");
  SetSkinLook({});
  const Bitmap Light = LoadSkin("Image1.Picture");
  int64_t Sum = 0;
  for (int32_t Y = 0; Y < Dark.Height(); ++Y)
    for (int32_t X = 0; X < Dark.Width(); ++X) {
      const TColor C = Dark.Pixel(X, Y);
      Sum += GetRValue(C) + GetGValue(C) + GetBValue(C);
    }
  EXPECT_LT(Sum / (3 * int64_t(Dark.Width()) * Dark.Height()), 255 / 3);
  EXPECT_NE(Dark.Pixel(2, 2), Light.Pixel(2, 2));
}

TEST(Skins, AnUnknownNameIsRefused) {
  EXPECT_THROW(LoadSkin("KerfaButton10.Picture"), std::out_of_range);
  EXPECT_THROW(LoadSkin("Image1.Picture.bmp"), std::out_of_range);
  EXPECT_THROW(LoadSkin(""), std::out_of_range);
  // The finer sets are reached through the look alone.
  EXPECT_THROW(LoadSkin("dark/Image1.Picture"), std::out_of_range);
  EXPECT_THROW(LoadSkin("2x/Image1.Picture"), std::out_of_range);
}

// The committed files of Folder (a path relative to it, and its bytes) that
// Keep chooses, in name order.
template <typename Keep>
std::vector<std::pair<std::string, std::vector<uint8_t>>> Files(
    const std::string& Folder, Keep Chosen) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> Result;
  for (const auto& Entry :
       std::filesystem::recursive_directory_iterator(Folder))
    if (Entry.is_regular_file() && Chosen(Entry.path()))
      Result.emplace_back(
          std::filesystem::relative(Entry.path(), Folder).string(),
          ReadFileBytes(Entry.path().string()));
  std::sort(Result.begin(), Result.end());
  return Result;
}

// The skins and the desktop's icons, drawn from the window's icon at every
// size and as SVG, are what make_skins.py draws now.
TEST(Skins, CommittedFilesAreWhatTheScriptDraws) {
  if (test::RunCommand("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0)
    GTEST_SKIP() << "/usr/bin/python3 with PIL is not installed";
  test::TempDir Dir;
  const std::string Icons = Dir.File("icons");
  ASSERT_EQ(
      test::RunCommand("/usr/bin/python3 '" + kSkinDir + "/make_skins.py' '" +
                       Dir.Path() + "' '" + Icons + "'"),
      0);
  // The light set at 1 as BMP, the other sets as PNG in their folders (the
  // icons drawn beside them are compared below).
  const auto Skin = [&Icons](const std::filesystem::path& P) {
    return (P.extension() == ".bmp" || P.extension() == ".png") &&
           P.string().rfind(Icons, 0) != 0;
  };
  const auto Any = [](const std::filesystem::path&) { return true; };
  for (const auto& [Drawn, Committed] :
       {std::pair{Files(Dir.Path(), Skin), Files(kSkinDir, Skin)},
        std::pair{
            Files(Icons, Any),
            Files(std::string(KERFA_SOURCE_DIR) + "/resources/icons", Any)}}) {
    ASSERT_EQ(Drawn.size(), Committed.size());
    for (size_t I = 0; I < Drawn.size(); ++I) {
      EXPECT_EQ(Drawn[I].first, Committed[I].first);
      EXPECT_TRUE(Drawn[I].second == Committed[I].second)
          << Committed[I].first << " differs from what make_skins.py draws now";
    }
  }
}

// The scalable icon is the drawing of the pixel icons: drawn at 64 x 64 by
// Qt SVG over white, as the PNG is composed, every 4 x 4 block of it keeps
// close to the same block of the 64-pixel icon.
TEST(Skins, TheScalableIconIsTheDrawingOfThePixelIcons) {
  test::UseGuiApplication();
  const std::string Apps =
      std::string(KERFA_SOURCE_DIR) + "/resources/icons/hicolor/";
  const std::vector<uint8_t> Svg =
      ReadFileBytes(Apps + "scalable/apps/org.nolvik.Kerfa.svg");
  const Bitmap Pixels =
      DecodePng(ReadFileBytes(Apps + "64x64/apps/org.nolvik.Kerfa.png"),
                clWhite)
          .Picture;
  Bitmap Drawn(64, 64);
  ASSERT_TRUE(TQtSvgRenderer().Render(
      std::string_view(reinterpret_cast<const char*>(Svg.data()), Svg.size()),
      64, 64, Drawn));
  int Largest = 0;
  for (int32_t BlockY = 0; BlockY < 64; BlockY += 4)
    for (int32_t BlockX = 0; BlockX < 64; BlockX += 4)
      for (int Shift : {0, 8, 16}) {
        int Difference = 0;
        for (int32_t Y = BlockY; Y < BlockY + 4; ++Y)
          for (int32_t X = BlockX; X < BlockX + 4; ++X)
            Difference += int(Drawn.Pixel(X, Y) >> Shift & 0xFF) -
                          int(Pixels.Pixel(X, Y) >> Shift & 0xFF);
        Largest = std::max(Largest, std::abs(Difference) / 16);
      }
  EXPECT_LT(Largest, 40);
}

}  // namespace
}  // namespace kerfa
