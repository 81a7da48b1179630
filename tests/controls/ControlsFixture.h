#pragma once
// A form with scripted services for the skinned controls, a workspace to
// steer, and small skins made here: every cell of a skin has a colour of
// its own, so the framebuffer tells which piece was drawn where.
#include <gtest/gtest.h>

#include <vector>

#include "platform/Form.h"
#include "platform/TestServices.h"
#include "workspace/KerfaBox.h"

namespace kerfa::test {

// A strip of Colors.size() cells, each Width x Height of one colour.
inline Bitmap Strip(int32_t Width, int32_t Height,
                    const std::vector<TColor>& Colors) {
  Bitmap B(Width * int32_t(Colors.size()), Height);
  for (size_t I = 0; I < Colors.size(); ++I)
    for (int32_t Y = 0; Y < Height; ++Y)
      for (int32_t X = 0; X < Width; ++X)
        B.SetPixel(int32_t(I) * Width + X, Y, Colors[I]);
  return B;
}

inline Bitmap Solid(int32_t Width, int32_t Height, TColor Color) {
  return Strip(Width, Height, {Color});
}

constexpr TColor kRed = RGB(200, 0, 0);
constexpr TColor kBlue = RGB(0, 0, 200);
constexpr TColor kGreen = RGB(0, 160, 0);
constexpr TColor kYellow = RGB(230, 230, 0);
constexpr TColor kGrey = RGB(90, 90, 90);

struct ControlsFixture : ::testing::Test {
  TTestServices Host{true};
  TForm Form;
  TKerfaBox Box{&Form};

  ControlsFixture() { Form.SetClientSize(700, 400); }

  TColor At(int32_t X, int32_t Y) { return Form.Framebuffer().Pixel(X, Y); }

  // A full click of the left or right button at a form point.
  void Click(int32_t X, int32_t Y, TMouseButton Button = TMouseButton::mbLeft) {
    Form.MouseMove(X, Y, 0);
    Form.MouseDown(Button, X, Y, 0);
    Form.MouseUp(Button, X, Y, 0);
  }

  // A picture of W x H in the workspace, shown in at most MaxW x MaxH.
  void LoadPicture(int32_t W, int32_t H, int32_t MaxW, int32_t MaxH) {
    Box.SetMaxWidth(MaxW);
    Box.SetMaxHeight(MaxH);
    Bitmap Picture(W, H);
    for (int32_t Y = 0; Y < H; ++Y)
      for (int32_t X = 0; X < W; ++X)
        Picture.SetPixel(X, Y, RGB(uint8_t(X), uint8_t(Y), 50));
    Box.AssignImage(Picture);
  }
};

}  // namespace kerfa::test
