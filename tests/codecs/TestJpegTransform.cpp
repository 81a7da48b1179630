// Boxes copied out of a JPEG's coded blocks: the files coded side by side
// on several threads are the files coded one after another, handed over in
// order, and a failure while writing one stops the cut there; for a
// baseline file (its codes copied) and a progressive one (its coefficients
// read and coded again).
#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "codecs/Jpeg.h"
#include "codecs/JpegTransform.h"
#include "codecs/LibraryJpeg.h"
#include "common/Bitmap.h"

namespace kerfa {
namespace {

// A 96 x 64 picture with detail everywhere, so that every box's file is
// its own.
Bitmap Picture() {
  Bitmap Picture(96, 64, PixelFormat::pf24bit);
  for (int32_t Y = 0; Y < Picture.Height(); ++Y)
    for (int32_t X = 0; X < Picture.Width(); ++X)
      Picture.SetPixel(X, Y, RGB(uint8_t(X * 37 + Y * 11), uint8_t(Y * 53),
                                 uint8_t((X ^ Y) * 29)));
  return Picture;
}

std::vector<std::vector<uint8_t>> Sources() {
  TLibraryJpeg Progressive{96, 64, 3, 2, 2};
  Progressive.Progressive = true;
  return {EncodeJpeg(Picture(), 96, 96, 90), EncodeWithLibrary(Progressive)};
}

// Twelve 16 x 16 boxes on the grid of the library's 4:2:0 coding units,
// the last ones running to the picture's edges.
std::vector<TRect> Boxes() {
  std::vector<TRect> Result;
  for (int32_t Y = 0; Y < 64; Y += 32)
    for (int32_t X = 0; X < 96; X += 16)
      Result.push_back({X, Y, X + 16, Y == 32 ? 64 : Y + 16});
  return Result;
}

TEST(JpegTransform, FilesCodedSideBySideEqualThoseCodedInTurn) {
  const std::vector<TRect> Cut = Boxes();
  for (const std::vector<uint8_t>& Data : Sources())
    for (int Threads : {1, 2, 3}) {
      SCOPED_TRACE(Threads);
      std::vector<std::vector<uint8_t>> InTurn, SideBySide;
      std::vector<size_t> Order;
      CropJpegLosslessly(Data, Cut, [&](size_t, std::span<const uint8_t> F) {
        InTurn.emplace_back(F.begin(), F.end());
      });
      CropJpegLosslessly(
          Data, Cut,
          [&](size_t I, std::span<const uint8_t> F) {
            Order.push_back(I);
            SideBySide.emplace_back(F.begin(), F.end());
          },
          Threads);
      ASSERT_EQ(Order.size(), Cut.size());
      for (size_t I = 0; I < Order.size(); ++I) EXPECT_EQ(Order[I], I);
      EXPECT_EQ(SideBySide, InTurn);
      EXPECT_NE(InTurn[0], InTurn[1]);
      // Made takes each file on the thread that made it; Write then
      // finishes each in order, handed no bytes.
      std::mutex Lock;
      std::vector<std::vector<uint8_t>> Taken(Cut.size());
      std::vector<size_t> Finished;
      CropJpegLosslessly(
          Data, Cut,
          [&](size_t I, std::span<const uint8_t> F) {
            EXPECT_TRUE(F.empty());
            const std::lock_guard<std::mutex> Hold(Lock);
            EXPECT_FALSE(Taken[I].empty());
            Finished.push_back(I);
          },
          Threads,
          [&](size_t I, std::span<const uint8_t> F) {
            const std::lock_guard<std::mutex> Hold(Lock);
            EXPECT_TRUE(Taken[I].empty());
            Taken[I].assign(F.begin(), F.end());
          });
      EXPECT_EQ(Finished, Order);
      EXPECT_EQ(Taken, InTurn);
    }
}

TEST(JpegTransform, AFailedWriteStopsTheCutThere) {
  const std::vector<TRect> Cut = Boxes();
  for (const std::vector<uint8_t>& Data : Sources()) {
    std::vector<size_t> Written;
    EXPECT_THROW(CropJpegLosslessly(
                     Data, Cut,
                     [&](size_t I, std::span<const uint8_t>) {
                       Written.push_back(I);
                       if (I == 4) throw std::runtime_error("disk full");
                     },
                     2),
                 std::runtime_error);
    EXPECT_EQ(Written, (std::vector<size_t>{0, 1, 2, 3, 4}));
  }
}

}  // namespace
}  // namespace kerfa
