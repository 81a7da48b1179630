// Metafiles drawn into a bitmap one pixel smaller than their size: a WMF
// and an EMF written record by record, and inputs that must fail.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "MetafileRecords.h"
#include "QtSvgRendererScope.h"
#include "codecs/Metafile.h"
#include "common/CodecFailure.h"
#include "support/TestData.h"

namespace kerfa {
namespace {

struct Metafile : ::testing::Test {
  test::TQtSvgRendererScope Renderer;
};

// The two rectangles show in their colours, and the rest stays white.
void ExpectRectangles(const Bitmap& Picture) {
  for (const test::TTestRect& R : test::kMetafileRects) {
    const int32_t X = (R.Left + R.Right) / 2, Y = (R.Top + R.Bottom) / 2;
    EXPECT_EQ(Picture.Pixel(X, Y), R.Color) << X << "," << Y;
    EXPECT_EQ(Picture.Pixel(R.Left + 2, R.Top + 2), R.Color);
    EXPECT_EQ(Picture.Pixel(R.Right - 3, R.Bottom - 3), R.Color);
  }
  for (const auto [X, Y] :
       {std::pair{2, 2}, std::pair{50, 5}, std::pair{5, 45}, std::pair{98, 48}})
    EXPECT_EQ(Picture.Pixel(X, Y), clWhite) << X << "," << Y;
}

TEST_F(Metafile, WmfIsDrawnOnePixelSmallerThanItsSize) {
  const std::vector<uint8_t> Data = test::MakeWmf();
  const TMetafileSize Size = MetafileSize(Data);
  EXPECT_EQ(Size.Width, 100);
  EXPECT_EQ(Size.Height, 50);
  const Bitmap Picture = DecodeMetafile(Data);
  EXPECT_EQ(Picture.Format(), PixelFormat::pf24bit);
  ASSERT_EQ(Picture.Width(), 99);
  ASSERT_EQ(Picture.Height(), 49);
  ExpectRectangles(Picture);
}

TEST_F(Metafile, EmfIsDrawnOnePixelSmallerThanItsSize) {
  const std::vector<uint8_t> Data = test::MakeEmf();
  const TMetafileSize Size = MetafileSize(Data);
  EXPECT_EQ(Size.Width, 100);
  EXPECT_EQ(Size.Height, 50);
  const Bitmap Picture = DecodeMetafile(Data);
  ASSERT_EQ(Picture.Width(), 99);
  ASSERT_EQ(Picture.Height(), 49);
  ExpectRectangles(Picture);
}

// Text needs Qt's font database, which aborts the process when there is no
// application object; the renderer makes one when its caller has none.
TEST_F(Metafile, TextIsDrawnWithoutAnApplicationObjectOfTheCaller) {
  const Bitmap Picture = DecodeMetafile(test::MakeWmfWithText());
  ASSERT_EQ(Picture.Width(), 99);
  int Dark = 0;
  for (int32_t Y = 0; Y < Picture.Height(); ++Y)
    for (int32_t X = 0; X < Picture.Width(); ++X)
      Dark += GetRValue(Picture.Pixel(X, Y)) < 128;
  EXPECT_GT(Dark, 50);
  EXPECT_EQ(Picture.Pixel(90, 5), clWhite);
}

// libwmf scales a window of the metafile's own to device units unrelated
// to the placeable frame; the drawing must still fill the picture.
TEST_F(Metafile, AWmfWithItsOwnWindowFillsThePicture) {
  const Bitmap Picture = DecodeMetafile(test::MakeWmfWithWindow());
  ASSERT_EQ(Picture.Width(), 95);
  ASSERT_EQ(Picture.Height(), 47);
  for (const auto [X, Y] :
       {std::pair{2, 2}, std::pair{45, 20}, std::pair{90, 5}, std::pair{5, 44}})
    EXPECT_EQ(Picture.Pixel(X, Y), RGB(255, 0, 0)) << X << "," << Y;
  for (const auto [X, Y] :
       {std::pair{50, 26}, std::pair{70, 35}, std::pair{93, 45}})
    EXPECT_EQ(Picture.Pixel(X, Y), RGB(0, 0, 255)) << X << "," << Y;
}

TEST_F(Metafile, PolylinesAreNotFilled) {
  const Bitmap Picture = DecodeMetafile(test::MakeWmfWithPolyline());
  EXPECT_EQ(Picture.Pixel(50, 25), clWhite);
  EXPECT_EQ(Picture.Pixel(88, 25), clWhite);
  EXPECT_LT(GetRValue(Picture.Pixel(50, 10)), 128);
  EXPECT_LT(GetRValue(Picture.Pixel(90, 25)), 128);
}

TEST_F(Metafile, SymbolTextIsDrawn) {
  const Bitmap Picture = DecodeMetafile(test::MakeWmfWithSymbolText());
  int Dark = 0;
  for (int32_t Y = 0; Y < Picture.Height(); ++Y)
    for (int32_t X = 0; X < Picture.Width(); ++X)
      Dark += GetRValue(Picture.Pixel(X, Y)) < 128;
  EXPECT_GT(Dark, 50);
}

TEST_F(Metafile, PlaceableSizeFollowsUnitsPerInch) {
  // 1440 units to the inch (twips): 1440 x 720 units are 96 x 48 pixels.
  const TMetafileSize Size = MetafileSize(test::MakeWmf(1440, 720, 1440));
  EXPECT_EQ(Size.Width, 96);
  EXPECT_EQ(Size.Height, 48);
}

TEST_F(Metafile, BrokenInputFails) {
  const std::vector<uint8_t> Wmf = test::MakeWmf();
  std::vector<uint8_t> ZeroInch = Wmf;
  ZeroInch[14] = ZeroInch[15] = 0;
  std::vector<uint8_t> Emf = test::MakeEmf();
  std::vector<uint8_t> NoSignature = Emf;
  NoSignature[40] = 'X';
  // The standard header announces a largest record of 0x10000 words, more
  // than the file holds (libwmf would allocate that much).
  std::vector<uint8_t> LargestRecord = Wmf;
  LargestRecord[22 + 14] = 1;
  // A placeable header claiming 32767 x 32767 units at one unit per inch.
  const std::vector<uint8_t> Huge = test::MakeWmf(32767, 32767, 1);
  // The EMF description: libemf2svg reads it where the header says, an
  // empty one up to a zero character.
  auto Description = [&](uint32_t Length, uint32_t Offset) {
    std::vector<uint8_t> Data = Emf;
    std::memcpy(Data.data() + 60, &Length, 4);
    std::memcpy(Data.data() + 64, &Offset, 4);
    return Data;
  };
  const uint32_t End = uint32_t(Emf.size());
  struct Case {
    const char* Name;
    std::vector<uint8_t> Data;
  };
  const Case Cases[] = {
      {"empty", {}},
      {"garbage", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
      {"placeable header cut", {Wmf.begin(), Wmf.begin() + 12}},
      {"zero units per inch", ZeroInch},
      {"EMF without signature", NoSignature},
      {"EMF header cut", {Emf.begin(), Emf.begin() + 30}},
      {"too large", Huge},
      {"largest record beyond the file", LargestRecord},
      {"empty description at the end of the file", Description(0, End)},
      {"description past the header record", Description(4, 84)},
      {"description inside the fixed header", Description(1, 40)},
  };
  for (const Case& C : Cases)
    EXPECT_THROW(DecodeMetafile(C.Data), ECodecFailure) << C.Name;
}

// Without a renderer nothing can be drawn; the file is not at fault, and
// the message says what is missing.
TEST(MetafileWithoutRenderer, FailsNamingTheMissingRenderer) {
  ASSERT_EQ(SvgRenderer(), nullptr);
  const std::pair<const char*, std::vector<uint8_t>> Cases[] = {
      {"WMF", test::MakeWmf()}, {"EMF", test::MakeEmf()}};
  for (const auto& [Kind, Data] : Cases) {
    try {
      DecodeMetafile(Data);
      ADD_FAILURE() << Kind << ": loaded";
    } catch (const ERendererUnavailable& E) {
      EXPECT_EQ(std::string(E.what()),
                std::string(Kind) +
                    " renderer unavailable: no SVG renderer is installed");
    }
  }
}

}  // namespace
}  // namespace kerfa
