// Sprite sheets and tiles cut by kerfa-cut: a sheet made by ImageMagick's
// montage found by every grid option, frames trimmed to what they hold,
// empty boxes left out, edge tiles padded, sprites found off any grid, and
// the atlas checked by a Node script that reads it as sprite engines do.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "CutRun.h"
#include "cli/Content.h"
#include "codecs/Bmp.h"
#include "common/ByteStream.h"
#include "workspace/WorkspaceFixture.h"

namespace kerfa::test {
namespace {

constexpr const char* kConvert = "/usr/bin/convert";
constexpr const char* kMontage = "/usr/bin/montage";
constexpr const char* kNode = "/usr/bin/node";
const std::string kAtlasCheck =
    std::string(KERFA_SOURCE_DIR) + "/tests/cli/check_atlas.js";

std::vector<std::string> Numbered(const std::string& Prefix, int Count,
                                  const std::string& Extension) {
  std::vector<std::string> Names;
  for (int I = 0; I < Count; ++I) {
    char Digits[8];
    std::snprintf(Digits, sizeof Digits, "%02d", I);
    Names.push_back(Prefix + Digits + Extension);
  }
  return Names;
}

nlohmann::json ReadJson(const std::string& FileName) {
  const std::vector<uint8_t> Bytes = ReadFileBytes(FileName);
  return nlohmann::json::parse(Bytes.begin(), Bytes.end());
}

// Every alpha the same, and every colour where the alpha is above 0 (a
// fully transparent pixel has no colour to keep).
bool SameRgba(const RgbaImage& A, const RgbaImage& B) {
  if (A.Width != B.Width || A.Height != B.Height) return false;
  for (size_t P = 0; P < A.Rgba.size(); P += 4)
    if (A.Rgba[P + 3] != B.Rgba[P + 3] ||
        (A.Rgba[P + 3] && !std::equal(&A.Rgba[P], &A.Rgba[P + 3], &B.Rgba[P])))
      return false;
  return true;
}

// 24 frames of 48 x 48 (plasma, a different seed each), each with a
// transparent square in its middle, put by montage in
// 6 columns and 4 rows, each with a border of 1 pixel, on transparency: 2
// pixels between frames, 1 at the sheet's edges, 300 x 200 in all.
struct SpriteSheet : ::testing::Test {
  TempDir Dir;
  std::vector<std::string> Frames;
  std::string Sheet = Dir.File("walk-sheet.png");

  void SetUp() override {
    if (!std::filesystem::exists(kMontage) ||
        !std::filesystem::exists(kConvert))
      GTEST_SKIP() << "ImageMagick is not installed";
    std::string Montage = kMontage;
    for (int I = 0; I < 24; ++I) {
      Frames.push_back(Dir.File("frame" + std::to_string(I) + ".png"));
      // A transparent square in the middle of each frame.
      ASSERT_EQ(RunCommand(std::string(kConvert) + " -seed " +
                           std::to_string(I + 1) +
                           " -size 48x48 plasma:fractal -alpha opaque "
                           "\\( -size 48x48 xc:white -fill black -draw "
                           "'rectangle 18,18 29,29' \\) -alpha off -compose "
                           "CopyOpacity -composite " +
                           ShellQuote("PNG32:" + Frames.back())),
                0);
      Montage += " " + ShellQuote(Frames.back());
    }
    ASSERT_EQ(RunCommand(Montage + " -tile 6x4 -geometry +1+1 -background none " +
                         ShellQuote("PNG32:" + Sheet)),
              0);
  }

  // The frames written into Folder are the montage's frames, in order,
  // named walk_00 ... walk_23, pixel for pixel.
  void ExpectFrames(const std::string& Folder) {
    ASSERT_EQ(FilesIn(Folder), Numbered("walk_", 24, ".png"));
    for (int I = 0; I < 24; ++I) {
      const RgbaImage Written =
          LoadRgba(Folder + "/" + Numbered("walk_", 24, ".png")[I]);
      const RgbaImage Frame = LoadRgba(Frames[I]);
      EXPECT_EQ(Written.Width, 48) << I;
      EXPECT_EQ(Written.Height, 48) << I;
      EXPECT_TRUE(SameRgba(Written, Frame)) << "frame " << I;
    }
  }
};

TEST_F(SpriteSheet, EveryWayOfFindingTheFramesGivesTheTwentyFour) {
  const std::vector<std::vector<std::string>> Ways = {
      {"--tile", "48x48", "--offset", "1,1", "--gutter", "2"},
      {"--split", "6x4", "--offset", "1", "--gutter", "2,2"},
      {"--auto-grid"},
      {"--sprites"},
  };
  for (const auto& Way : Ways) {
    SCOPED_TRACE(Way[0]);
    TempDir Out;
    std::vector<std::string> Args = Way;
    for (const char* A : {"--name", "walk_{n:2}"}) Args.push_back(A);
    Args.push_back(Sheet);
    Args.push_back(Out.File("walk.png"));
    const TRun R = RunCut(Args);
    ASSERT_EQ(R.Status, 0) << R.Err;
    ExpectFrames(Out.Path());
  }
}

TEST_F(SpriteSheet, AtlasesAreReadAsTheLoadersReadThem) {
  if (!std::filesystem::exists(kNode))
    GTEST_SKIP() << "node is not installed: the atlas check needs it";
  for (const std::string Layout : {"json-hash", "json-array"}) {
    SCOPED_TRACE(Layout);
    // The atlas and the frames in a folder beside the sheet.
    const std::string Out = Dir.File(Layout);
    std::filesystem::create_directory(Out);
    const std::string Atlas = Out + "/walk.json";
    const TRun R = RunCut({"--sprites", "--name", "walk_{n:2}", "--atlas",
                           Layout, Atlas, Sheet, Out + "/walk.png"});
    ASSERT_EQ(R.Status, 0) << R.Err;
    const TRun Check = RunCapturing(std::string(kNode) + " " +
                                    ShellQuote(kAtlasCheck) + " " +
                                    ShellQuote(Atlas) + " " + Layout);
    EXPECT_EQ(Check.Status, 0) << Check.Err;
    EXPECT_EQ(Check.Out, "ok 24 frames\n");

    const nlohmann::json J = ReadJson(Atlas);
    const nlohmann::json& Frame7 = Layout == "json-hash"
                                       ? J["frames"]["walk_07.png"]
                                       : J["frames"][7];
    EXPECT_EQ(Frame7["frame"],
              nlohmann::json({{"x", 51}, {"y", 51}, {"w", 48}, {"h", 48}}));
    EXPECT_EQ(Frame7["trimmed"], false);
    EXPECT_EQ(J["meta"]["image"], "../walk-sheet.png");
    EXPECT_EQ(J["meta"]["size"], nlohmann::json({{"w", 300}, {"h", 200}}));

    // The check refuses what a loader would misread.
    nlohmann::json Broken = J;
    nlohmann::json& Victim = Layout == "json-hash"
                                 ? Broken["frames"]["walk_03.png"]
                                 : Broken["frames"][3];
    Victim["spriteSourceSize"]["x"] = 5;
    const std::string Text = Broken.dump();
    WriteFileBytes(Atlas, {reinterpret_cast<const uint8_t*>(Text.data()),
                           Text.size()});
    const TRun Refused = RunCapturing(std::string(kNode) + " " +
                                      ShellQuote(kAtlasCheck) + " " +
                                      ShellQuote(Atlas) + " " + Layout);
    EXPECT_EQ(Refused.Status, 1);
    EXPECT_NE(Refused.Err.find("walk_03.png"), std::string::npos)
        << Refused.Err;
  }
}

// A picture of blue with red rectangles drawn in it.
Bitmap Blocks(int32_t W, int32_t H, const std::vector<TRect>& Rects) {
  Bitmap B = Plain(W, H, RGB(0, 0, 255));
  for (const TRect& R : Rects)
    for (int32_t Y = R.Top; Y < R.Bottom; ++Y)
      for (int32_t X = R.Left; X < R.Right; ++X)
        B.SetPixel(X, Y, RGB(200, 30, 30));
  return B;
}

struct CutContent : ::testing::Test {
  TempDir Dir;
  TempDir Out;
  std::string Picture = Dir.File("blocks.bmp");

  TRun Cut(const Bitmap& B, std::vector<std::string> Args) {
    WriteFileBytes(Picture, EncodeBmp(B));
    Args.push_back(Picture);
    Args.push_back(Out.File("s.bmp"));
    return RunCut(Args);
  }
  Bitmap Slice(const std::string& Name) {
    return DecodeBmp(ReadFileBytes(Out.File(Name)));
  }
};

TEST_F(CutContent, TrimKeepsWhatTheBoxHoldsAndRecordsWhere) {
  // Two 20 x 20 cells; the first holds a 5 x 3 block at (4, 6), the second
  // a block touching its right edge, the third nothing.
  const Bitmap B = Blocks(60, 20, {{4, 6, 9, 9}, {30, 2, 40, 20}});
  const TRun R = Cut(B, {"--split", "3x1", "--trim", "--name", "s{n}",
                         "--manifest", Out.File("m.json"), "--atlas",
                         "json-hash", Out.File("a.json")});
  ASSERT_EQ(R.Status, 0) << R.Err;
  // The empty cell holds nothing to trim to and is not written.
  EXPECT_EQ(FilesIn(Out.Path()),
            (std::vector<std::string>{"a.json", "m.json", "s0.bmp", "s1.bmp"}));
  EXPECT_EQ(Slice("s0.bmp"), Plain(5, 3, RGB(200, 30, 30)));
  EXPECT_EQ(Slice("s1.bmp"), Plain(10, 18, RGB(200, 30, 30)));

  const nlohmann::json M = ReadJson(Out.File("m.json"));
  EXPECT_EQ(M["files"][0]["trim"],
            nlohmann::json({{"x", 4}, {"y", 6}, {"width", 5}, {"height", 3}}));
  EXPECT_EQ(M["files"][1]["left"], 20);
  EXPECT_EQ(M["files"][1]["trim"],
            nlohmann::json({{"x", 10}, {"y", 2}, {"width", 10}, {"height", 18}}));
  const nlohmann::json A = ReadJson(Out.File("a.json"))["frames"]["s1.bmp"];
  EXPECT_EQ(A["frame"], nlohmann::json({{"x", 30}, {"y", 2}, {"w", 10}, {"h", 18}}));
  EXPECT_EQ(A["trimmed"], true);
  EXPECT_EQ(A["spriteSourceSize"],
            nlohmann::json({{"x", 10}, {"y", 2}, {"w", 10}, {"h", 18}}));
  EXPECT_EQ(A["sourceSize"], nlohmann::json({{"w", 20}, {"h", 20}}));
}

TEST_F(CutContent, SkipEmptyLeavesOutBlankBoxesAndTheCounterRunsOn) {
  // Four 10 x 10 tiles in a row; the second is blank, the third all red,
  // the fourth differs from the background by 3 in red at one pixel.
  Bitmap B = Blocks(40, 10, {{2, 2, 5, 5}, {20, 0, 30, 10}});
  B.SetPixel(35, 5, RGB(3, 0, 255));
  const struct {
    std::vector<std::string> Args;
    std::vector<std::string> Files;
  } Cases[] = {
      {{"--tile", "10x10", "--skip-empty", "--name", "t{n}_{index:1}"},
       {"t0_0.bmp", "t1_2.bmp", "t2_3.bmp"}},
      {{"--tile", "10x10", "--skip-empty", "--tolerance", "3", "--name",
        "t{n}_{index:1}"},
       {"t0_0.bmp", "t1_2.bmp"}},
      // The background given: red blocks are empty, the blue is not.
      {{"--tile", "10x10", "--skip-empty", "--background", "#C81E1E", "--name",
        "t{n}_{index:1}"},
       {"t0_0.bmp", "t1_1.bmp", "t2_3.bmp"}},
      {{"--tile", "10x10", "--name", "t{n}_{index:1}"},
       {"t0_0.bmp", "t1_1.bmp", "t2_2.bmp", "t3_3.bmp"}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Args[3]);
    for (const std::string& F : FilesIn(Out.Path()))
      std::filesystem::remove(Out.File(F));
    const TRun R = Cut(B, C.Args);
    ASSERT_EQ(R.Status, 0) << R.Err;
    EXPECT_EQ(FilesIn(Out.Path()), C.Files);
  }
  const TRun Blank = Cut(Plain(20, 10, RGB(0, 0, 255)),
                         {"--tile", "10x10", "--skip-empty"});
  EXPECT_EQ(Blank.Status, 1);
  EXPECT_NE(Blank.Err.find("holds nothing"), std::string::npos) << Blank.Err;
}

TEST_F(CutContent, PadFillsEdgeTilesToTheTileSize) {
  // 26 x 21 in tiles of 10 x 8: the last column is 6 wide, the last row 5
  // high.
  const Bitmap B = Gradient(26, 21);
  const TRun R = Cut(B, {"--tile", "10x8", "--pad", "--background", "#00FF00",
                         "--name", "t{row}{col}", "--atlas", "json-array",
                         Out.File("a.json")});
  ASSERT_EQ(R.Status, 0) << R.Err;
  for (const std::string Name : {"t00.bmp", "t02.bmp", "t20.bmp", "t22.bmp"}) {
    const Bitmap T = Slice(Name);
    EXPECT_EQ(T.Width(), 10) << Name;
    EXPECT_EQ(T.Height(), 8) << Name;
  }
  const Bitmap Corner = Slice("t22.bmp");
  for (int32_t Y = 0; Y < 8; ++Y)
    for (int32_t X = 0; X < 10; ++X)
      EXPECT_EQ(Corner.Pixel(X, Y),
                X < 6 && Y < 5 ? B.Pixel(20 + X, 16 + Y) : RGB(0, 255, 0))
          << X << ", " << Y;
  const nlohmann::json Last = ReadJson(Out.File("a.json"))["frames"][8];
  EXPECT_EQ(Last["filename"], "t22.bmp");
  EXPECT_EQ(Last["frame"], nlohmann::json({{"x", 20}, {"y", 16}, {"w", 6}, {"h", 5}}));
  EXPECT_EQ(Last["sourceSize"], nlohmann::json({{"w", 10}, {"h", 8}}));
  EXPECT_EQ(Last["trimmed"], true);
}

TEST_F(CutContent, TransparentPixelsAreTheEmptyOnes) {
  if (!std::filesystem::exists(kConvert))
    GTEST_SKIP() << "ImageMagick is not installed";
  // A red block on transparency, and a half-transparent one whose colour
  // is that of the top-left pixel's.
  const std::string Sheet = Dir.File("sheet.png");
  ASSERT_EQ(RunCommand(std::string(kConvert) +
                       " -size 40x20 xc:none -fill red -draw 'rectangle 3,4 "
                       "9,8' -fill 'rgba(0,0,0,0.5)' -draw 'rectangle 30,10 "
                       "31,11' " +
                       ShellQuote("PNG32:" + Sheet)),
            0);
  const TRun Trimmed = RunCut({"--split", "2x1", "--trim", "--name", "t{n}",
                               Sheet, Out.File("t.png")});
  ASSERT_EQ(Trimmed.Status, 0) << Trimmed.Err;
  EXPECT_EQ(FilesIn(Out.Path()), (std::vector<std::string>{"t0.png", "t1.png"}));
  EXPECT_EQ(LoadRgba(Out.File("t0.png")).Width, 7);
  const RgbaImage Half = LoadRgba(Out.File("t1.png"));
  EXPECT_EQ(Half.Width, 2);
  EXPECT_EQ(Half.Height, 2);

  TempDir Padded;
  const TRun Pad = RunCut({"--tile", "16x16", "--pad", "--name", "p{col}",
                           "--boxes", "2", Sheet, Padded.File("p.png")});
  ASSERT_EQ(Pad.Status, 0) << Pad.Err;
  // The last tile is 8 x 16 of the picture and 8 columns of padding, which
  // stays transparent.
  const RgbaImage Tile = LoadRgba(Padded.File("p0.png"));
  ASSERT_EQ(Tile.Width, 16);
  for (int X : {0, 7, 8, 15})
    EXPECT_EQ(Tile.Rgba[size_t(X) * 4 + 3], 0) << X;
}

TEST(FindSprites, RegionsTheirMergingAndOrder) {
  const struct {
    const char* What;
    std::vector<TRect> Blocks;
    int32_t Merge;
    std::vector<TRect> Sprites;
  } Cases[] = {
      {"pixels touching at a corner are one sprite",
       {{2, 2, 4, 4}, {4, 4, 6, 6}},
       -1,
       {{2, 2, 6, 6}}},
      {"a gap of two pixels keeps them apart",
       {{2, 2, 4, 4}, {6, 2, 8, 4}},
       -1,
       {{2, 2, 4, 4}, {6, 2, 8, 4}}},
      {"merged when at most --merge apart", {{2, 2, 4, 4}, {6, 2, 8, 4}}, 2, {{2, 2, 8, 4}}},
      {"not when farther", {{2, 2, 4, 4}, {6, 2, 8, 4}}, 1, {{2, 2, 4, 4}, {6, 2, 8, 4}}},
      {"merging goes on while the union comes near others",
       {{0, 0, 2, 2}, {3, 0, 5, 2}, {6, 0, 8, 2}, {20, 0, 22, 2}},
       1,
       {{0, 0, 8, 2}, {20, 0, 22, 2}}},
      // A U shape: its two arms meet only at the bottom row.
      {"a shape whose parts meet further down",
       {{0, 0, 2, 6}, {6, 0, 8, 6}, {0, 5, 8, 6}},
       -1,
       {{0, 0, 8, 6}}},
      // The second sprite starts lower than the third but lies in the same
      // row: reading order goes left to right along the row.
      {"reading order",
       {{10, 3, 14, 9}, {1, 1, 5, 9}, {20, 0, 24, 5}, {1, 12, 5, 14}},
       -1,
       {{1, 1, 5, 9}, {10, 3, 14, 9}, {20, 0, 24, 5}, {1, 12, 5, 14}}},
  };
  for (const auto& C : Cases) {
    const Bitmap B = Blocks(30, 16, C.Blocks);
    const TContentTest Content(B, nullptr, RGB(0, 0, 255), 0);
    EXPECT_EQ(FindSprites(Content, C.Merge), C.Sprites) << C.What;
  }
}

TEST_F(CutContent, SpritesOffAnyGrid) {
  const Bitmap B = Blocks(40, 20, {{3, 4, 10, 9}, {15, 2, 17, 18}, {30, 10, 38, 19}});
  const TRun R = Cut(B, {"--sprites", "--name", "{n}_{x}_{y}_{w}x{h}"});
  ASSERT_EQ(R.Status, 0) << R.Err;
  EXPECT_EQ(FilesIn(Out.Path()),
            (std::vector<std::string>{"0_3_4_7x5.bmp", "1_15_2_2x16.bmp",
                                      "2_30_10_8x9.bmp"}));
  const TRun List = RunCut({"--list", "--sprites", "--merge", "5", Picture});
  ASSERT_EQ(List.Status, 0) << List.Err;
  EXPECT_EQ(List.Out, "0 3 2 14 16 Box0000\n1 30 10 8 9 Box0001\n");
}

TEST_F(CutContent, OptionsThatDoNotGoTogetherAreRefused) {
  const struct {
    std::vector<std::string> Args;
    const char* Says;
  } Cases[] = {
      {{"--merge", "2"}, "--merge goes with --sprites"},
      {{"--split", "2x2", "--pad"}, "--pad goes with --tile"},
      {{"--tile", "4x4", "--pad", "--trim"}, "do not go together"},
      {{"--lines", "h4", "--offset", "1,1"}, "--offset goes with"},
      {{"--tile", "4x4", "--auto-depth", "2"}, "--auto-depth goes with"},
      {{"--tile", "4x4", "--background", "#000000"}, "--background and"},
      {{"--trim", "--background", "red"}, "wants a colour as #RRGGBB"},
      {{"--tile", "4x4", "--gutter", "1,2,3"}, "wants N or X,Y"},
      {{"--sprites", "--save-grid", "g.grd"}, "cannot save sprites"},
      {{"--atlas", "xml", "a.xml"}, "json-hash or json-array"},
      {{"--trim", "--lossless"}, "does not go with"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Args[0]);
    const TRun R = Cut(Gradient(8, 8), C.Args);
    EXPECT_EQ(R.Status, 2) << R.Err;
    EXPECT_NE(R.Err.find(C.Says), std::string::npos) << R.Err;
    EXPECT_TRUE(FilesIn(Out.Path()).empty());
  }
}

}  // namespace
}  // namespace kerfa::test
