// Boxes cut out of a baseline JPEG by copying its codes: every block of
// every box's file is the source's block (the library's own reading of both
// files compared coefficient by coefficient), over subsamplings, sizes that
// leave partial coding units, optimised tables that lack the DC sizes a
// box's first blocks need, and grey pictures; files it does not serve are
// left alone with nothing written.
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "codecs/JpegCodeCopy.h"
#include "codecs/LibraryJpeg.h"

namespace kerfa {
namespace {

using TOptions = TLibraryJpeg;

// Every component's blocks as the library reads them, row by row.
struct TBlocks {
  std::vector<int> Across, Down;
  std::vector<std::vector<JCOEF>> Coefficients;
};

TBlocks Read(const std::vector<uint8_t>& File) {
  jpeg_decompress_struct Info{};
  jpeg_error_mgr Err{};
  Info.err = jpeg_std_error(&Err);
  jpeg_create_decompress(&Info);
  jpeg_mem_src(&Info, File.data(), static_cast<unsigned long>(File.size()));
  jpeg_read_header(&Info, TRUE);
  jvirt_barray_ptr* Arrays = jpeg_read_coefficients(&Info);
  TBlocks B;
  for (int C = 0; C < Info.num_components; ++C) {
    const jpeg_component_info& Comp = Info.comp_info[C];
    B.Across.push_back(int(Comp.width_in_blocks));
    B.Down.push_back(int(Comp.height_in_blocks));
    std::vector<JCOEF> All;
    for (JDIMENSION Y = 0; Y < Comp.height_in_blocks; ++Y) {
      JBLOCKARRAY Row = Info.mem->access_virt_barray(
          reinterpret_cast<j_common_ptr>(&Info), Arrays[C], Y, 1, FALSE);
      for (JDIMENSION X = 0; X < Comp.width_in_blocks; ++X)
        All.insert(All.end(), Row[0][X], Row[0][X] + DCTSIZE2);
    }
    B.Coefficients.push_back(std::move(All));
  }
  jpeg_finish_decompress(&Info);
  jpeg_destroy_decompress(&Info);
  return B;
}

// The source's blocks under Box equal the box file's, for every block the
// box's file has (its last units may reach past the box, as the source's
// do past the picture).
void ExpectSameBlocks(const TBlocks& Source, const TBlocks& Tile,
                      const TRect& Box, const TOptions& O) {
  ASSERT_EQ(Tile.Coefficients.size(), Source.Coefficients.size());
  const int MaxH = O.Components == 1 ? 1 : O.H0;
  const int MaxV = O.Components == 1 ? 1 : O.V0;
  for (size_t C = 0; C < Source.Coefficients.size(); ++C) {
    const int H = O.Components == 1 ? 1 : (C == 0 ? O.H0 : 1);
    const int V = O.Components == 1 ? 1 : (C == 0 ? O.V0 : 1);
    const int Left = Box.Left / (8 * MaxH) * H;
    const int Top = Box.Top / (8 * MaxV) * V;
    int Differ = 0;
    for (int Y = 0; Y < Tile.Down[C]; ++Y)
      for (int X = 0; X < Tile.Across[C]; ++X) {
        if (Top + Y >= Source.Down[C] || Left + X >= Source.Across[C]) continue;
        const JCOEF* A =
            &Tile.Coefficients[C][size_t(Y * Tile.Across[C] + X) * DCTSIZE2];
        const JCOEF* S = &Source.Coefficients[C][size_t(
            (Top + Y) * Source.Across[C] + Left + X) * DCTSIZE2];
        if (std::memcmp(A, S, DCTSIZE2 * sizeof(JCOEF))) ++Differ;
      }
    EXPECT_EQ(Differ, 0) << "component " << C;
  }
}

TEST(JpegCodeCopy, EveryBlockOfEveryBoxIsTheSourcesOwn) {
  const TOptions Cases[] = {
      {96, 64, 3, 2, 2},                    // 4:2:0, whole units
      {83, 61, 3, 2, 2},                    // partial units at the edges
      {83, 61, 3, 1, 1},                    // 4:4:4
      {90, 50, 3, 2, 1},                    // 4:2:2
      {70, 90, 3, 1, 2},                    // 4:4:0
      {83, 61, 3, 2, 2, true},              // optimised tables
      {200, 120, 3, 1, 1, true},            // optimised, many boxes
      {77, 45, 1, 1, 1},                    // grey
      {77, 45, 1, 1, 1, true},              // grey, optimised
      {640, 400, 3, 2, 2, true},            // long enough for two walks
      {600, 360, 3, 1, 1},
  };
  for (const TOptions& O : Cases) {
    SCOPED_TRACE(std::to_string(O.Width) + "x" + std::to_string(O.Height) +
                 " components " + std::to_string(O.Components) + " sampling " +
                 std::to_string(O.H0) + "x" + std::to_string(O.V0) +
                 (O.Optimize ? " optimised" : ""));
    const std::vector<uint8_t> Source = EncodeWithLibrary(O);
    const TBlocks SourceBlocks = Read(Source);
    const int UnitW = O.Components == 1 ? 8 : 8 * O.H0;
    const int UnitH = O.Components == 1 ? 8 : 8 * O.V0;
    // A grid of boxes two units a side, the last ones running to the
    // edges; the whole picture; one unit; boxes that overlap and end
    // anywhere.
    std::vector<TRect> Boxes;
    for (int Y = 0; Y < O.Height; Y += 2 * UnitH)
      for (int X = 0; X < O.Width; X += 2 * UnitW)
        Boxes.push_back({X, Y, std::min(O.Width, X + 2 * UnitW),
                         std::min(O.Height, Y + 2 * UnitH)});
    Boxes.push_back({0, 0, O.Width, O.Height});
    Boxes.push_back({UnitW, UnitH, 2 * UnitW, 2 * UnitH});
    Boxes.push_back({UnitW, 0, O.Width - 3, O.Height - 5});
    Boxes.push_back({0, UnitH, UnitW + 1, O.Height});
    std::vector<std::vector<uint8_t>> Files(Boxes.size());
    size_t Next = 0;
    ASSERT_TRUE(CropJpegByCopyingCodes(
        Source, Boxes, [&](size_t I, std::span<const uint8_t> File) {
          EXPECT_EQ(I, Next++);
          Files[I].assign(File.begin(), File.end());
        }));
    ASSERT_EQ(Next, Boxes.size());
    // On threads, with a second walk from the middle of the data however
    // short: the same files, in the same order. In a picture of some size
    // the two walks meet, wherever the middle byte falls.
    std::vector<std::vector<uint8_t>> SideBySide;
    bool Joined = false;
    ASSERT_TRUE(CropJpegByCopyingCodes(
        Source, Boxes,
        [&](size_t I, std::span<const uint8_t> File) {
          EXPECT_EQ(I, SideBySide.size());
          SideBySide.emplace_back(File.begin(), File.end());
        },
        2, 0, &Joined));
    EXPECT_TRUE(SideBySide == Files);
    if (O.Width >= 600) {
      EXPECT_TRUE(Joined);
    }
    for (size_t I = 0; I < Boxes.size(); ++I) {
      SCOPED_TRACE("box " + std::to_string(I));
      const TBlocks Tile = Read(Files[I]);
      ASSERT_EQ(Tile.Coefficients.size(), SourceBlocks.Coefficients.size());
      jpeg_decompress_struct Info{};
      jpeg_error_mgr Err{};
      Info.err = jpeg_std_error(&Err);
      jpeg_create_decompress(&Info);
      jpeg_mem_src(&Info, Files[I].data(),
                   static_cast<unsigned long>(Files[I].size()));
      jpeg_read_header(&Info, TRUE);
      EXPECT_EQ(int(Info.image_width), Boxes[I].Width());
      EXPECT_EQ(int(Info.image_height), Boxes[I].Height());
      jpeg_destroy_decompress(&Info);
      // No warning either: the file is whole and its codes are valid.
      ExpectSameBlocks(SourceBlocks, Tile, Boxes[I], O);
    }
  }
}

// The second walk starts at the middle byte of the data, which may begin
// with bits that are no code of the tables; it starts again further on
// and still meets the first walk (which, at the middle, waits for it),
// and the files are those one walk makes.
TEST(JpegCodeCopy, TheTwoWalksMeetWhereverTheMiddleFalls) {
  for (int Width = 320; Width < 448; Width += 8) {
    SCOPED_TRACE("width " + std::to_string(Width));
    const std::vector<uint8_t> Source =
        EncodeWithLibrary({Width, 200, 3, 2, 2, true});
    const std::vector<TRect> Boxes = {{0, 0, Width, 200},
                                      {0, 0, 160, 96},
                                      {160, 0, Width, 96},
                                      {0, 96, 160, 200},
                                      {160, 96, Width, 200}};
    std::vector<std::vector<uint8_t>> Files[2];
    bool Joined = false;
    for (int Threads : {1, 2}) {
      auto& Made = Files[Threads - 1];
      ASSERT_TRUE(CropJpegByCopyingCodes(
          Source, Boxes,
          [&](size_t, std::span<const uint8_t> File) {
            Made.emplace_back(File.begin(), File.end());
          },
          Threads, 0, &Joined));
    }
    EXPECT_EQ(Files[1].size(), Boxes.size());
    EXPECT_TRUE(Files[0] == Files[1]);
    EXPECT_TRUE(Joined);
  }
}

TEST(JpegCodeCopy, FilesItDoesNotServeAreLeftWithNothingWritten) {
  const TOptions Base{64, 48, 3, 2, 2};
  TOptions Progressive = Base, Restarts = Base, Arithmetic = Base;
  Progressive.Progressive = true;
  Restarts.RestartRows = 1;
  Arithmetic.Arithmetic = true;
  std::vector<uint8_t> Whole = EncodeWithLibrary(Base);
  std::vector<uint8_t> Short(Whole.begin(), Whole.end() - 40);
  std::vector<uint8_t> NoEnd(Whole.begin(), Whole.end() - 2);
  std::vector<uint8_t> Damaged = Whole;
  // A run of ones in the coded data: no code of the tables starts so.
  for (size_t I = Damaged.size() - 200; I < Damaged.size() - 180; ++I)
    Damaged[I] = 0xFF, Damaged[++I] = 0x00;
  const std::pair<const char*, std::vector<uint8_t>> Cases[] = {
      {"progressive", EncodeWithLibrary(Progressive)},
      {"restart intervals", EncodeWithLibrary(Restarts)},
      {"arithmetic coding", EncodeWithLibrary(Arithmetic)},
      {"cut short", Short},
      {"no end marker", NoEnd},
      {"no JPEG", std::vector<uint8_t>(100, 7)},
  };
  const TRect Boxes[] = {{0, 0, 32, 32}, {32, 16, 64, 48}};
  for (const auto& [Name, File] : Cases) {
    bool Wrote = false;
    EXPECT_FALSE(CropJpegByCopyingCodes(
        File, Boxes, [&](size_t, std::span<const uint8_t>) { Wrote = true; }))
        << Name;
    EXPECT_FALSE(Wrote) << Name;
  }
  // Damaged codes: left alone, or every block the same as the library
  // reads it.
  std::vector<std::vector<uint8_t>> Files;
  if (CropJpegByCopyingCodes(Damaged, Boxes,
                             [&](size_t, std::span<const uint8_t> F) {
                               Files.emplace_back(F.begin(), F.end());
                             })) {
    const TBlocks Source = Read(Damaged);
    for (size_t I = 0; I < Files.size(); ++I)
      ExpectSameBlocks(Source, Read(Files[I]), Boxes[I], Base);
  }
}

}  // namespace
}  // namespace kerfa
