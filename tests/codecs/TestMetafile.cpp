// Metafiles drawn into a bitmap one pixel smaller than their size: a WMF
// and an EMF written record by record, and inputs that must fail.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QList>
#include <QString>
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "MetafileRecords.h"
#include "QtSvgRendererScope.h"
#include "codecs/Metafile.h"
#include "codecs/WmfSvg.h"
#include "common/ByteStream.h"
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
  for (const auto& [X, Y] :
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
  for (const auto& [X, Y] :
       {std::pair{2, 2}, std::pair{45, 20}, std::pair{90, 5}, std::pair{5, 44}})
    EXPECT_EQ(Picture.Pixel(X, Y), RGB(255, 0, 0)) << X << "," << Y;
  for (const auto& [X, Y] :
       {std::pair{50, 26}, std::pair{70, 35}, std::pair{93, 45}})
    EXPECT_EQ(Picture.Pixel(X, Y), RGB(0, 0, 255)) << X << "," << Y;
}

// A placeable metafile that sets a window of its own and no mapping mode
// has the window fill its frame, as it plays in the anisotropic mode: the
// rectangles land where MakeWmf's do, not ten times further.
TEST_F(Metafile, AWindowWithoutAMappingModeFillsTheFrame) {
  const Bitmap Picture = DecodeMetafile(test::MakeWmfWithLargerWindow());
  ASSERT_EQ(Picture.Width(), 99);
  ExpectRectangles(Picture);
}

// A window extent pointing left (or up) mirrors the drawing left-right (or
// top-bottom); a rectangle and an ellipse, which libwmf then sizes with
// negative numbers, are drawn all the same.
TEST_F(Metafile, AWindowExtentPointingLeftOrUpMirrorsTheDrawing) {
  const TColor Red = RGB(255, 0, 0), Blue = RGB(0, 0, 255);
  const struct {
    const char* Name;
    std::vector<uint8_t> Data;
    TPoint RedAt, BlueAt;  // the middles of the shapes
    TPoint White[2];       // beside them, where neither lies
  } Cases[] = {
      {"as drawn",
       test::MakeWmfWithWindowAt(0, 0, 100, 50),
       {25, 20},
       {75, 32},
       {{75, 10}, {25, 42}}},
      {"left",
       test::MakeWmfWithWindowAt(100, 0, -100, 50),
       {75, 20},
       {25, 32},
       {{25, 10}, {75, 42}}},
      {"up",
       test::MakeWmfWithWindowAt(0, 50, 100, -50),
       {25, 30},
       {75, 17},
       {{75, 42}, {25, 8}}},
      {"both",
       test::MakeWmfWithWindowAt(100, 50, -100, -50),
       {75, 30},
       {25, 17},
       {{25, 42}, {75, 8}}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const Bitmap Picture = DecodeMetafile(C.Data);
    ASSERT_EQ(Picture.Width(), 99);
    EXPECT_EQ(Picture.Pixel(C.RedAt.X, C.RedAt.Y), Red);
    EXPECT_EQ(Picture.Pixel(C.RedAt.X - 12, C.RedAt.Y - 7), Red);
    EXPECT_EQ(Picture.Pixel(C.RedAt.X + 12, C.RedAt.Y + 7), Red);
    EXPECT_EQ(Picture.Pixel(C.BlueAt.X, C.BlueAt.Y), Blue);
    for (const TPoint& P : C.White)
      EXPECT_EQ(Picture.Pixel(P.X, P.Y), clWhite) << P.X << "," << P.Y;
  }
}

// Text whose record gives each character's advance (ExtTextOut's dx array)
// is drawn a character at each advance, as GDI draws it, whatever the
// widths of the face that draws it: four I's 20 units apart are four
// strokes 20 pixels apart, with white between them.
TEST_F(Metafile, TextIsPlacedByTheAdvancesItsRecordGives) {
  const std::pair<const char*, std::vector<uint8_t>> Cases[] = {
      {"WMF", test::MakeWmfWithPlacedText("IIII", 20)},
      {"EMF", test::MakeEmfWithPlacedText("IIII", 20)},
  };
  for (const auto& [Kind, Data] : Cases) {
    SCOPED_TRACE(Kind);
    const Bitmap Picture = DecodeMetafile(Data);
    // Columns inked anywhere in the text's rows.
    std::vector<bool> Inked(size_t(Picture.Width()));
    for (int32_t X = 0; X < Picture.Width(); ++X)
      for (int32_t Y = 10; Y < 35; ++Y)
        Inked[size_t(X)] =
            Inked[size_t(X)] || GetRValue(Picture.Pixel(X, Y)) < 128;
    for (int32_t Stroke = 0; Stroke < 4; ++Stroke) {
      const int32_t Left = 10 + 20 * Stroke;
      int32_t Ink = 0;
      for (int32_t X = Left; X < Left + 10; ++X) Ink += Inked[size_t(X)];
      EXPECT_GT(Ink, 0) << "no stroke at " << Left;
      for (int32_t X = Left + 10; X < Left + 18 && X < Picture.Width(); ++X)
        EXPECT_FALSE(Inked[size_t(X)]) << "ink between strokes at " << X;
    }
  }
}

// The ink of a picture: pixels darker than mid grey.
std::vector<bool> InkOf(const Bitmap& Picture) {
  std::vector<bool> Ink(size_t(Picture.Width()) * Picture.Height());
  for (int32_t Y = 0; Y < Picture.Height(); ++Y)
    for (int32_t X = 0; X < Picture.Width(); ++X) {
      const TColor C = Picture.Pixel(X, Y);
      Ink[size_t(Y) * Picture.Width() + X] =
          GetRValue(C) * 3 + GetGValue(C) * 6 + GetBValue(C) < 128 * 10;
    }
  return Ink;
}

// A reference picture, its transparent parts white, scaled (nearest pixel)
// to Width x Height and mirrored left-right when Mirrored.
Bitmap Reference(const std::string& Name, int32_t Width, int32_t Height,
                 bool Mirrored = false) {
  const test::RgbaImage Image =
      test::LoadRgba(std::string(KERFA_SOURCE_DIR) +
                     "/tests/codecs/fixtures/wmf/" + Name + ".png");
  Bitmap Result(Width, Height);
  for (int32_t Y = 0; Y < Height; ++Y)
    for (int32_t X = 0; X < Width; ++X) {
      const int32_t SourceX = X * Image.Width / Width;
      const int32_t At = (Mirrored ? Image.Width - 1 - SourceX : SourceX);
      const uint8_t* P =
          &Image.Rgba[(size_t(Y * Image.Height / Height) * Image.Width + At) *
                      4];
      const auto Over = [&](int K) {
        return uint8_t((P[K] * P[3] + 255 * (255 - P[3])) / 255);
      };
      Result.SetPixel(X, Y, RGB(Over(0), Over(1), Over(2)));
    }
  return Result;
}

// The share of A's ink that has B's ink within Reach pixels.
double InkNear(const Bitmap& A, const Bitmap& B, int32_t Reach) {
  const std::vector<bool> InkA = InkOf(A), InkB = InkOf(B);
  const int32_t W = A.Width(), H = A.Height();
  int64_t Total = 0, Near = 0;
  for (int32_t Y = 0; Y < H; ++Y)
    for (int32_t X = 0; X < W; ++X) {
      if (!InkA[size_t(Y) * W + X]) continue;
      ++Total;
      bool Found = false;
      for (int32_t V = std::max(0, Y - Reach); V <= std::min(H - 1, Y + Reach);
           ++V)
        for (int32_t U = std::max(0, X - Reach);
             U <= std::min(W - 1, X + Reach); ++U)
          Found = Found || InkB[size_t(V) * W + U];
      Near += Found;
    }
  return Total ? double(Near) / double(Total) : 0;
}

// An equation in the Symbol font (libwmf's example), whose window is not
// its frame: drawn where libwmf's converter draws it, Greek letters and
// all (fixtures/wmf/make_references.sh). The parentheses, which the file
// asks narrower than their face, come out wider here; so only most of
// this drawing's ink need lie near the reference's.
// Text in glyph numbers (ETO_GLYPH_INDEX) makes libemf2svg look its face up
// in fontconfig and then shut fontconfig down. With anything else in the
// process holding fontconfig's configuration, as a font database does, that
// killed the process on fontconfig's assertion; the text is drawn, a second
// time too, and the configuration held is still the one in force.
TEST_F(Metafile, TextInGlyphNumbersLeavesFontconfigToTheProcess) {
  FcConfig* const Held = FcConfigReference(nullptr);
  ASSERT_NE(Held, nullptr);
  const std::vector<uint8_t> Data =
      test::MakeEmfWithPlacedText("IIII", 20, /* ETO_GLYPH_INDEX */ 0x10);
  for (int Round = 0; Round < 2; ++Round) {
    const Bitmap Picture = DecodeMetafile(Data);
    EXPECT_EQ(Picture.Width(), 99);
  }
  EXPECT_EQ(FcConfigGetCurrent(), Held);
  FcConfigDestroy(Held);
}

TEST_F(Metafile, AnEquationInTheSymbolFontIsDrawnWhereLibwmfDrawsIt) {
  KERFA_REQUIRE_TESTDATA();
  const Bitmap Picture = DecodeMetafile(
      ReadFileBytes(test::TestDataPath("findings/wmf-symbol-formula.wmf")));
  ASSERT_EQ(Picture.Width(), 221);
  ASSERT_EQ(Picture.Height(), 40);
  const Bitmap Expected = Reference("wmf-symbol-formula", 221, 40);
  EXPECT_GT(InkNear(Expected, Picture, 2), 0.85);
  EXPECT_GT(InkNear(Picture, Expected, 2), 0.5);
}

// libwmf's skier, whose window's extent points up: he faces the way
// libwmf's converter draws him, not the mirror way.
TEST_F(Metafile, TheSkierFacesTheWayLibwmfDrawsHim) {
  KERFA_REQUIRE_TESTDATA();
  const Bitmap Picture = DecodeMetafile(
      ReadFileBytes(test::TestDataPath("findings/wmf-mirrored.wmf")));
  const int32_t W = Picture.Width(), H = Picture.Height();
  const double AsDrawn = InkNear(Reference("wmf-mirrored", W, H), Picture, 2);
  const double Mirrored =
      InkNear(Reference("wmf-mirrored", W, H, true), Picture, 2);
  EXPECT_GT(AsDrawn, 0.9);
  EXPECT_LT(Mirrored, 0.6);
  EXPECT_GT(InkNear(Picture, Reference("wmf-mirrored", W, H), 2), 0.9);
}

// Every character of the Symbol font is one the face its text is drawn in
// has: none is left out, none drawn from another font.
TEST_F(Metafile, TheFaceOfSymbolTextHasEverySymbolCharacter) {
  std::string Svg = "<text style=\"font-family:Symbol\">";
  for (int Byte = 0x20; Byte < 0x100; ++Byte)
    if (Byte != '<' && Byte != '>' && Byte != '&' && Byte != 0x7F &&
        (Byte < 0x80 || Byte >= 0xA0))
      Svg += char(Byte);
  Svg += "</text>";
  const std::string Repaired = RepairWmfSvg(Svg);
  const size_t Family = Repaired.find("font-family:'") + 13;
  const std::string Face =
      Repaired.substr(Family, Repaired.find('\'', Family) - Family);
  // The renderer makes the application the font database needs.
  DecodeMetafile(test::MakeWmfWithText());
  const QFont Font(QString::fromStdString(Face));
  EXPECT_EQ(QFontInfo(Font).family().toStdString(), Face) << "not installed";
  const QFontMetrics Metrics(Font);
  const QString Text = QString::fromUtf8(
      Repaired.substr(Repaired.find('>') + 1,
                      Repaired.find("</text>") - Repaired.find('>') - 1));
  int Characters = 0;
  for (const uint32_t C : Text.toUcs4()) {
    ++Characters;
    EXPECT_TRUE(Metrics.inFontUcs4(C)) << std::hex << C;
  }
  EXPECT_EQ(Characters, (0x7F - 0x20 - 3) + (0x100 - 0xA0));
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
