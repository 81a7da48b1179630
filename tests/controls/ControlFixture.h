#pragma once
// A form with scripted services for the skinned controls, and helpers that
// read a control's pixels back from the form's framebuffer.
#include <gtest/gtest.h>

#include "platform/Canvas.h"
#include "platform/Control.h"
#include "platform/Form.h"
#include "platform/TestServices.h"
#include "support/TestData.h"

namespace kerfa::test {

// A W x H skin whose pixel (x, y) is RGB(x, y, Blue): every pixel tells
// where it came from.
inline Bitmap CodedSkin(int32_t W, int32_t H, uint8_t Blue) {
  Bitmap B(W, H);
  for (int32_t Y = 0; Y < H; ++Y)
    for (int32_t X = 0; X < W; ++X)
      B.SetPixel(X, Y, RGB(uint8_t(X), uint8_t(Y), Blue));
  return B;
}

// The W x H pixels of Source at (X, Y).
inline Bitmap Crop(const Bitmap& Source, int32_t X, int32_t Y, int32_t W,
                   int32_t H) {
  Bitmap B(W, H);
  TCanvas(&B).BitBlt(0, 0, W, H, &Source, X, Y);
  return B;
}

// Same size and pixels; a failure names the first pixel that differs.
inline ::testing::AssertionResult SamePixels(const Bitmap& Actual,
                                             const Bitmap& Expected) {
  if (Actual.Width() != Expected.Width() ||
      Actual.Height() != Expected.Height())
    return ::testing::AssertionFailure()
           << Actual.Width() << " x " << Actual.Height() << " instead of "
           << Expected.Width() << " x " << Expected.Height();
  for (int32_t Y = 0; Y < Actual.Height(); ++Y)
    for (int32_t X = 0; X < Actual.Width(); ++X)
      if (Actual.Pixel(X, Y) != Expected.Pixel(X, Y))
        return ::testing::AssertionFailure()
               << "pixel " << X << ", " << Y << " is " << std::hex
               << Actual.Pixel(X, Y) << " instead of " << Expected.Pixel(X, Y);
  return ::testing::AssertionSuccess();
}

struct ControlFixture : ::testing::Test {
  TTestServices Host{true};
  TForm Form;

  ControlFixture() {
    UseGuiApplication();
    Form.SetClientSize(400, 300);
  }

  // What the control at its bounds shows in the framebuffer.
  Bitmap Shown(const TGraphicControl& C) {
    return Crop(Form.Framebuffer(), C.Left(), C.Top(), C.Width(), C.Height());
  }
};

}  // namespace kerfa::test
