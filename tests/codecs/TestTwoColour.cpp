// The two-colour test that turns two-colour slices into 1-bit pictures.
#include <gtest/gtest.h>

#include "codecs/TwoColour.h"

namespace kerfa {
namespace {

constexpr TColor kDarkBlue = RGB(0, 0, 128);
constexpr TColor kYellow = RGB(255, 255, 0);

// Width 11 crosses a byte boundary; the pattern puts Second on a diagonal.
Bitmap TwoColours(TColor First, TColor Second) {
  Bitmap B(11, 3);
  for (int32_t Y = 0; Y < B.Height(); ++Y)
    for (int32_t X = 0; X < B.Width(); ++X)
      B.SetPixel(X, Y, (X + Y) % 3 == 1 ? Second : First);
  return B;
}

// Every pixel of colour ZeroColour has bit 0, every other bit 1, and the
// table holds the two colours themselves, ZeroColour first: each pixel reads
// back as it was.
void ExpectBits(const Bitmap& Source, const Bitmap& Result, TColor ZeroColour) {
  ASSERT_EQ(Result.Format(), PixelFormat::pf1bit);
  ASSERT_EQ(Result.Width(), Source.Width());
  ASSERT_EQ(Result.Height(), Source.Height());
  EXPECT_EQ(Result.Palette()[0], ZeroColour);
  EXPECT_NE(Result.Palette()[1], ZeroColour);
  for (int32_t Y = 0; Y < Source.Height(); ++Y)
    for (int32_t X = 0; X < Source.Width(); ++X) {
      const bool Bit = Result.ScanLine(Y)[X >> 3] & (0x80 >> (X & 7));
      EXPECT_EQ(Bit, Source.Pixel(X, Y) != ZeroColour) << X << "," << Y;
      EXPECT_EQ(Result.Pixel(X, Y), Source.Pixel(X, Y)) << X << "," << Y;
    }
}

TEST(TwoColour, DarkerColourGetsBitZero) {
  struct Case {
    const char* Name;
    TColor A, B, Darker;
  };
  // RGB(10,0,0) has brightness 3 and RGB(6,1,1) exactly 2.5, which rounds
  // to the even 2: strictly darker, so the bits are inverted.
  for (const Case& C : {
           Case{"blue first", kDarkBlue, kYellow, kDarkBlue},
           Case{"yellow first", kYellow, kDarkBlue, kDarkBlue},
           Case{"half rounds to even", RGB(10, 0, 0), RGB(6, 1, 1),
                RGB(6, 1, 1)},
           Case{"equal brightness keeps A", RGB(59, 0, 0), RGB(0, 30, 0),
                RGB(59, 0, 0)},
           Case{"equal brightness, other order", RGB(0, 30, 0), RGB(59, 0, 0),
                RGB(0, 30, 0)},
           Case{"same rounded brightness keeps A", RGB(6, 1, 1), RGB(7, 0, 0),
                RGB(6, 1, 1)},
       }) {
    SCOPED_TRACE(C.Name);
    const Bitmap Source = TwoColours(C.A, C.B);
    const std::optional<Bitmap> Result = TwoColourBitmap(Source);
    ASSERT_TRUE(Result.has_value());
    ExpectBits(Source, *Result, C.Darker);
  }
}

TEST(TwoColour, BrightnessRoundsHalvesToEven) {
  EXPECT_EQ(Brightness(RGB(6, 1, 1)), 2);   // 2.5
  EXPECT_EQ(Brightness(RGB(8, 0, 10)), 4);  // 3.5
  EXPECT_EQ(Brightness(RGB(7, 0, 0)), 2);   // 2.1
  EXPECT_EQ(Brightness(kYellow), 227);      // 226.95
  EXPECT_EQ(Brightness(clWhite), 255);
}

TEST(TwoColour, OtherColourCountsGiveNothing) {
  EXPECT_FALSE(TwoColourBitmap(Bitmap(5, 4)).has_value());  // all white

  // A third colour anywhere, in the first row or in the very last pixel
  // the walk reaches, rules the picture out.
  for (const auto& [X, Y] : {std::pair{2, 0}, {10, 2}, {0, 1}}) {
    SCOPED_TRACE(testing::Message() << X << "," << Y);
    Bitmap Three = TwoColours(kDarkBlue, kYellow);
    Three.SetPixel(X, Y, RGB(1, 2, 3));
    EXPECT_FALSE(TwoColourBitmap(Three).has_value());
  }
}

TEST(TwoColour, OneBitPictureGivesWhatItsColoursGive) {
  // A 1-bit picture (a bilevel source kept at 1 bit) must give the bytes
  // the 24-bit picture of its colours gives: the same bits, padding clear.
  struct Case {
    const char* Name;
    TColor Zero, One;
    bool TopLeft;  // the top-left pixel's bit
    bool OneColour;
  };
  for (const Case& C : {
           Case{"black and white", clBlack, clWhite, false, false},
           Case{"white first", clBlack, clWhite, true, false},
           Case{"table the other way", clWhite, clBlack, false, false},
           Case{"table the other way, white first", clWhite, clBlack, true,
                false},
           Case{"equal brightness keeps A", RGB(0, 30, 0), RGB(59, 0, 0), true,
                false},
           Case{"one colour", clBlack, clWhite, true, true},
           Case{"two entries alike", kYellow, kYellow, false, false},
       }) {
    SCOPED_TRACE(C.Name);
    Bitmap OneBit(11, 3, PixelFormat::pf1bit);
    OneBit.SetPalette({C.Zero, C.One});
    for (int32_t Y = 0; Y < 3; ++Y) {
      // Bits past the width are set or clear at random; they stand for no
      // pixel.
      OneBit.ScanLine(Y)[1] = uint8_t(0x15 * (Y + 1));
      for (int32_t X = 0; X < 11; ++X) {
        const bool Bit =
            C.OneColour || (X + Y) % 3 == 1 ? C.TopLeft : !C.TopLeft;
        OneBit.SetPixel(X, Y, Bit ? C.One : C.Zero);
      }
    }
    if (!C.OneColour) OneBit.SetPixel(0, 0, C.TopLeft ? C.One : C.Zero);
    Bitmap Wide = OneBit;
    Wide.SetPixelFormat(PixelFormat::pf24bit);
    const std::optional<Bitmap> FromBits = TwoColourBitmap(OneBit);
    const std::optional<Bitmap> FromColours = TwoColourBitmap(Wide);
    ASSERT_EQ(FromBits.has_value(), FromColours.has_value());
    EXPECT_EQ(FromBits.has_value(), !C.OneColour && C.Zero != C.One);
    if (FromBits) {
      EXPECT_EQ(*FromBits, *FromColours);
    }
  }
}

}  // namespace
}  // namespace kerfa
