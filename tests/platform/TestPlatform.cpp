/*
 * Tests for canvas drawing, mouse routing, timers and form sizes. Canvas tests draw into plain
 * bitmaps and check single pixels. The routing tests go through a fixture whose probes log each
 * message they receive, in their own coordinates. Tests that need a host create a TTestServices or
 * a TQtServices. That host is installed only while the object lives, and its destructor puts the
 * previous host back.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "../codecs/MetafileRecords.h"
#include "codecs/Metafile.h"
#include "platform/Canvas.h"
#include "platform/Control.h"
#include "platform/Form.h"
#include "platform/TestServices.h"
#include "platform/qt/QtServices.h"
#include "support/TestData.h"

namespace kerfa {
namespace {

// LineTo leaves out its end point: pixels 1 to 4 turn black, 5 stays white, and the pen then sits
// at (5,1).
TEST(Canvas, LineToLeavesTheEndPointAndMovesThere) {
  Bitmap B(10, 10);
  TCanvas C(&B);
  C.Pen.Color = clBlack;
  C.MoveTo(1, 1);
  C.LineTo(5, 1);
  for (int X = 0; X < 10; ++X)
    EXPECT_EQ(B.Pixel(X, 1), X >= 1 && X < 5 ? clBlack : clWhite) << X;
  EXPECT_EQ(C.PenPos(), (TPoint{5, 1}));
  // A diagonal: (5,1) (6,2) (7,3), not (8,4).
  C.LineTo(8, 4);
  // The first line left (5,1) white; the diagonal's start point inks it now.
  EXPECT_EQ(B.Pixel(5, 1), clBlack);
  EXPECT_EQ(B.Pixel(7, 3), clBlack);
  EXPECT_EQ(B.Pixel(8, 4), clWhite);
}

// pmNot inverts each channel, so (1,2), first RGB(30,60,5), becomes RGB(225,195,250). The clip's
// right edge 4 keeps x=5 untouched.
TEST(Canvas, InvertingPenTwiceRestoresAndClipHolds) {
  Bitmap B(8, 8);
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < 8; ++X) B.SetPixel(X, Y, RGB(X * 30, Y * 30, 5));
  const Bitmap Before = B;
  TCanvas C(&B);
  C.SetClip(TRect{0, 0, 4, 8});
  C.Pen.Mode = TPenMode::pmNot;
  C.MoveTo(0, 2);
  C.LineTo(8, 2);
  EXPECT_EQ(B.Pixel(1, 2), RGB(255 - 30, 255 - 60, 250));
  EXPECT_EQ(B.Pixel(5, 2), Before.Pixel(5, 2));  // clipped
  C.MoveTo(0, 2);
  C.LineTo(8, 2);
  // The second pass inverts the same pixels back, and comparing the whole bitmap proves that no
  // clipped pixel changed.
  EXPECT_EQ(B, Before);
}

TEST(Canvas, LongLinesDrawOnlyTheirVisiblePartKeepingTheDashes) {
  // Lines of grid files may reach far past any picture; a dashed line
  // keeps the dash phase it has from its start point, whichever way it
  // runs.
  struct Case {
    int32_t From, To;
    TPenStyle Style;
  };
  const Case Cases[] = {
      {-1000, 1000, TPenStyle::psDash},
      {1000, -1000, TPenStyle::psDash},
      {-2000000000, 2000000000, TPenStyle::psSolid},
      {2000000000, -2000000000, TPenStyle::psDash},
  };
  for (const Case& K : Cases) {
    for (const bool Vertical : {false, true}) {
      SCOPED_TRACE(std::to_string(K.From) + (Vertical ? " down" : " across"));
      Bitmap B(50, 50);
      TCanvas C(&B);
      // With the origin at (3,3), logical V lands on pixel V+3, so V from -3 to 46 covers the
      // whole 50-pixel row or column.
      C.SetOrigin(3, 3);
      C.Pen.Color = clBlack;
      C.Pen.Style = K.Style;
      auto At = [&](int32_t V) {
        return Vertical ? TPoint{4, V} : TPoint{V, 4};
      };
      C.MoveTo(At(K.From).X, At(K.From).Y);
      C.LineTo(At(K.To).X, At(K.To).Y);
      for (int32_t V = -3; V < 47; ++V) {
        const int64_t Step = std::abs(int64_t(V) - K.From);
        // The dash is 18 pixels on and 6 off, counted from From. For From=-1000 and V=0, Step is
        // 1000 and 1000 % 24 = 16, so the pixel is inked; at V=2 it is 18, a gap.
        const bool Dashed = K.Style == TPenStyle::psDash && Step % 24 >= 18;
        const TPoint P = At(V);
        ASSERT_EQ(B.Pixel(P.X + 3, P.Y + 3), Dashed ? clWhite : clBlack) << V;
      }
    }
  }
}

TEST(Canvas, TextGoesThroughTheInstalledRenderer) {
  Bitmap B(40, 20);
  TCanvas C(&B);
  C.Font.Height = -14;
  test::UseGuiApplication();
  {
    TTestServices Host(true);  // with Qt's renderer
    C.TextOut(2, 2, "W");
    int Inked = 0;
    for (int Y = 0; Y < 20; ++Y)
      for (int X = 0; X < 40; ++X) Inked += B.Pixel(X, Y) != clWhite;
    EXPECT_GT(Inked, 20);
    // TextOut moves the pen past the text it drew.
    EXPECT_GT(C.PenPos().X, 2);
  }
  // No renderer: text draws nothing.
  ASSERT_EQ(TextRenderer(), nullptr);
  Bitmap Blank(40, 20);
  TCanvas D(&Blank);
  D.TextOut(2, 2, "W");
  EXPECT_EQ(Blank, Bitmap(40, 20));
}

// The window's Qt host draws metafiles for as long as it is installed.
TEST(QtServices, DrawMetafilesWhileInstalled) {
  test::UseGuiApplication();
  {
    TQtServices Host;
    const Bitmap Picture = DecodeMetafile(test::MakeWmf());
    EXPECT_EQ(Picture.Pixel(25, 20), RGB(255, 0, 0));
  }
  // Once the host is destroyed, the previous host is back, and it has no SVG renderer.
  EXPECT_EQ(SvgRenderer(), nullptr);
}

TEST(Canvas, StretchBltTakesTheNearestLowerSourcePixel) {
  Bitmap Src(3, 1);
  Src.SetPixel(0, 0, RGB(1, 0, 0));
  Src.SetPixel(1, 0, RGB(2, 0, 0));
  Src.SetPixel(2, 0, RGB(3, 0, 0));
  Bitmap Dst(7, 1);
  TCanvas C(&Dst);
  C.StretchBlt(0, 0, 7, 1, Src, 0, 0, 3, 1);
  // d * 3 / 7: 0 0 0 1 1 2 2
  const int Expected[7] = {1, 1, 1, 2, 2, 3, 3};
  for (int X = 0; X < 7; ++X)
    EXPECT_EQ(GetRValue(Dst.Pixel(X, 0)), Expected[X]);
}

// Records every message it receives, tagged with its name.
class TProbe : public TGraphicControl {
 public:
  TProbe(TForm* Form, std::string Tag, std::vector<std::string>& Log)
      : TGraphicControl(Form), FTag(std::move(Tag)), FLog(Log) {}
  // Logs tag, message number and coordinates. When Throw is set, a left press throws, so the
  // form's error handling can be tested.
  void WndProc(const TMessage& M) override {
    FLog.push_back(FTag + ":" + std::to_string(M.Msg) + "@" +
                   std::to_string(M.X) + "," + std::to_string(M.Y));
    if (Throw && M.Msg == WM_LBUTTONDOWN) throw std::runtime_error("boom");
  }
  bool Throw = false;

 private:
  std::string FTag;
  // A reference: the log must outlive the probe, which the fixture ensures by declaring Log before
  // A and B.
  std::vector<std::string>& FLog;
};

// Member order matters: the host is installed before the form exists, and the log is built before
// the probes that write to it.
struct Routing : ::testing::Test {
  TTestServices Host{true};
  TForm Form;
  std::vector<std::string> Log;
  TProbe A{&Form, "A", Log};
  TProbe B{&Form, "B", Log};
  Routing() {
    Form.SetClientSize(200, 100);
    A.SetBounds(0, 0, 100, 100);
    B.SetBounds(80, 0, 100, 100);  // overlaps A, declared later: on top
  }
  static std::string M(const char* Tag, uint32_t Msg, int X, int Y) {
    return std::string(Tag) + ":" + std::to_string(Msg) + "@" +
           std::to_string(X) + "," + std::to_string(Y);
  }
};

// Coordinates reach each control in its own frame. B starts at x=80, so form x 90 arrives as 10
// and 150 as 70. The release at 190 lies outside B (80 to 180) and gives B only a leave, at 110. A
// press does not capture: the pointer moving into B with the button held passes the release to B.
TEST_F(Routing, PressAndReleaseGoToTheControlUnderThePointer) {
  Form.MouseMove(10, 10, 0);
  Form.MouseDown(TMouseButton::mbLeft, 10, 10, MK_LBUTTON);
  Form.MouseMove(90, 10, MK_LBUTTON);  // into the overlap: B is on top
  Form.MouseUp(TMouseButton::mbLeft, 150, 10, 0);
  Form.MouseUp(TMouseButton::mbLeft, 190, 10, 0);  // outside both: nobody
  const std::vector<std::string> Expected = {
      M("A", CM_MOUSEENTER, 10, 10),  M("A", WM_MOUSEMOVE, 10, 10),
      M("A", WM_LBUTTONDOWN, 10, 10), M("A", CM_MOUSELEAVE, 90, 10),
      M("B", CM_MOUSEENTER, 10, 10),  M("B", WM_MOUSEMOVE, 10, 10),
      M("B", WM_LBUTTONUP, 70, 10),   M("B", CM_MOUSELEAVE, 110, 10)};
  EXPECT_EQ(Log, Expected);
}

TEST_F(Routing, SecondPressOfADoubleClickArrivesAsDoubleClick) {
  // The last argument marks the press as the second one of a double click.
  Form.MouseDown(TMouseButton::mbLeft, 10, 10, MK_LBUTTON, true);
  ASSERT_FALSE(Log.empty());
  EXPECT_EQ(Log.back(), M("A", WM_LBUTTONDBLCLK, 10, 10));
}

TEST_F(Routing, HiddenOrDisabledControlsAreSkipped) {
  B.SetVisible(false);
  Form.MouseDown(TMouseButton::mbLeft, 90, 10, MK_LBUTTON);
  EXPECT_EQ(Log.back(), M("A", WM_LBUTTONDOWN, 90, 10));
  // A disabled A gets no press; the pointer leaving it is the only message it receives.
  A.SetEnabled(false);
  Log.clear();
  Form.MouseDown(TMouseButton::mbLeft, 10, 10, MK_LBUTTON);
  EXPECT_EQ(Log, (std::vector<std::string>{M("A", CM_MOUSELEAVE, 10, 10)}));
}

TEST_F(Routing, AnExceptionInAHandlerIsShownAndSurvived) {
  A.Throw = true;
  Form.MouseDown(TMouseButton::mbLeft, 10, 10, MK_LBUTTON);
  // The handler's exception reaches the host's ShowException once, and the next release is still
  // routed to A.
  ASSERT_EQ(Host.Errors.size(), 1u);
  EXPECT_EQ(Host.Errors[0], "boom");
  Form.MouseUp(TMouseButton::mbLeft, 10, 10, 0);
  EXPECT_EQ(Log.back(), M("A", WM_LBUTTONUP, 10, 10));
}

// A control without a form draws into a buffer of its own (kerfa-cut's
// workspace is one). After a resize its canvas must draw into the resized
// buffer, not into the one it had before.
TEST(FormlessControl, DrawsIntoItsOwnBufferAfterAResize) {
  // No form, so the control's canvas draws into its own buffer.
  TGraphicControl Control(nullptr);
  Control.SetBounds(0, 0, 10, 10);
  Control.Canvas().SetPixel(1, 1, RGB(255, 0, 0));
  Control.SetBounds(0, 0, 40, 30);
  TCanvas& Canvas = Control.Canvas();
  EXPECT_EQ(Canvas.Pixel(1, 1), clWhite);
  Canvas.SetPixel(35, 25, clBlack);
  EXPECT_EQ(Canvas.Pixel(35, 25), clBlack);
}

// With an interval of 20, ticks fall at 20, 40 and 60. The third tick disables the timer, so the
// rest of the 200 ms adds none.
TEST(Timers, RunOnTheManualClock) {
  TTestServices Host(true);
  TTimer Timer;
  int Ticks = 0;
  Timer.OnTimer = [&] {
    if (++Ticks == 3) Timer.SetEnabled(false);
  };
  Timer.SetInterval(20);
  Timer.SetEnabled(true);
  Host.Advance(19);
  EXPECT_EQ(Ticks, 0);
  Host.Advance(1);
  EXPECT_EQ(Ticks, 1);
  Host.Advance(200);
  EXPECT_EQ(Ticks, 3);
  EXPECT_FALSE(Host.TimerRunning(&Timer));
}

TEST(FormSize, OuterSizeIncludesTheFrame) {
  TTestServices Host(true);
  TForm Form;
  Form.SetBounds(224, 190, 696, 456);
  // The outer 696x456 minus the frame leaves a client area of 688x429; the framebuffer follows the
  // client width.
  EXPECT_EQ(Form.ClientWidth(), 688);
  EXPECT_EQ(Form.ClientHeight(), 429);
  EXPECT_EQ(Form.Framebuffer().Width(), 688);
  Form.ProcessPaint();
  // After painting, the form's background is gray RGB(192,192,192).
  EXPECT_EQ(Form.Framebuffer().Pixel(5, 5), RGB(192, 192, 192));
}

}  // namespace
}  // namespace kerfa
