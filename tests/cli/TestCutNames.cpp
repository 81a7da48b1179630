// What kerfa-cut writes besides the slices and how it names them: name
// templates, the checks made before anything is written, the JSON manifest
// (read back by Python's json module) and the HTML page (shown by a real
// Chromium and compared with the picture).
#include <gtest/gtest.h>

#include <filesystem>

#include "CutRun.h"
#include "cli/NameTemplate.h"
#include "codecs/Bmp.h"
#include "common/ByteStream.h"
#include "workspace/WorkspaceFixture.h"

namespace kerfa::test {
namespace {

constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kChromium = "/usr/bin/chromium";

TEST(NameTemplate, FieldsAndWidths) {
  TNameFields F;
  F.Stem = "pic";
  F.Index = 7;
  F.Counter = 3;
  F.Name = "Box0007";
  F.Row = 1;
  F.Col = 12;
  F.X = 30;
  F.Y = 5;
  F.W = 16;
  F.H = 9;
  const struct {
    const char* Template;
    const char* Name;
  } Cases[] = {
      {"{stem}_{index}", "pic_0007"},  // index: 4 digits unless told
      {"{index:2}-{index:6}", "07-000007"},
      {"{n}_{n:3}", "3_003"},  // the counter: no width unless told
      {"{stem}_r{row:2}_c{col:2}", "pic_r01_c12"},
      {"{col:1}", "12"},  // a width pads, it never cuts
      {"{x},{y} {w}x{h}", "30,5 16x9"},
      {"{name}", "Box0007"},
      {"{{stem}} {{{row}}}", "{stem} {1}"},
      {"plain", "plain"},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(TNameTemplate(C.Template).Expand(F), C.Name) << C.Template;

  const struct {
    const char* Template;
    const char* Says;
  } Bad[] = {
      {"{size}", "no field {size}"}, {"{stem:3}", "takes no width"},
      {"{row:0}", "from 1 to 20"},   {"{row:}", "from 1 to 20"},
      {"{row:2x}", "from 1 to 20"},  {"{row", "not closed"},
      {"row}", "with no '{'"},
  };
  for (const auto& B : Bad) {
    try {
      TNameTemplate T(B.Template);
      ADD_FAILURE() << B.Template << " was accepted";
    } catch (const ENameTemplate& E) {
      EXPECT_NE(std::string(E.what()).find(B.Says), std::string::npos)
          << B.Template << ": " << E.what();
    }
  }
}

struct CutNames : ::testing::Test {
  TempDir Dir;
  TempDir Out;
  std::string Picture = Dir.File("gradient.bmp");

  CutNames() { WriteFileBytes(Picture, EncodeBmp(Gradient(42, 30))); }

  std::vector<std::string> Written() const { return FilesIn(Out.Path()); }
};

TEST_F(CutNames, RowsAndColumnsCountTheWrittenBoxesOnly) {
  // The gutter's boxes take no row or column of their own.
  const TRun R =
      RunCut({"--split", "2x2", "--gutter", "2", "--name",
              "{stem}_r{row}_c{col}_{w}x{h}", Picture, Out.File("tile.bmp")});
  ASSERT_EQ(R.Status, 0) << R.Err;
  EXPECT_EQ(Written(), (std::vector<std::string>{
                           "tile_r0_c0_20x14.bmp", "tile_r0_c1_20x14.bmp",
                           "tile_r1_c0_20x14.bmp", "tile_r1_c1_20x14.bmp"}));
  const Bitmap Box = DecodeBmp(ReadFileBytes(Out.File("tile_r1_c1_20x14.bmp")));
  EXPECT_EQ(Box.Pixel(0, 0), Gradient(42, 30).Pixel(22, 16));

  // A five-letter extension stays whole.
  const TRun W = RunCut({"--split", "2x1", "--name", "{stem}-{col}", Picture,
                         Out.File("w.webp")});
  ASSERT_EQ(W.Status, 0) << W.Err;
  EXPECT_TRUE(std::filesystem::exists(Out.File("w-1.webp")));
}

TEST_F(CutNames, CollisionsAndExistingFilesStopTheCutBeforeItWrites) {
  // Two boxes a row: both get the row's name.
  TRun R = RunCut({"--split", "2x2", "--name", "row{row}", "--manifest",
                   Out.File("m.json"), Picture, Out.File("tile.bmp")});
  EXPECT_EQ(R.Status, 1);
  EXPECT_NE(R.Err.find("boxes Box0000 and Box0001 would both be written to " +
                       Out.File("row0.bmp")),
            std::string::npos)
      << R.Err;
  EXPECT_TRUE(Written().empty());

  R = RunCut(
      {"--split", "2x2", "--name", "a/{index}", Picture, Out.File("tile.bmp")});
  EXPECT_EQ(R.Status, 1);
  EXPECT_NE(R.Err.find("which is no file name"), std::string::npos) << R.Err;

  // Two of the files exist: nothing is written, both are named, and the
  // existing ones keep their contents.
  WriteFileBytes(Out.File("tile0001.bmp"), std::vector<uint8_t>{1, 2, 3});
  WriteFileBytes(Out.File("page.html"), std::vector<uint8_t>{4, 5});
  const std::vector<std::string> Args = {"--split",     "2x2",
                                         "--save-grid", Out.File("g.grd"),
                                         "--html",      Out.File("page.html"),
                                         Picture,       Out.File("tile.bmp")};
  std::vector<std::string> Careful = Args;
  Careful.insert(Careful.begin(), "--no-clobber");
  R = RunCut(Careful);
  EXPECT_EQ(R.Status, 1);
  EXPECT_NE(R.Err.find("would overwrite " + Out.File("tile0001.bmp") + ", " +
                       Out.File("page.html")),
            std::string::npos)
      << R.Err;
  EXPECT_EQ(Written(), (std::vector<std::string>{"page.html", "tile0001.bmp"}));
  EXPECT_EQ(ReadFileBytes(Out.File("tile0001.bmp")),
            (std::vector<uint8_t>{1, 2, 3}));
  // Without it they are overwritten.
  R = RunCut(Args);
  ASSERT_EQ(R.Status, 0) << R.Err;
  EXPECT_EQ(Written().size(), 6u);
  EXPECT_EQ(DecodeBmp(ReadFileBytes(Out.File("tile0001.bmp"))).Width(), 21);
}

TEST_F(CutNames, NamesSavedWithAGridNameItsBoxes) {
  // Two boxes, the second named and the first selected in the window, the
  // grid saved as its "Save grid" saves it.
  const std::string Grd = Dir.File("named.grd");
  {
    TGrid G;
    G.SetImageSize(42, 30);
    G.AddLine(G.FullLine(lkVertical, {20, 0}));
    G.SetLockGrid(true);
    G.RenameBox(1, "logo");
    G.Box(0).Selected = true;
    G.SaveGridFile(Grd);
  }
  const TRun L = RunCut({"--list", "--grid", Grd, Picture});
  ASSERT_EQ(L.Status, 0) << L.Err;
  EXPECT_EQ(L.Out, "0 0 0 20 30 Box0000\n1 20 0 22 30 logo\n");

  const std::string Manifest = Out.File("m.json");
  const TRun R = RunCut({"--grid", Grd, "--name", "{name}", "--manifest",
                         Manifest, Picture, Out.File("part.bmp")});
  ASSERT_EQ(R.Status, 0) << R.Err;
  EXPECT_EQ(Written(),
            (std::vector<std::string>{"Box0000.bmp", "logo.bmp", "m.json"}));
  const Bitmap Logo = DecodeBmp(ReadFileBytes(Out.File("logo.bmp")));
  EXPECT_EQ(Logo.Width(), 22);
  EXPECT_EQ(Logo.Pixel(0, 0), Gradient(42, 30).Pixel(20, 0));
  const std::vector<uint8_t> Json = ReadFileBytes(Manifest);
  const std::string Text(Json.begin(), Json.end());
  EXPECT_NE(Text.find("\"file\": \"logo.bmp\""), std::string::npos) << Text;
  EXPECT_NE(Text.find("\"name\": \"logo\""), std::string::npos) << Text;

  // The selection saved with the grid chooses nothing here: --boxes does.
  for (const std::string& F : Written()) std::filesystem::remove(Out.File(F));
  const TRun B = RunCut({"--grid", Grd, "--boxes", "1", "--name", "{name}",
                         Picture, Out.File("part.bmp")});
  ASSERT_EQ(B.Status, 0) << B.Err;
  EXPECT_EQ(Written(), (std::vector<std::string>{"logo.bmp"}));
}

TEST_F(CutNames, ManifestReadByPythonMatchesTheWrittenFiles) {
  if (!std::filesystem::exists(kPython))
    GTEST_SKIP() << "no Python at " << kPython;
  const std::string Manifest = Out.File("parts/manifest.json");
  std::filesystem::create_directories(Out.File("parts"));
  // A name with a quote and a space, to be escaped in the JSON.
  const TRun R = RunCut({"--split", "3x2", "--gutter", "2", "--name",
                         "{stem} \"{row}\"-{col}", "--manifest", Manifest,
                         Picture, Out.File("parts/tile.bmp")});
  ASSERT_EQ(R.Status, 0) << R.Err;
  // Every record names a file of the folder whose pixels are the picture's
  // at the record's place, and every file written has a record.
  const std::string Check = R"(
import json, os, sys
from PIL import Image
manifest = sys.argv[1]
folder = os.path.dirname(manifest)
with open(manifest) as f:
    m = json.load(f)
src = Image.open(os.path.join(folder, m["source"]["file"])).convert("RGB")
assert (m["source"]["width"], m["source"]["height"]) == src.size, m["source"]
records = m["files"]
assert len(records) == 6, len(records)
for r in records:
    part = Image.open(os.path.join(folder, r["file"])).convert("RGB")
    assert part.size == (r["width"], r["height"]), r
    box = (r["left"], r["top"], r["left"] + r["width"], r["top"] + r["height"])
    assert list(part.getdata()) == list(src.crop(box).getdata()), r
    assert r["file"] == 'tile "%d"-%d.bmp' % (r["row"], r["col"]), r
    assert r["name"] == "Box%04d" % r["box"], r
written = set(os.listdir(folder)) - {"manifest.json"}
assert written == {r["file"] for r in records}, written
print("ok", [(r["row"], r["col"], r["left"], r["top"]) for r in records])
)";
  const std::string Script = Dir.File("check.py");
  WriteFileBytes(Script, std::vector<uint8_t>(Check.begin(), Check.end()));
  std::string Output;
  EXPECT_EQ(RunCommand(std::string(kPython) + " " + ShellQuote(Script) + " " +
                           ShellQuote(Manifest) + " 2>&1",
                       &Output),
            0)
      << Output;
  // 38 pixels shared by three columns, 28 by two rows: in reading order.
  EXPECT_EQ(Output,
            "ok [(0, 0, 0, 0), (0, 1, 15, 0), (0, 2, 29, 0), (1, 0, 0, 16), "
            "(1, 1, 15, 16), (1, 2, 29, 16)]\n");
}

TEST_F(CutNames, HtmlPageShowsThePictureInABrowser) {
  if (!std::filesystem::exists(kChromium))
    GTEST_SKIP() << "Chromium is not installed at " << kChromium;
  // Colours that change in every pixel, so a slice out of place shows.
  Bitmap Source(90, 70);
  for (int32_t Y = 0; Y < 70; ++Y)
    for (int32_t X = 0; X < 90; ++X)
      Source.SetPixel(X, Y,
                      RGB(uint8_t(X * 2), uint8_t(Y * 3), uint8_t(X ^ Y)));
  WriteFileBytes(Picture, EncodeBmp(Source));
  std::filesystem::create_directories(Out.File("slices"));
  const std::string Page = Out.File("page.html");
  const TRun R = RunCut({"--split", "4x3", "--name", "{stem} r{row} c{col}",
                         "--html", Page, Picture, Out.File("slices/part.bmp")});
  ASSERT_EQ(R.Status, 0) << R.Err;

  TempDir Profile;
  const std::string Shot = Dir.File("shot.png");
  std::string Log;
  const int Status = RunCommand(
      std::string(kChromium) +
          " --headless --no-sandbox --disable-gpu"
          " --disable-background-networking --disable-component-update"
          " --disable-sync --no-first-run --force-device-scale-factor=1"
          " --force-color-profile=srgb --hide-scrollbars"
          " --user-data-dir=" +
          ShellQuote(Profile.Path()) + " --window-size=400,300 --screenshot=" +
          ShellQuote(Shot) + " " + ShellQuote("file://" + Page) + " 2>&1",
      &Log);
  if (Status != 0 || !std::filesystem::exists(Shot))
    GTEST_SKIP() << "Chromium could not run here (status " << Status
                 << "): " << Log;
  const RgbaImage Screen = LoadRgba(Shot);
  ASSERT_GE(Screen.Width, 90);
  ASSERT_GE(Screen.Height, 70);
  RgbaImage Shown;
  Shown.Width = 90;
  Shown.Height = 70;
  for (int32_t Y = 0; Y < 70; ++Y)
    for (int32_t X = 0; X < 90 * 4; ++X)
      Shown.Rgba.push_back(Screen.Rgba[(size_t(Y) * Screen.Width) * 4 + X]);
  EXPECT_TRUE(MatchesReference(Source, Shown, 0));
  // Beyond the picture the page is white.
  const uint8_t* Beyond = &Screen.Rgba[(size_t(75) * Screen.Width + 95) * 4];
  EXPECT_EQ(Beyond[0] + Beyond[1] + Beyond[2], 3 * 255);
}

}  // namespace
}  // namespace kerfa::test
