#include "WorkspaceFixture.h"
#include "codecs/Bmp.h"
#include "codecs/ImageHolder.h"
#include "codecs/Jpeg.h"

namespace kerfa::test {
namespace {

struct Viewport : WorkspaceFixture {
  TRecordingBar HBar{&Form};
  TRecordingBar VBar{&Form};

  void Setup(int32_t MaxW, int32_t MaxH) {
    Box.SetMaxWidth(MaxW);
    Box.SetMaxHeight(MaxH);
    Box.SetHorizontalBar(&HBar);
    Box.SetVerticalBar(&VBar);
  }
};

TEST_F(Viewport, ZoomIsClampedAndResetsTheScrollOrigin) {
  Setup(553, 296);
  Bitmap Picture = Gradient(1000, 600);
  Box.AssignImage(Picture);
  const struct {
    int32_t Set, Stored;
  } Cases[] = {{5, 10}, {1000, 800}, {100, 100}, {150, 150}};
  for (const auto& C : Cases) {
    Box.SetStartLeft(40);
    HBar.SetPosition(40);
    Box.SetZoom(C.Set);
    EXPECT_EQ(Box.Zoom(), C.Stored) << C.Set;
    EXPECT_EQ(Box.StartLeft(), 0) << C.Set;
    EXPECT_EQ(HBar.Position(), 0) << C.Set;
  }
  // Setting the current value does nothing: the scroll position stays.
  Box.SetStartLeft(40);
  Box.SetZoom(150);
  EXPECT_EQ(Box.StartLeft(), 40);
  // 5 while at 10 differs before clamping: rescales and scrolls home.
  Box.SetZoom(10);
  Box.SetStartLeft(3);
  Box.SetZoom(5);
  EXPECT_EQ(Box.Zoom(), 10);
  EXPECT_EQ(Box.StartLeft(), 0);
}

TEST_F(Viewport, SizesToTheImageWithinTheMaximum) {
  Setup(553, 296);
  std::vector<std::pair<int32_t, int32_t>> Resizes;
  Box.OnResize = [&](TKerfaBox*, int32_t W, int32_t H) {
    Resizes.emplace_back(W, H);
  };
  Bitmap Picture = Gradient(1000, 600);
  Box.AssignImage(Picture);
  EXPECT_EQ(Box.Width(), 553);
  EXPECT_EQ(Box.Height(), 296);
  EXPECT_EQ(HBar.Range(), 447);
  EXPECT_EQ(VBar.Range(), 304);
  ASSERT_FALSE(Resizes.empty());
  EXPECT_EQ(Resizes.back(), std::make_pair(553, 296));

  Box.SetZoom(50);
  EXPECT_EQ(Box.Width(), 500);
  EXPECT_EQ(Box.Height(), 296);
  EXPECT_EQ(HBar.Range(), 0);
  EXPECT_EQ(VBar.Range(), 8);  // 600 - ToImage(296)

  Box.SetZoom(100);
  Box.SetStartLeft(10000);
  EXPECT_EQ(Box.StartLeft(), 447);
  EXPECT_EQ(HBar.Position(), 447);
}

TEST_F(Viewport, ToScreenRoundsHalvesToEven) {
  Box.SetZoom(50);
  EXPECT_EQ(Box.ToScreen(3), 2);  // 1.5
  EXPECT_EQ(Box.ToScreen(5), 2);  // 2.5
  EXPECT_EQ(Box.ToScreen(7), 4);  // 3.5
  Box.SetZoom(130);
  EXPECT_EQ(Box.ToScreen(1), 1);
  EXPECT_EQ(Box.ToScreen(2), 3);
  EXPECT_EQ(Box.ToImage(3), 2);
}

TEST_F(Viewport, ZoomedViewIsNearestPixel) {
  Setup(2000, 2000);
  Bitmap Picture = Gradient(10, 6);
  Box.AssignImage(Picture);
  Box.SetZoom(300);
  // A part reaching past the view's right and bottom edges: white there.
  const Bitmap View = Box.ViewPart(TRect{4, 5, 32, 19});
  for (int32_t Y = 5; Y < 19; ++Y)
    for (int32_t X = 4; X < 32; ++X)
      ASSERT_EQ(View.Pixel(X - 4, Y - 5), X < 30 && Y < 18
                                              ? Picture.Pixel(X / 3, Y / 3)
                                              : clWhite)
          << X << "," << Y;
}

// The view is never made whole, so no zoom of a large picture is too large
// to show: at 800 % a 9000-pixel-wide picture is 72000 pixels wide, beyond
// what one bitmap may hold.
TEST_F(Viewport, ZoomsBeyondWhatOneBitmapHoldsShowThePicture) {
  Setup(300, 40);
  Bitmap Picture = Gradient(9000, 3);
  Box.AssignImage(Picture);
  Box.SetZoom(800);
  Box.SetStartLeft(8950);
  ASSERT_GT(Box.StartLeft(), 8900);
  Form.ProcessPaint();
  const int32_t SX = Box.ToScreen(Box.StartLeft());
  for (int32_t Y = 0; Y < 24; ++Y)
    for (int32_t X = 0; X < 300; ++X)
      ASSERT_EQ(Form.Framebuffer().Pixel(Box.Left() + X, Box.Top() + Y),
                Picture.Pixel((SX + X) / 8, Y / 8))
          << X << "," << Y;
}

TEST_F(Viewport, BilevelPictureStaysOneBitAndShowsInItsColours) {
  // A 1-bit BMP of two arbitrary colours: the workspace keeps its bits, and
  // the view shows them in the file's two colours at every zoom.
  Setup(2000, 2000);
  Bitmap Bits(21, 9, PixelFormat::pf1bit);
  Bits.SetPalette({RGB(200, 0, 0), RGB(0, 0, 90)});
  for (int32_t Y = 0; Y < 9; ++Y)
    for (int32_t X = 0; X < 21; ++X)
      if ((X + 2 * Y) % 3 == 0) Bits.SetPixel(X, Y, RGB(200, 0, 0));
  TempDir Dir;
  const std::string File = Dir.File("bits.bmp");
  WriteFileBytes(File, EncodeBmp(Bits));
  TImageHolder Holder;
  Box.ImageHolder = &Holder;
  Box.LoadImage(File);
  ASSERT_EQ(Box.SourceBitmap().Format(), PixelFormat::pf1bit);
  for (int32_t Zoom : {100, 300, 70}) {
    SCOPED_TRACE(Zoom);
    Box.SetZoom(Zoom);
    const Bitmap View =
        Box.ViewPart(TRect{0, 0, Box.ToScreen(21), Box.ToScreen(9)});
    for (int32_t Y = 0; Y < View.Height(); ++Y)
      for (int32_t X = 0; X < View.Width(); ++X) {
        const int32_t Sx = X * 21 / View.Width(), Sy = Y * 9 / View.Height();
        ASSERT_EQ(View.Pixel(X, Y),
                  (Sx + 2 * Sy) % 3 == 0 ? RGB(200, 0, 0) : RGB(0, 0, 90))
            << X << "," << Y;
      }
  }
}

TEST_F(Viewport, ANewImageSnapsTheLinesAndRebuildsALockedGrid) {
  Load(Plain(300, 200, clWhite));
  Box.AddLine(Horizontal(50, 0, 300));
  Box.SetLockGrid(true);
  Load(Plain(250, 150, clWhite));
  EXPECT_EQ(Box.Line(0).End, 250);
  ASSERT_EQ(Box.BoxCount(), 2);
  EXPECT_EQ(Box.Box(1).Right, 250);
  EXPECT_EQ(Box.Box(1).Bottom, 150);
}

TEST_F(Viewport, MissingFileKeepsThePictureAndClearsTheName) {
  Setup(553, 296);
  TempDir Dir;
  Bitmap Picture = Gradient(40, 30);
  const std::string Good = Dir.File("good.bmp");
  {
    // A 24-bit BMP written by hand: 54-byte header, bottom-up rows.
    ByteWriter W;
    const int32_t Row = 40 * 3;
    W.U8('B');
    W.U8('M');
    W.U32LE(54 + Row * 30);
    W.U32LE(0);
    W.U32LE(54);
    W.U32LE(40);
    W.U32LE(40);
    W.U32LE(30);
    W.U16LE(1);
    W.U16LE(24);
    W.Fill(0, 24);
    for (int32_t Y = 29; Y >= 0; --Y)
      W.Bytes(std::span<const uint8_t>(Picture.ScanLine(Y), Row));
    WriteFileBytes(Good, W.Data());
  }
  Box.LoadImage(Good);
  EXPECT_EQ(Box.SourceFileName(), Good);
  EXPECT_EQ(Box.SourceBitmap(), Picture);
  EXPECT_FALSE(Box.IsEmpty());

  Box.LoadImage(Dir.File("missing.bmp"));
  ASSERT_EQ(Host.Messages.size(), 1u);
  EXPECT_EQ(Host.Messages[0],
            "File does not exist!\n" + Dir.File("missing.bmp"));
  EXPECT_EQ(Box.SourceFileName(), "");
  EXPECT_EQ(Box.SourceBitmap(), Picture);

  // A damaged file: the reader's error escapes, the old picture stays, the
  // name is kept so that the same name does nothing the second time.
  const std::string Bad = Dir.File("bad.bmp");
  WriteFileBytes(Bad, std::vector<uint8_t>{'B', 'M', 1, 2, 3});
  EXPECT_THROW(Box.LoadImage(Bad), EInvalidGraphic);
  EXPECT_EQ(Box.SourceFileName(), Bad);
  EXPECT_NO_THROW(Box.LoadImage(Bad));
  EXPECT_EQ(Box.SourceBitmap(), Picture);
}

// Reading a picture turns the window busy; one of more than 50 million
// pixels also shows in the caption how far the reading has come.
TEST_F(Viewport, ReadingShowsTheWindowBusyAndALargePicturesProgress) {
  Setup(553, 296);
  TempDir Dir;
  TImageHolder Holder;
  Box.ImageHolder = &Holder;
  const std::string Small = Dir.File("small.jpg");
  WriteFileBytes(Small, EncodeJpeg(Gradient(64, 48), 72, 72, 90));
  Box.LoadImage(Small);
  EXPECT_EQ(Host.Reading, (std::vector<std::string>{"busy", "", "idle"}));

  Host.Reading.clear();
  const std::string Large = Dir.File("large.jpg");
  WriteFileBytes(Large, EncodeJpeg(Bitmap(8000, 6400), 72, 72, 50));
  Box.LoadImage(Large);
  EXPECT_EQ(Box.SourceBitmap().Width(), 8000);
  ASSERT_GE(Host.Reading.size(), 5u);
  EXPECT_EQ(Host.Reading.front(), "busy");
  EXPECT_EQ(Host.Reading[1], "reading 0 %");
  EXPECT_EQ(Host.Reading[Host.Reading.size() - 3], "reading 100 %");
  EXPECT_EQ(Host.Reading[Host.Reading.size() - 2], "");
  EXPECT_EQ(Host.Reading.back(), "idle");
  // Each per cent once, in order.
  EXPECT_EQ(Host.Reading.size(), 101u + 3u);
}

TEST_F(Viewport, AFileThatEndsEarlyIsShownAndTheUserToldOnce) {
  Setup(553, 296);
  TempDir Dir;
  TImageHolder Holder;
  Box.ImageHolder = &Holder;
  const std::vector<uint8_t> Full = EncodeJpeg(Gradient(64, 48), 72, 72, 90);
  // Cut half way through the coded data after the start of the scan.
  const uint8_t Sos[] = {0xFF, 0xDA};
  const size_t ScanAt = size_t(
      std::search(Full.begin(), Full.end(), Sos, Sos + 2) - Full.begin());
  const std::string Cut = Dir.File("cut.jpg");
  WriteFileBytes(Cut, std::span(Full).first((ScanAt + Full.size()) / 2));
  Box.LoadImage(Cut);
  EXPECT_EQ(Box.SourceFileName(), Cut);
  EXPECT_EQ(Box.SourceBitmap().Height(), 48);
  ASSERT_EQ(Host.Messages.size(), 1u);
  EXPECT_EQ(Host.Messages[0].rfind(Cut + " ends early: rows ", 0), 0u)
      << Host.Messages[0];
  EXPECT_NE(Host.Messages[0].find(" to 47 of 48 are missing"),
            std::string::npos);
  // A whole file says nothing.
  const std::string Whole = Dir.File("whole.jpg");
  WriteFileBytes(Whole, Full);
  Box.LoadImage(Whole);
  EXPECT_EQ(Host.Messages.size(), 1u);
}

}  // namespace
}  // namespace kerfa::test
