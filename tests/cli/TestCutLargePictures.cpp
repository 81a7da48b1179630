// Pictures of today's cameras and panoramas are cut without any setting,
// read in bands and read whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "CutRun.h"
#include "codecs/Png.h"
#include "common/ByteStream.h"
#include "support/TestData.h"

namespace kerfa::test {
namespace {

// Must stay in step with the (40, 90, 160) fill in the Pillow script below, since the cut slices
// are checked against these constants.
constexpr TColor kGround = RGB(40, 90, 160);
constexpr TColor kCorner = RGB(200, 30, 60);

// A Width x Height picture of kGround with a 100-pixel square of kCorner in
// its bottom-right corner, saved by Pillow as File.
void MakeWithPillow(const std::string& File, int32_t Width, int32_t Height,
                    const std::string& Options) {
  // Options is pasted in as keyword arguments of Pillow's save, so one helper writes both the JPEG
  // quality and the PNG compression level.
  ASSERT_EQ(SaveWithPillow("w, h = " + std::to_string(Width) + ", " +
                               std::to_string(Height) +
                               "\n"
                               "im = Image.new('RGB', (w, h), (40, 90, 160))\n"
                               "im.paste((200, 30, 60), (w - 100, h - 100, w, h))\n"
                               "im.save(File, " +
                               Options + ")\n",
                           File),
            0);
}

// Each channel may differ by up to 2, so the lossy JPEG still matches at flat areas away from the
// colour edge.
bool Near(TColor A, TColor B) {
  return std::abs(GetRValue(A) - GetRValue(B)) <= 2 &&
         std::abs(GetGValue(A) - GetGValue(B)) <= 2 &&
         std::abs(GetBValue(A) - GetBValue(B)) <= 2;
}

// Needs half the physical memory to hold the panorama whole: 16000 x 12000 x 3 = 576,000,000
// bytes, so at least about 1.2 GB installed.
TEST(CutLargePictures, CameraPhotoAndPanoramaNeedNoSetting) {
  if (!HaveProgram(kPillowPython)) GTEST_SKIP() << "no " << kPillowPython;
  // Read whole, the panorama takes 576 MB.
  if (int64_t(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE) / 2 <
      int64_t(16000) * 12000 * 3)
    GTEST_SKIP() << "a machine of less than 1.2 GB";
  const TempDir Dir;
  const struct {
    const char* Name;
    int32_t Width, Height;
    const char* Options;
  } Pictures[] = {
      {"camera.jpg", 12000, 9000, "quality=90"},
      {"panorama.png", 16000, 12000, "compress_level=1"},
  };
  for (const auto& P : Pictures) {
    const std::string File = Dir.File(P.Name);
    MakeWithPillow(File, P.Width, P.Height, P.Options);
    // In bands, and whole.
    for (const char* Road : {"", "KERFA_CUT_BANDS=off "}) {
      SCOPED_TRACE(std::string(P.Name) + " " + Road);
      // With 4x4 the boxes are numbered row by row, 0 to 15, so box 15 is the bottom-right slice
      // holding the square; KERFA_MAX_PIXELS is unset so no limit from the environment applies.
      const TRun R = RunCut(
          {"--split", "4x4", "--boxes", "15", File, Dir.File("corner.png")},
          std::string("unset KERFA_MAX_PIXELS; ") + Road);
      ASSERT_EQ(R.Status, 0) << R.Err;
      EXPECT_EQ(R.Err, "");
      const TPngImage Box =
          DecodePng(ReadFileBytes(Dir.File("corner0015.png")), clWhite);
      // Both sizes divide by 4 evenly, e.g. 12000 / 4 = 3000 and 9000 / 4 = 2250, so no slice
      // takes a remainder.
      ASSERT_EQ(Box.Picture.Width(), P.Width / 4);
      ASSERT_EQ(Box.Picture.Height(), P.Height / 4);
      const int32_t Right = Box.Picture.Width() - 1;
      const int32_t Bottom = Box.Picture.Height() - 1;
      // The square fills the last 100 pixels each way: 50 in from the corner is inside it, 150 in
      // is background.
      EXPECT_TRUE(Near(Box.Picture.Pixel(0, 0), kGround));
      EXPECT_TRUE(Near(Box.Picture.Pixel(Right - 150, Bottom - 150), kGround));
      EXPECT_TRUE(Near(Box.Picture.Pixel(Right - 50, Bottom - 50), kCorner));
      EXPECT_TRUE(Near(Box.Picture.Pixel(Right, Bottom), kCorner));
    }
  }
}

}  // namespace
}  // namespace kerfa::test
