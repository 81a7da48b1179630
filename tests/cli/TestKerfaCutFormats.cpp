// Slicing across formats with the real kerfa-cut: sources made by
// ImageMagick in every readable format but the metafiles, cut into every
// writable format,
// each box decoded again by ImageMagick and compared with the same box of
// ImageMagick's own decode of the source.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "codecs/Bmp.h"
#include "common/ByteStream.h"
#include "support/TestData.h"
#include "workspace/TilesPicture.h"

namespace kerfa::test {
namespace {

constexpr const char* kConvert = "/usr/bin/convert";

std::string Quote(const std::string& S) {
  std::string Q = "'";
  for (char C : S) Q += C == '\'' ? std::string("'\\''") : std::string(1, C);
  return Q + "'";
}

struct Source {
  const char* Ext;
  const char* Options;  // for ImageMagick when it writes the source
  bool Lossy;
};

const Source kSources[] = {{"jpg", "-quality 90", true},
                           {"gif", "", false},
                           {"tga", "", false},
                           {"pcx", "", false},
                           {"tif", "-compress lzw", false},
                           {"bmp", "", false},
                           {"png", "", false},
                           {"webp", "-define webp:lossless=true", false},
                           {"webp", "-quality 80", true}};
const char* const kTargets[] = {"bmp", "gif", "jpg", "pcx",
                                "tga", "png", "webp"};

class KerfaCutFormats : public ::testing::TestWithParam<Source> {
 protected:
  TempDir Dir;

  void SetUp() override {
    if (!std::filesystem::exists(kConvert))
      GTEST_SKIP() << "ImageMagick is not installed at " << kConvert;
  }

  RgbaImage Decode(const std::string& File) {
    const std::string Png = Dir.File("decoded.png");
    std::filesystem::remove(Png);
    EXPECT_EQ(RunCommand(std::string(kConvert) + " " + Quote(File) +
                         " -auto-orient " + Quote("png24:" + Png)),
              0)
        << File;
    return LoadRgba(Png);
  }
};

// Boxes of the grid below, as (left, top, right, bottom).
struct Rect {
  int L, T, R, B;
};
const Rect kBoxes[] = {{0, 0, 40, 12}, {0, 12, 10, 30}, {10, 12, 40, 30}};

TEST_P(KerfaCutFormats, EveryTargetHoldsTheSourcePixelsOfItsBox) {
  const Source& S = GetParam();
  const std::string Bmp = Dir.File("tiles.bmp");
  WriteFileBytes(Bmp, EncodeBmp(Tiles()));
  const std::string Picture = Dir.File(std::string("tiles.") + S.Ext);
  ASSERT_EQ(RunCommand(std::string(kConvert) + " " + Quote(Bmp) + " " +
                       S.Options + " " + Quote(Picture)),
            0);
  const RgbaImage Expected = Decode(Picture);
  ASSERT_EQ(Expected.Width, 40);

  // A full horizontal line at row 12 and a vertical line hanging from it.
  const std::string Grid = Dir.File("grid.grd");
  {
    ByteWriter W;
    W.U8(0);
    W.U32LE(2);
    const int32_t Lines[2][9] = {{0, 0, 40, 0, 40, 20, 12, -1, -1},
                                 {1, 12, 30, 12, 30, 10, 20, 0, -1}};
    for (const auto& L : Lines) {
      W.U8(uint8_t(L[0]));
      for (int K = 1; K < 9; ++K) W.U32LE(uint32_t(L[K]));
    }
    WriteFileBytes(Grid, W.Data());
  }

  for (const char* Target : kTargets) {
    SCOPED_TRACE(std::string(S.Ext) + " -> " + Target);
    const std::string Out = Dir.File(std::string("out.") + Target);
    const std::string Stem = Dir.File("out");
    ASSERT_EQ(RunCommand(Quote(KERFA_CUT) + " --grid " + Quote(Grid) + " " +
                         Quote(Picture) + " " + Quote(Out)),
              0);
    const bool LossyTarget = std::string(Target) == "jpg";
    for (int I = 0; I < 3; ++I) {
      const std::string File = Stem + "000" + std::to_string(I) + "." + Target;
      const RgbaImage Got = Decode(File);
      const Rect& R = kBoxes[I];
      ASSERT_EQ(Got.Width, R.R - R.L) << File;
      ASSERT_EQ(Got.Height, R.B - R.T) << File;
      // Lossless through and through: exact. JPEG on either side (or a GIF
      // of a JPEG's many colours): close on average.
      const bool Exact = !LossyTarget && !S.Lossy;
      double Sum = 0;
      int Worst = 0;
      for (int Y = 0; Y < Got.Height; ++Y)
        for (int X = 0; X < Got.Width; ++X)
          for (int K = 0; K < 3; ++K) {
            const int A = Got.Rgba[(size_t(Y) * Got.Width + X) * 4 + K];
            const int E =
                Expected.Rgba[(size_t(R.T + Y) * 40 + R.L + X) * 4 + K];
            Worst = std::max(Worst, std::abs(A - E));
            Sum += std::abs(A - E);
          }
      if (Exact)
        EXPECT_EQ(Worst, 0) << File;
      else
        EXPECT_LT(Sum / (Got.Width * Got.Height * 3), 8.0) << File;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, KerfaCutFormats,
                         ::testing::ValuesIn(kSources), [](const auto& Info) {
                           return std::string(Info.param.Ext) +
                                  (Info.param.Lossy ? "_lossy" : "");
                         });

// A picture is read as its content shows, whatever its name says: a PNG
// named .jpg, or with no extension at all, is cut like the PNG it is.
TEST(KerfaCutContent, APictureIsReadAsItsContentShows) {
  TempDir Dir;
  const std::string Png = Dir.File("tiles.png");
  WriteFileBytes(Png, EncodeBmp(Tiles()));
  ASSERT_EQ(RunCommand(std::string(kConvert) + " " + Quote(Png) + " " +
                       Quote("png24:" + Png)),
            0);
  const RgbaImage Expected = LoadRgba(Png);
  for (const char* Name : {"png-named.jpg", "png-without-extension"}) {
    SCOPED_TRACE(Name);
    const std::string Picture = Dir.File(Name);
    std::filesystem::copy_file(Png, Picture);
    const std::string Out = Dir.File(std::string(Name) + "-out.png");
    ASSERT_EQ(RunCommand(Quote(KERFA_CUT) + " " + Quote(Picture) + " " +
                         Quote(Out)),
              0);
    // The whole picture is box 0.
    const RgbaImage Got =
        LoadRgba(Dir.File(std::string(Name) + "-out0000.png"));
    EXPECT_EQ(Got.Width, Expected.Width);
    EXPECT_EQ(Got.Rgba, Expected.Rgba);
  }
}

}  // namespace
}  // namespace kerfa::test
