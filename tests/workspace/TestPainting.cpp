#include <limits>
#include <set>
#include <utility>

#include "WorkspaceFixture.h"

namespace kerfa::test {
namespace {

// The workspace sits at (10, 20) on its form; reads back client pixels.
struct Painting : WorkspaceFixture {
  Painting() { Box.SetBounds(10, 20, 50, 50); }

  void Show(Bitmap Picture) {
    Load(std::move(Picture));
    Form.ProcessPaint();
  }
  TColor At(int32_t X, int32_t Y) {
    return Form.Framebuffer().Pixel(Box.Left() + X, Box.Top() + Y);
  }
  Bitmap Snapshot() { return Form.Framebuffer(); }
};

TEST_F(Painting, ShowsTheVisiblePartOfTheView) {
  Box.SetMaxWidth(30);
  Box.SetMaxHeight(20);
  Bitmap Picture = Gradient(100, 80);
  Box.AssignImage(Picture);
  Box.SetStartLeft(7);
  Box.SetStartTop(5);
  Form.ProcessPaint();
  for (int32_t Y = 0; Y < 20; ++Y)
    for (int32_t X = 0; X < 30; ++X)
      ASSERT_EQ(At(X, Y), Picture.Pixel(X + 7, Y + 5)) << X << "," << Y;
  // Nothing outside the control is touched.
  EXPECT_EQ(Form.Framebuffer().Pixel(Box.Left() + 30, Box.Top()), Form.Color());
}

// A picture with transparency shows its colours over a light checkerboard
// of squares 8 screen pixels wide at any zoom, laid from the view's corner;
// opaque pixels show as they are.
TEST_F(Painting, TransparentPixelsShowOverTheCheckerboard) {
  const int32_t W = 30, H = 20;
  // Alpha 0 on the left third, 128 in the middle, opaque on the right.
  auto AlphaAt = [&](int32_t X) -> uint8_t {
    return X < W / 3 ? 0 : X < 2 * W / 3 ? 128 : 255;
  };
  Bitmap Plane(W, H, PixelFormat::pf32bit);
  for (int32_t Y = 0; Y < H; ++Y)
    for (int32_t X = 0; X < W; ++X) {
      uint8_t* P = Plane.ScanLine(Y) + X * 4;
      P[0] = 77;
      P[1] = uint8_t(Y * 9);
      P[2] = uint8_t(X * 7);
      P[3] = AlphaAt(X);
    }
  TempDir Dir;
  TImageHolder Holder;
  LoadTransparent(Box, Holder, Plane, Dir);
  for (const int32_t Zoom : {100, 300}) {
    SCOPED_TRACE("zoom " + std::to_string(Zoom));
    Box.SetZoom(Zoom);
    Form.ProcessPaint();
    const int32_t Scale = Zoom / 100;
    ASSERT_EQ(Box.Width(), W * Scale);
    for (int32_t Y = 0; Y < H * Scale; ++Y)
      for (int32_t X = 0; X < W * Scale; ++X) {
        const uint8_t Check = ((X / 8 + Y / 8) % 2) ? 0xCC : 0xF0;
        const uint8_t A = AlphaAt(X / Scale);
        auto Over = [&](int C) {
          return uint8_t((C * A + Check * (255 - A) + 127) / 255);
        };
        ASSERT_EQ(At(X, Y),
                  RGB(Over(X / Scale * 7), Over(Y / Scale * 9), Over(77)))
            << X << ", " << Y;
      }
  }
  // What is cut is the picture as read, composed over white: the
  // checkerboard is the view's alone.
  EXPECT_EQ(Box.SourceBitmap().Pixel(0, 0), clWhite);
}

// Wherever the view is scrolled, at any zoom and stretched, the screen
// shows what a nearest-pixel stretch of the whole picture to the zoom would
// show there (transparent pixels over the checkerboard laid from that whole
// view's corner); a selected box shows the same pixels tinted.
TEST_F(Painting, ShowsTheWholeViewsPixelsWhereverItIsScrolled) {
  const int32_t W = 37, H = 23;
  Bitmap Plane(W, H, PixelFormat::pf32bit);
  for (int32_t Y = 0; Y < H; ++Y)
    for (int32_t X = 0; X < W; ++X) {
      uint8_t* P = Plane.ScanLine(Y) + X * 4;
      P[0] = uint8_t(X * 7);
      P[1] = uint8_t(Y * 11);
      P[2] = 90;
      P[3] = uint8_t((X + Y) % 3 * 120);
    }
  Bitmap Bits(W, H, PixelFormat::pf1bit);
  Bits.SetPalette({RGB(200, 0, 0), RGB(0, 0, 90)});
  for (int32_t Y = 0; Y < H; ++Y)
    for (int32_t X = 0; X < W; ++X)
      if ((X * Y) % 5 == 1) Bits.SetPixel(X, Y, RGB(200, 0, 0));
  enum TKind { Opaque, Transparent, Bilevel };
  struct Case {
    TKind Kind;
    int32_t Zoom, Left, Top;
    bool Stretch;
  };
  const Case Cases[] = {
      {Opaque, 300, 5, 3, false},      {Opaque, 130, 9, 4, false},
      {Opaque, 70, 2, 1, false},       {Opaque, 100, 6, 2, false},
      {Transparent, 300, 5, 3, false}, {Transparent, 100, 9, 4, false},
      {Transparent, 130, 9, 4, false}, {Bilevel, 250, 4, 7, false},
      {Bilevel, 100, 4, 7, false},     {Opaque, 300, 5, 3, true},
      {Transparent, 130, 9, 4, true},
  };
  TImageHolder Holder;
  for (const Case& C : Cases) {
    TempDir Dir;  // each load a file of its own name
    SCOPED_TRACE("kind " + std::to_string(C.Kind) + " at " +
                 std::to_string(C.Zoom) + (C.Stretch ? " stretched" : ""));
    Box.SetLockGrid(false);
    Box.SetStretch(false);
    Box.SetZoom(100);
    Bitmap Picture = C.Kind == Bilevel ? Bits : Gradient(W, H);
    if (C.Kind == Transparent)
      LoadTransparent(Box, Holder, Plane, Dir);
    else
      Box.AssignImage(Picture);
    Box.SetZoom(C.Zoom);
    // The whole view, as the workspace once kept it.
    const int32_t VW = Box.ToScreen(W), VH = Box.ToScreen(H);
    Bitmap View(VW, VH);
    if (C.Kind == Transparent)
      StretchOverChecks(Plane, 0, 0, W, H, View, 0, 0, VW, VH, {0, 0, VW, VH});
    else
      StretchCopy(Picture, 0, 0, W, H, View, 0, 0, VW, VH, {0, 0, VW, VH});
    Box.SetMaxWidth(20);
    Box.SetMaxHeight(12);
    Box.SetStretch(C.Stretch);
    Box.SetStartLeft(C.Left);
    Box.SetStartTop(C.Top);
    const int32_t SX = Box.ToScreen(Box.StartLeft());
    const int32_t SY = Box.ToScreen(Box.StartTop());
    ASSERT_GT(SX, 0);
    ASSERT_GT(SY, 0);
    Form.ProcessPaint();
    for (int32_t Y = 0; Y < Box.Height(); ++Y)
      for (int32_t X = 0; X < Box.Width(); ++X) {
        const int32_t VX = C.Stretch ? SX + X * VW / Box.Width() : SX + X;
        const int32_t VY = C.Stretch ? SY + Y * VH / Box.Height() : SY + Y;
        if (VX < VW && VY < VH) {
          ASSERT_EQ(At(X, Y), View.Pixel(VX, VY)) << X << ", " << Y;
        }
      }
    if (C.Stretch) continue;
    // The one box of a grid without lines, selected, tinted blue: away
    // from its outline every pixel keeps its red and green.
    Box.SetFilterColor(0);
    Box.SetLockGrid(true);
    ASSERT_EQ(Box.BoxCount(), 1);
    Box.Box(0).Selected = true;
    Form.ProcessPaint();
    for (int32_t Y = 0; Y < Box.Height(); ++Y)
      for (int32_t X = 0; X < Box.Width(); ++X) {
        const int32_t VX = SX + X, VY = SY + Y;
        if (VX < 2 || VY < 2 || VX >= VW - 2 || VY >= VH - 2) continue;
        const TColor Seen = At(X, Y), Under = View.Pixel(VX, VY);
        ASSERT_EQ(Seen, RGB(GetRValue(Under), GetGValue(Under), 250))
            << X << ", " << Y;
      }
  }
}

TEST_F(Painting, DrawingALineTwiceRestoresTheView) {
  Show(Gradient(120, 90));
  Box.AddLine(Horizontal(40, 0, 120));
  Box.AddLine(Vertical(30, 0, 90));
  Form.ProcessPaint();
  const Bitmap WithLines = Snapshot();
  Box.DrawLine(0);
  Box.DrawLine(0);
  EXPECT_EQ(Snapshot(), WithLines);
  Box.DrawAllLines();
  EXPECT_NE(Snapshot(), WithLines);
  Box.DrawAllLines();
  EXPECT_EQ(Snapshot(), WithLines);
}

TEST_F(Painting, FullLineInvertsItsRowExceptTheChevronTips) {
  const int32_t W = 60;
  Show(Plain(W, 20, clWhite));
  Box.AddLine(Horizontal(10, 0, W));
  Form.ProcessPaint();
  for (int32_t X = 0; X < W; ++X) {
    const TColor Expected = (X == 3 || X == W - 3) ? clWhite : clBlack;
    EXPECT_EQ(At(X, 10), Expected) << "x " << X;
  }
  // The start chevron: (0,7) (1,8) (2,9) then (3,10) back to (0,13).
  EXPECT_EQ(At(0, 7), clBlack);
  EXPECT_EQ(At(2, 9), clBlack);
  EXPECT_EQ(At(2, 11), clBlack);
  EXPECT_EQ(At(1, 12), clBlack);
  EXPECT_EQ(At(0, 13), clWhite);  // end point not drawn
  EXPECT_EQ(At(4, 9), clWhite);
}

TEST_F(Painting, SelectedBoxesAreTintedOnlyWhileLocked) {
  Show(Plain(40, 30, clWhite));
  Box.AddLine(Horizontal(15, 0, 40));
  Box.SetLockGrid(true);
  Box.Box(1).Selected = true;
  Form.ProcessPaint();
  EXPECT_EQ(At(20, 25), RGB(250, 255, 255));
  EXPECT_EQ(At(20, 5), clWhite);

  const struct {
    uint8_t Channel;
    TColor OnWhite, OnBlack;
  } Cases[] = {{0, RGB(255, 255, 250), RGB(0, 0, 250)},
               {1, RGB(255, 250, 255), RGB(0, 250, 0)},
               {2, RGB(250, 255, 255), RGB(250, 0, 0)},
               // A filter colour from a hand-edited settings file names no
               // channel: blue, never a byte past the pixel.
               {3, RGB(255, 255, 250), RGB(0, 0, 250)},
               {7, RGB(255, 255, 250), RGB(0, 0, 250)},
               {255, RGB(255, 255, 250), RGB(0, 0, 250)}};
  for (const auto& C : Cases) {
    Box.SetFilterColor(C.Channel);
    Form.ProcessPaint();
    EXPECT_EQ(At(20, 25), C.OnWhite) << int(C.Channel);
  }
  Load(Plain(40, 30, clBlack));  // relocks: boxes rebuilt, unselected
  Box.Box(1).Selected = true;
  for (const auto& C : Cases) {
    Box.SetFilterColor(C.Channel);
    Form.ProcessPaint();
    EXPECT_EQ(At(20, 25), C.OnBlack) << int(C.Channel);
  }

  Box.SetLockGrid(false);
  Form.ProcessPaint();
  EXPECT_EQ(At(20, 25), clBlack);
}

TEST_F(Painting, TintIsClippedToTheVisiblePart) {
  Box.SetMaxWidth(30);
  Box.SetMaxHeight(30);
  Bitmap Picture = Plain(100, 30, clWhite);
  Box.AssignImage(Picture);
  Box.AddLine(Vertical(20, 0, 30));
  Box.AddLine(Vertical(50, 0, 30));
  Box.SetLockGrid(true);
  Box.Box(1).Selected = true;  // columns 20 .. 49
  Box.SetStartLeft(35);        // the box shows in client columns 0 .. 14
  Form.ProcessPaint();
  EXPECT_EQ(At(14, 10), RGB(250, 255, 255));
  EXPECT_EQ(At(16, 10), clWhite);
  // Left of the workspace the form keeps its colour.
  EXPECT_EQ(Form.Framebuffer().Pixel(Box.Left() - 1, Box.Top() + 10),
            Form.Color());
}

TEST_F(Painting, BoxEdgesAreRoundedOneByOneAt130Percent) {
  Show(Plain(10, 10, clWhite));
  Box.SetZoom(130);
  Box.AddLine(Vertical(1, 0, 10));
  Box.AddLine(Vertical(2, 0, 10));
  Box.AddLine(Vertical(3, 0, 10));
  Box.SetLockGrid(true);
  Box.SetFilterColor(1);
  // Boxes from x 1 to 2 and from 2 to 3; the lines are removed again so
  // that only tints show.
  int32_t First = -1, Second = -1;
  for (int32_t I = 0; I < Box.BoxCount(); ++I) {
    if (Box.Box(I).Left == 1) First = I;
    if (Box.Box(I).Left == 2) Second = I;
  }
  ASSERT_GE(First, 0);
  ASSERT_GE(Second, 0);
  Form.ProcessPaint();
  Box.DrawAllLines();
  Box.DrawBoxTinted(First);
  const TColor Tint = RGB(255, 250, 255);
  EXPECT_EQ(At(0, 5), clWhite);
  EXPECT_EQ(At(1, 5), Tint);
  EXPECT_EQ(At(2, 5), Tint);
  EXPECT_EQ(At(3, 5), clWhite);
  Box.DrawBoxTinted(Second);
  EXPECT_EQ(At(3, 5), Tint);
  EXPECT_EQ(At(4, 5), clWhite);
}

// Lines from a grid file may lie anywhere in the int32 range; after
// snapping, an end that rests on a crossing line keeps its far coordinate.
// At 800 % such a line is clipped before it is drawn: the view shows
// exactly its visible pixels (worked out by hand on a white 40 x 30
// picture, so a drawn pixel is black), and a selected box lying wholly off
// the view adds nothing.
TEST_F(Painting, LinesAndBoxesAtTheEndsOfTheRangeAreClipped) {
  constexpr int32_t Min = std::numeric_limits<int32_t>::min();
  constexpr int32_t Max = std::numeric_limits<int32_t>::max();
  using Pixels = std::set<std::pair<int32_t, int32_t>>;
  struct Case {
    const char* Name;
    std::vector<TGridLine> Lines;
    Pixels Black;
  };
  // Row 40 (image row 5) from the far left to the right edge, its end mark
  // at x 320 with the tip at (317, 40); the column at the far left is off
  // the view.
  Pixels FarLeft{{319, 38}, {318, 39}, {318, 41}, {319, 42}};
  for (int32_t X = 0; X < 320; ++X)
    if (X != 317) FarLeft.insert({X, 40});
  // Column 160 (image column 20) from far above down to the bottom edge,
  // its end mark at y 240 with the tip at (160, 237); the row far above is
  // off the view.
  Pixels FarAbove{{158, 239}, {159, 238}, {161, 238}, {162, 239}};
  for (int32_t Y = 0; Y < 240; ++Y)
    if (Y != 237) FarAbove.insert({160, Y});
  const Case Cases[] = {
      {"FarLeft", {Horizontal(5, Min, Max), Vertical(Min, Min, Max)}, FarLeft},
      {"FarAbove",
       {Horizontal(Min, Min, Max), Vertical(20, Min, Max)},
       FarAbove},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Box.ClearGrid();
    Box.SetLockGrid(false);
    Show(Plain(40, 30, clWhite));
    Box.SetZoom(800);
    for (const TGridLine& L : C.Lines) ASSERT_TRUE(Box.AddLine(L));
    Box.SnapLines();
    Form.ProcessPaint();
    ASSERT_EQ(Box.Width(), 320);
    ASSERT_EQ(Box.Height(), 240);
    auto ExpectView = [&] {
      for (int32_t Y = 0; Y < 240; ++Y)
        for (int32_t X = 0; X < 320; ++X)
          ASSERT_EQ(At(X, Y), C.Black.count({X, Y}) ? clBlack : clWhite)
              << X << "," << Y;
    };
    ExpectView();
    // The third box lies wholly outside the picture (left of it, or above).
    Box.SetLockGrid(true);
    ASSERT_EQ(Box.BoxCount(), 3);
    Box.Box(2).Selected = true;
    Form.ProcessPaint();
    ExpectView();
  }
}

}  // namespace
}  // namespace kerfa::test
