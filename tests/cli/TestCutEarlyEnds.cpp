// Files cut short: kerfa-cut writes what their data holds, warns naming the
// rows it does not reach and exits with status 3. Each file is made by
// Pillow, then cut; the rows read must be those of the whole file.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "CutRun.h"
#include "codecs/Bmp.h"
#include "common/ByteStream.h"
#include "support/TestData.h"

namespace kerfa::test {
namespace {

constexpr int32_t kWidth = 240;
constexpr int32_t kHeight = 160;

// A picture of many colours with grain, row after row different and hard
// to compress (a file's data then ends part way down), saved by Pillow as
// File with the keyword arguments Options of its save().
void MakeWithPillow(const std::string& File, const std::string& Options) {
  ASSERT_EQ(
      SaveWithPillow(
          "w, h = " + std::to_string(kWidth) + ", " + std::to_string(kHeight) +
              "\n"
              "im = Image.new('RGB', (w, h))\n"
              "s, px = 12345, []\n"
              "for y in range(h):\n"
              "  for x in range(w):\n"
              "    s = (s * 1103515245 + 12345) & 0x7fffffff\n"
              "    px.append(((x * 5 + y * 3 + (s >> 20)) % 256,"
              " (x * x + y * 7) % 256, ((x ^ y) * 4 + (s >> 24)) % 256))\n"
              "im.putdata(px)\n"
              "im.save(File, " +
              Options + ")\n",
          File),
      0)
      << Options;
}

std::vector<uint8_t> FirstBytes(const std::vector<uint8_t>& Data,
                                size_t Count) {
  return {Data.begin(), Data.begin() + ptrdiff_t(Count)};
}

// A GIF whose image data stops after half of its sub-blocks, the chain and
// the file then closed as a whole file is: a file cut short there is
// refused as damaged, as a GIF whose sub-block is cut always is.
std::vector<uint8_t> GifDataCut(const std::vector<uint8_t>& Gif) {
  size_t At = 13;
  if (Gif[10] & 0x80) At += 3 * (size_t(2) << (Gif[10] & 7));
  while (Gif[At] == 0x21) {  // extensions: label, then sub-blocks
    At += 2;
    while (Gif[At] != 0) At += 1 + Gif[At];
    ++At;
  }
  EXPECT_EQ(Gif[At], 0x2C);
  const uint8_t Packed = Gif[At + 9];
  At += 10;
  if (Packed & 0x80) At += 3 * (size_t(2) << (Packed & 7));
  ++At;  // minimum code size
  std::vector<size_t> Blocks;
  for (size_t B = At; Gif[B] != 0; B += 1 + Gif[B]) Blocks.push_back(B);
  EXPECT_GE(Blocks.size(), 4u);
  std::vector<uint8_t> Cut = FirstBytes(Gif, Blocks[Blocks.size() / 2]);
  Cut.push_back(0);
  Cut.push_back(0x3B);
  return Cut;
}

struct TShortFile {
  const char* Name;
  const char* PillowOptions;
  // Where the missing rows lie: the bottom ones, or the top ones of a file
  // that stores its bottom row first.
  bool MissesTop;
  // Whether the missing rows are white (else the format's own fill: the
  // grey of the JPEG library, a GIF's index 0).
  bool WhiteFill;
  std::vector<uint8_t> (*Cut)(const std::vector<uint8_t>& Whole);
};

std::vector<uint8_t> CutPastHalf(const std::vector<uint8_t>& Whole) {
  return FirstBytes(Whole, Whole.size() * 11 / 20);
}

const TShortFile kShortFiles[] = {
    {"photo.jpg", "quality=90", false, false, CutPastHalf},
    {"photo.png", "compress_level=1", false, true, CutPastHalf},
    {"photo.tif", "compression='raw'", false, true, CutPastHalf},
    {"photo.gif", "interlace=False", false, false, GifDataCut},
    {"photo.tga", "compression=None", true, true, CutPastHalf},
    {"photo.pcx", "", false, true, CutPastHalf},
    {"photo.webp", "lossless=True", false, true, CutPastHalf},
};

TEST(CutEarlyEnds, EveryFormatWarnsWritesWhatItHoldsAndEndsWithStatus3) {
  if (!HaveProgram(kPillowPython)) GTEST_SKIP() << "no " << kPillowPython;
  const TempDir Dir;
  for (const TShortFile& F : kShortFiles) {
    SCOPED_TRACE(F.Name);
    const std::string Whole = Dir.File(F.Name);
    MakeWithPillow(Whole, F.PillowOptions);
    const std::string Short = Dir.File(std::string("short-") + F.Name);
    WriteFileBytes(Short, F.Cut(ReadFileBytes(Whole)));

    const TRun A = RunCut({Whole, Dir.File("whole.bmp")});
    ASSERT_EQ(A.Status, 0) << A.Err;
    const TRun B = RunCut({Short, Dir.File("short.bmp")});
    ASSERT_EQ(B.Status, 3) << B.Err;
    std::smatch Rows;
    const std::string Prefix = "kerfa-cut: warning: " + Short + " ends early: ";
    ASSERT_TRUE(B.Err.starts_with(Prefix)) << B.Err;
    const std::string Rest = B.Err.substr(Prefix.size());
    ASSERT_TRUE(std::regex_match(
        Rest, Rows, std::regex("rows (\\d+) to (\\d+) of " + std::to_string(kHeight) +
                   " are missing\n")))
        << B.Err;
    const int32_t First = std::stoi(Rows[1]);
    const int32_t Last = std::stoi(Rows[2]);
    EXPECT_EQ(F.MissesTop ? First : Last, F.MissesTop ? 0 : kHeight - 1);
    // Some rows are read, some are missing.
    EXPECT_GT(Last - First + 1, 0);
    EXPECT_LT(Last - First + 1, kHeight);

    const Bitmap Expected = DecodeBmp(ReadFileBytes(Dir.File("whole0000.bmp")));
    const Bitmap Read = DecodeBmp(ReadFileBytes(Dir.File("short0000.bmp")));
    ASSERT_EQ(Read.Width(), kWidth);
    ASSERT_EQ(Read.Height(), kHeight);
    // The row the data ends in may keep the pixels it has, in file order.
    const int32_t EndsIn = F.MissesTop ? Last : First;
    for (int32_t Y = 0; Y < kHeight; ++Y)
      for (int32_t X = 0; X < kWidth; ++X) {
        const TColor Pixel = Read.Pixel(X, Y);
        if (Y < First || Y > Last) {
          ASSERT_EQ(Pixel, Expected.Pixel(X, Y)) << X << ", " << Y;
        } else if (F.WhiteFill && Y == EndsIn) {
          ASSERT_TRUE(Pixel == clWhite || Pixel == Expected.Pixel(X, Y))
              << X << ", " << Y;
        } else if (F.WhiteFill) {
          ASSERT_EQ(Pixel, clWhite) << X << ", " << Y;
        }
      }
  }
}

}  // namespace
}  // namespace kerfa::test
