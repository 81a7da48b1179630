#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/ControlFixture.h"
#include "controls/KerfaLookUp.h"
#include "workspace/KerfaBox.h"
#include "workspace/WorkspaceFixture.h"

namespace kerfa {
namespace {

using test::Crop;
using test::SamePixels;

constexpr int32_t kViewLeft = 10, kViewTop = 11, kViewSize = 83;

// Picture pixel (x, y) is RGB(x, y, 77): the loupe's pixels name their
// source.
Bitmap Picture(int32_t W, int32_t H) {
  Bitmap B(W, H);
  for (int32_t Y = 0; Y < H; ++Y)
    for (int32_t X = 0; X < W; ++X) B.SetPixel(X, Y, RGB(X, Y, 77));
  return B;
}

TColor Inverted(TColor C) { return C ^ 0xFFFFFF; }

struct LookUp : test::ControlFixture {
  TKerfaBox Box{&Form};
  TKerfaLookUp Loupe{&Form};
  Bitmap Skin = test::CodedSkin(102, 113, 200);

  LookUp() {
    Loupe.SetBitmap(Skin);
    Loupe.SetBounds(250, 0, Loupe.Width(), Loupe.Height());
    Loupe.SetViewLeft(kViewLeft);
    Loupe.SetViewTop(kViewTop);
    Loupe.SetViewWidth(kViewSize);
    Loupe.SetViewHeight(kViewSize);
    Loupe.SetKerfaBox(&Box);
  }

  void Load(int32_t W, int32_t H) {
    Box.SetMaxWidth(240);
    Box.SetMaxHeight(240);
    Bitmap P = Picture(W, H);
    Box.AssignImage(P);
    Form.ProcessPaint();
  }

  Bitmap View() {
    return Crop(Form.Framebuffer(), Loupe.Left() + kViewLeft,
                Loupe.Top() + kViewTop, kViewSize, kViewSize);
  }

  // The view around picture point (X, Y): a block of 83 div Zoom source
  // pixels from (X, Y) less half the block, each drawn as a square of
  // about Zoom screen pixels (Shown gives source pixel Sx, Sy at view pixel
  // Dx, Dy; by default the picture's colour); outside the picture the
  // neutral colour; the middle column and row inverted (their crossing
  // twice, so unchanged).
  using TShown =
      std::function<TColor(int32_t Sx, int32_t Sy, int32_t Dx, int32_t Dy)>;
  Bitmap Expected(int32_t X, int32_t Y, int32_t W, int32_t H,
                  const TShown& Shown = nullptr) {
    const int32_t Block = kViewSize / Loupe.Zoom();
    Bitmap B(kViewSize, kViewSize);
    for (int32_t Dy = 0; Dy < kViewSize; ++Dy)
      for (int32_t Dx = 0; Dx < kViewSize; ++Dx) {
        const int32_t Sx = X - Block / 2 + Dx * Block / kViewSize;
        const int32_t Sy = Y - Block / 2 + Dy * Block / kViewSize;
        TColor C = Sx >= 0 && Sy >= 0 && Sx < W && Sy < H
                       ? (Shown ? Shown(Sx, Sy, Dx, Dy) : RGB(Sx, Sy, 77))
                       : TKerfaLookUp::kOutsideColor;
        if (Dx == kViewSize / 2) C = Inverted(C);
        if (Dy == kViewSize / 2) C = Inverted(C);
        B.SetPixel(Dx, Dy, C);
      }
    return B;
  }

  // What SetZoom writes over the view.
  Bitmap Label(int32_t Zoom) {
    Bitmap B(kViewSize, kViewSize);
    TCanvas C(&B);
    C.Font.Height = -24;
    C.TextOut(2, 2, "1:" + std::to_string(Zoom));
    return B;
  }

  void LeftPress(int32_t X, int32_t Y) {
    Form.MouseDown(TMouseButton::mbLeft, Loupe.Left() + X, Loupe.Top() + Y,
                   MK_LBUTTON);
    Form.MouseUp(TMouseButton::mbLeft, Loupe.Left() + X, Loupe.Top() + Y, 0);
  }
};

TEST_F(LookUp, ShowsTheEnlargedNeighbourhoodOfThePointWithAnInvertedCrosshair) {
  Load(100, 80);
  struct Case {
    int32_t Zoom, X, Y;
  };
  // Inside, at each edge and corner, and wholly outside the picture.
  const std::vector<Case> Cases{{4, 50, 40}, {1, 50, 40}, {10, 50, 40},
                                {7, 23, 61}, {4, 0, 0},   {3, 99, 79},
                                {4, 2, 78},  {2, 99, 0},  {4, 500, -300}};
  for (const Case& K : Cases) {
    SCOPED_TRACE("zoom " + std::to_string(K.Zoom) + " at " +
                 std::to_string(K.X) + ", " + std::to_string(K.Y));
    Loupe.SetZoom(K.Zoom);
    Loupe.ShowPoint(K.X, K.Y);
    EXPECT_TRUE(SamePixels(View(), Expected(K.X, K.Y, 100, 80)));
  }
  // The frame around the view is untouched.
  const Bitmap Shown = this->Shown(Loupe);
  for (int32_t Y = 0; Y < Loupe.Height(); ++Y)
    for (int32_t X = 0; X < Loupe.Width(); ++X)
      if (X < kViewLeft || Y < kViewTop || X >= kViewLeft + kViewSize ||
          Y >= kViewTop + kViewSize) {
        ASSERT_EQ(Shown.Pixel(X, Y), Skin.Pixel(X, Y)) << X << ", " << Y;
      }
}

// A picture with transparency: pixel (x, y) is RGB(x, y, 77) at alpha 0,
// 100 and 255 in turn across; the loupe shows it over the light
// checkerboard, squares of 8 view pixels from the view's corner.
TEST_F(LookUp, ShowsTransparentPixelsOverTheCheckerboard) {
  const int32_t W = 60, H = 40;
  const uint8_t Alphas[3] = {0, 100, 255};
  Bitmap Plane(W, H, PixelFormat::pf32bit);
  for (int32_t Y = 0; Y < H; ++Y)
    for (int32_t X = 0; X < W; ++X) {
      uint8_t* P = Plane.ScanLine(Y) + X * 4;
      P[0] = 77;
      P[1] = uint8_t(Y);
      P[2] = uint8_t(X);
      P[3] = Alphas[X % 3];
    }
  test::TempDir Dir;
  TImageHolder Holder;
  test::LoadTransparent(Box, Holder, Plane, Dir);
  Form.ProcessPaint();
  const TShown OverChecks = [&](int32_t Sx, int32_t Sy, int32_t Dx,
                                int32_t Dy) {
    const uint8_t Check = ((Dx / 8 + Dy / 8) % 2) ? 0xCC : 0xF0;
    const uint8_t A = Alphas[Sx % 3];
    auto Over = [&](int C) {
      return uint8_t((C * A + Check * (255 - A) + 127) / 255);
    };
    return RGB(Over(Sx), Over(Sy), Over(77));
  };
  for (const int32_t Zoom : {1, 4}) {
    Loupe.SetZoom(Zoom);
    Loupe.ShowPoint(20, 30);
    EXPECT_TRUE(SamePixels(View(), Expected(20, 30, W, H, OverChecks)))
        << "zoom " << Zoom;
  }
}

TEST_F(LookUp, WithoutAPictureTheViewIsNeutral) {
  Form.ProcessPaint();
  Loupe.ShowPoint(10, 10);
  EXPECT_TRUE(SamePixels(View(), Expected(10, 10, 0, 0)));
}

TEST_F(LookUp, ARepaintShowsTheBareFrameUntilTheNextPoint) {
  Load(100, 80);
  Loupe.ShowPoint(50, 40);
  Form.ProcessPaint();
  EXPECT_TRUE(SamePixels(Shown(Loupe), Skin));
  Box.WndProc(TMessage{WM_MOUSEMOVE, 30, 20, 0});
  EXPECT_TRUE(SamePixels(View(), Expected(30, 20, 100, 80)));
}

TEST_F(LookUp, ZoomStaysWithinOneToTenAndEveryPressWritesTheLabel) {
  Load(100, 80);
  ASSERT_FALSE(SamePixels(Label(9), Label(10)));
  struct Press {
    int32_t X, Y, Zoom;
  };
  const int32_t PlusX = 22, PlusY = 100, MinusX = 84, MinusY = 112;
  std::vector<Press> Presses;
  // Six presses reach 10, the seventh keeps it; edges of the rectangles
  // count.
  for (int32_t Z = 5; Z <= 10; ++Z) Presses.push_back({PlusX, PlusY, Z});
  Presses.push_back({34, 112, 10});
  for (int32_t Z = 9; Z >= 1; --Z) Presses.push_back({MinusX, MinusY, Z});
  Presses.push_back({72, 100, 1});
  for (const Press& P : Presses) {
    SCOPED_TRACE("press at " + std::to_string(P.X) + ", " +
                 std::to_string(P.Y) + " to zoom " + std::to_string(P.Zoom));
    Loupe.ShowPoint(50, 40);
    LeftPress(P.X, P.Y);
    EXPECT_EQ(Loupe.Zoom(), P.Zoom);
    EXPECT_TRUE(SamePixels(View(), Label(P.Zoom)));
  }
  // Beside the rectangles, and a right press on one: nothing.
  for (const TPoint At : {TPoint{21, 100}, TPoint{35, 105}, TPoint{78, 99}}) {
    Loupe.ShowPoint(50, 40);
    LeftPress(At.X, At.Y);
    EXPECT_EQ(Loupe.Zoom(), 1);
    EXPECT_TRUE(SamePixels(View(), Expected(50, 40, 100, 80)));
  }
  Form.MouseDown(TMouseButton::mbRight, Loupe.Left() + PlusX,
                 Loupe.Top() + PlusY, MK_RBUTTON);
  EXPECT_EQ(Loupe.Zoom(), 1);
  // A factor out of range from the settings keeps the factor.
  Loupe.SetZoom(0);
  Loupe.SetZoom(11);
  EXPECT_EQ(Loupe.Zoom(), 1);
}

TEST_F(LookUp, AClickNeedsPressAndReleaseWithoutLeaving) {
  std::vector<std::vector<int32_t>> Clicks;
  std::vector<TShiftState> Downs;
  Loupe.OnClick = [&](TGraphicControl* Sender, int32_t X, int32_t Y, int32_t X1,
                      int32_t Y1) {
    EXPECT_EQ(Sender, &Loupe);
    Clicks.push_back({X, Y, X1, Y1});
  };
  Loupe.OnMouseDown = [&](TGraphicControl*, int32_t, int32_t, TShiftState S) {
    Downs.push_back(S);
  };
  const int32_t L = Loupe.Left();
  Form.MouseDown(TMouseButton::mbLeft, L + 5, 6, MK_LBUTTON | MK_CONTROL);
  Form.MouseUp(TMouseButton::mbLeft, L + 7, 8, 0);
  Form.MouseDown(TMouseButton::mbRight, L + 9, 9, MK_RBUTTON);
  Form.MouseMove(L - 1, 9, MK_RBUTTON);  // leaves
  Form.MouseMove(L + 9, 9, MK_RBUTTON);
  Form.MouseUp(TMouseButton::mbRight, L + 9, 9, 0);
  ASSERT_EQ(Clicks.size(), 1u);
  EXPECT_EQ(Clicks[0], (std::vector<int32_t>{5, 6, 7, 8}));
  EXPECT_EQ(Downs, (std::vector<TShiftState>{ssLeft | ssCtrl, ssRight}));
}

TEST_F(LookUp, LinksItselfToAWorkspaceWithoutMagnifier) {
  EXPECT_EQ(Box.KerfaLookUp(), &Loupe);
  TKerfaLookUp Other(&Form);
  Other.SetKerfaBox(&Box);
  EXPECT_EQ(Other.KerfaBox(), &Box);
  EXPECT_EQ(Box.KerfaLookUp(), &Loupe);
  Other.SetKerfaBox(nullptr);
  EXPECT_EQ(Other.KerfaBox(), nullptr);
}

}  // namespace
}  // namespace kerfa
