#include <gtest/gtest.h>

#include <memory>

#include "platform/Canvas.h"
#include "platform/Form.h"
#include "platform/Image.h"
#include "platform/TestServices.h"
#include "support/TestData.h"

namespace kerfa {
namespace {

constexpr TPixelRatio kRatios[] = {{3, 2}, {2, 1}};

// Pixel (x, y) is RGB(x * 9, y * 9, Blue): every pixel tells where it came
// from.
Bitmap Coded(int32_t W, int32_t H, uint8_t Blue) {
  Bitmap B(W, H);
  for (int32_t Y = 0; Y < H; ++Y)
    for (int32_t X = 0; X < W; ++X)
      B.SetPixel(X, Y, RGB(uint8_t(X * 9), uint8_t(Y * 9), Blue));
  return B;
}

TEST(PixelRatio, EveryDevicePixelLiesInTheLayoutPixelThatCoversIt) {
  for (const TPixelRatio R : kRatios)
    for (int32_t V = -7; V < 7; ++V) {
      SCOPED_TRACE(testing::Message() << R.Num << "/" << R.Den << " " << V);
      const int32_t Width = R.Device(V + 1) - R.Device(V);
      // At 1.5 the blocks are one and two device pixels wide in turn.
      EXPECT_TRUE(Width == R.Num / R.Den || Width == R.Num / R.Den + 1);
      for (int32_t D = R.Device(V); D < R.Device(V + 1); ++D)
        EXPECT_EQ(R.Layout(D), V);
    }
  EXPECT_EQ(NearestPixelRatio(1.0), (TPixelRatio{1, 1}));
  EXPECT_EQ(NearestPixelRatio(1.5), (TPixelRatio{3, 2}));
  EXPECT_EQ(NearestPixelRatio(2.0), (TPixelRatio{2, 1}));
  EXPECT_EQ(NearestPixelRatio(3.0), (TPixelRatio{2, 1}));
}

struct DeviceForm : ::testing::Test {
  TTestServices Host{true};
  DeviceForm() { test::UseGuiApplication(); }

  // Fills, an inverted line, a dashed outline and a blit of a picture
  // without a detail, as the controls draw them.
  static void DrawShapes(TForm& Form) {
    Form.ProcessPaint();
    TCanvas C = Form.FramebufferCanvas();
    C.SetOrigin(3, 2);
    C.SetClip(TRect{1, 1, 37, 27});
    C.Brush.Color = RGB(10, 200, 30);
    C.FillRect(TRect{-2, 0, 9, 7});
    C.BitBlt(12, 3, 14, 9, nullptr, 0, 0);
    const Bitmap Picture = Coded(20, 12, 77);
    C.BitBlt(6, 5, 20, 12, &Picture, 2, 1);
    C.StretchBlt(0, 14, 9, 6, Picture, 1, 1, 3, 2);
    C.Pen.Mode = TPenMode::pmNot;
    C.MoveTo(-5, 8);
    C.LineTo(40, 8);
    C.MoveTo(2, 30);
    C.LineTo(20, 0);
    C.Pen.Mode = TPenMode::pmCopy;
    C.Pen.Style = TPenStyle::psDash;
    C.Brush.Style = TBrushStyle::bsClear;
    C.Rectangle(0, 0, 33, 24);
  }
};

// Drawing for a finer screen leaves the layout's framebuffer exactly as at
// 1, and each device pixel of the finer one shows the layout pixel it lies
// in.
TEST_F(DeviceForm, ShapesCoverWholeBlocksAndTheLayoutStaysAsAtOne) {
  TForm Plain;
  Plain.SetClientSize(40, 30);
  DrawShapes(Plain);
  EXPECT_EQ(Plain.DeviceFramebuffer(), nullptr);
  for (const TPixelRatio R : kRatios) {
    SCOPED_TRACE(testing::Message() << R.Num << "/" << R.Den);
    TForm Form;
    Form.SetClientSize(40, 30);
    Form.SetPixelRatio(R);
    DrawShapes(Form);
    EXPECT_TRUE(Form.Framebuffer() == Plain.Framebuffer());
    const Bitmap* Device = Form.DeviceFramebuffer();
    ASSERT_NE(Device, nullptr);
    ASSERT_EQ(Device->Width(), R.Device(40));
    ASSERT_EQ(Device->Height(), R.Device(30));
    int Wrong = 0;
    for (int32_t Y = 0; Y < Device->Height(); ++Y)
      for (int32_t X = 0; X < Device->Width(); ++X)
        Wrong += Device->Pixel(X, Y) !=
                 Plain.Framebuffer().Pixel(R.Layout(X), R.Layout(Y));
    EXPECT_EQ(Wrong, 0);
  }
}

// A skin that carries a drawing for the screen's ratio shows that drawing's
// own device pixels wherever a part of it is copied or stretched, also
// through a control's canvas.
TEST_F(DeviceForm, ASkinsDetailGivesItsDevicePixels) {
  const TPixelRatio R{2, 1};
  TForm Form;
  Form.SetClientSize(40, 30);
  Form.SetPixelRatio(R);
  Bitmap Skin = Coded(10, 6, 50);
  Skin.SetDetail(std::make_shared<Bitmap>(Coded(20, 12, 150)), R);
  TImage Image(&Form);
  Image.SetBounds(5, 4, 10, 6);
  Image.SetPicture(Skin);
  Form.ProcessPaint();
  const Bitmap& Device = *Form.DeviceFramebuffer();
  for (int32_t Y = 0; Y < 12; ++Y)
    for (int32_t X = 0; X < 20; ++X)
      ASSERT_EQ(Device.Pixel(10 + X, 8 + Y), Skin.Detail()->Pixel(X, Y))
          << X << ", " << Y;
  // The layout's framebuffer holds the skin's own pixels.
  EXPECT_EQ(Form.Framebuffer().Pixel(6, 5), Skin.Pixel(1, 1));

  // The second glyph of a strip of two, stretched twice as wide.
  TCanvas C = Form.FramebufferCanvas();
  C.StretchBlt(20, 20, 10, 3, Skin, 5, 0, 5, 3);
  for (int32_t X = 0; X < 20; ++X)
    EXPECT_EQ(Device.Pixel(40 + X, 41), Skin.Detail()->Pixel(10 + X / 2, 1))
        << X;

  // A detail for another ratio is not used: the pixels are enlarged.
  Bitmap Other = Coded(10, 6, 50);
  Other.SetDetail(std::make_shared<Bitmap>(Coded(15, 9, 250)), {3, 2});
  C.BitBlt(0, 0, 10, 6, &Other, 0, 0);
  EXPECT_EQ(Device.Pixel(3, 5), Other.Pixel(1, 2));
}

// Text is set again at the device's size: the finer framebuffer holds
// more than the layout's letters made larger.
TEST_F(DeviceForm, TextIsSetAtTheDevicesResolution) {
  const TPixelRatio R{2, 1};
  TForm Form;
  Form.SetClientSize(60, 20);
  Form.SetPixelRatio(R);
  Form.ProcessPaint();
  TCanvas C = Form.FramebufferCanvas();
  C.Brush.Style = TBrushStyle::bsClear;
  C.Font.Name = "Arial";
  C.Font.Height = -11;
  C.TextOut(4, 3, "Cut");
  const Bitmap& Device = *Form.DeviceFramebuffer();
  int Mixed = 0;
  int Dark = 0;
  for (int32_t Y = 0; Y < Device.Height(); Y += 2)
    for (int32_t X = 0; X < Device.Width(); X += 2) {
      const TColor P = Device.Pixel(X, Y);
      Mixed += P != Device.Pixel(X + 1, Y) || P != Device.Pixel(X, Y + 1) ||
               P != Device.Pixel(X + 1, Y + 1);
      Dark += (P & 0xFF) < 128;
    }
  EXPECT_GT(Mixed, 10);
  EXPECT_GT(Dark, 10);
}

}  // namespace
}  // namespace kerfa
