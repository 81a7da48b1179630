// kerfa-cut links no Qt: it draws metafiles with the SVG renderer module
// beside it, and without the module it says so and reads everything else.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../codecs/MetafileRecords.h"
#include "CutRun.h"
#include "codecs/Bmp.h"
#include "common/ByteStream.h"

namespace kerfa::test {
namespace {

const std::pair<const char*, std::vector<uint8_t>> kMetafiles[] = {
    {"pic.wmf", MakeWmf()}, {"pic.emf", MakeEmf()}};

TEST(KerfaCutMetafiles, AreDrawnByTheModuleBesideTheTool) {
  TempDir Dir;
  for (const auto& [Name, Data] : kMetafiles) {
    SCOPED_TRACE(Name);
    WriteFileBytes(Dir.File(Name), Data);
    const TRun R = RunCut({Dir.File(Name), Dir.File("out.bmp")});
    ASSERT_EQ(R.Status, 0) << R.Err;
    const Bitmap Slice = DecodeBmp(ReadFileBytes(Dir.File("out0000.bmp")));
    ASSERT_EQ(Slice.Width(), 99);
    ASSERT_EQ(Slice.Height(), 49);
    for (const TTestRect& Rect : kMetafileRects)
      EXPECT_EQ(Slice.Pixel((Rect.Left + Rect.Right) / 2,
                            (Rect.Top + Rect.Bottom) / 2),
                Rect.Color);
    EXPECT_EQ(Slice.Pixel(50, 5), clWhite);
  }
}

// The tool copied alone into a folder of its own: the module is neither
// beside it nor where an installed tool finds it.
TEST(KerfaCutMetafiles, WithoutTheModuleFailWithTheReason) {
  TempDir Dir;
  const std::filesystem::path Alone = std::filesystem::path(Dir.Path()) / "bin";
  std::filesystem::create_directory(Alone);
  std::filesystem::copy_file(KERFA_CUT, Alone / "kerfa-cut");
  const std::string Cut = (Alone / "kerfa-cut").string();
  for (const auto& [Name, Data] : kMetafiles) {
    WriteFileBytes(Dir.File(Name), Data);
    const TRun R =
        RunCapturing(ShellQuote(Cut) + " --list " + ShellQuote(Dir.File(Name)));
    EXPECT_EQ(R.Status, 1) << Name;
    EXPECT_EQ(R.Err, "kerfa-cut: cannot read " + Dir.File(Name) + ": " +
                         (Name[4] == 'w' ? "WMF" : "EMF") +
                         " renderer unavailable: " +
                         (Alone / "kerfa-svg.so").string() +
                         ": cannot open shared object file: No such file or "
                         "directory; " +
                         (std::filesystem::path(Dir.Path()) / "lib" / "kerfa" /
                          "modules" / "kerfa-svg.so")
                             .string() +
                         ": cannot open shared object file: No such file or "
                         "directory\n");
  }
  WriteFileBytes(Dir.File("pic.bmp"), EncodeBmp(Bitmap(40, 30)));
  const TRun R = RunCapturing(ShellQuote(Cut) + " --list " +
                              ShellQuote(Dir.File("pic.bmp")));
  EXPECT_EQ(R.Status, 0) << R.Err;
  EXPECT_EQ(R.Out, "0 0 0 40 30 Box0000\n");
}

}  // namespace
}  // namespace kerfa::test
