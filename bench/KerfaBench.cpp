// Timings of the inner loops: the LZW and CCITT decoders, the octree, the
// GIF, BMP, PCX and TGA writers, PackBits, the row copy of a box, and the
// grid's work while the user edits (locking a large grid, dragging a line
// among many), one paint of the workspace at a zoom, and reading the JPEG
// file KERFA_BENCH_JPEG names as the window reads it and cutting it by
// copying its coded bits. Inputs
// are made here (a smooth picture with noise, like a photo) except the fax
// page, which comes from the test data.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "codecs/Bmp.h"
#include "codecs/Gif.h"
#include "codecs/JpegCodeCopy.h"
#include "codecs/JpegTransform.h"
#include "codecs/ImageFormat.h"
#include "codecs/Lzw.h"
#include "codecs/Octree.h"
#include "codecs/PackBits.h"
#include "codecs/Pcx.h"
#include "codecs/Targa.h"
#include "codecs/Tiff.h"
#include "common/ByteStream.h"
#include "common/CodecFailure.h"
#include "common/Host.h"
#include "platform/Form.h"
#include "platform/HeadlessServices.h"
#include "workspace/Grid.h"
#include "workspace/KerfaBox.h"
#include "workspace/SliceExport.h"

using namespace kerfa;

namespace {

// Gradients and waves with a little noise: runs are short, colours many.
Bitmap MakePhoto(int32_t Width, int32_t Height) {
  Bitmap Picture(Width, Height);
  uint32_t Seed = 12345;
  for (int32_t Y = 0; Y < Height; ++Y) {
    uint8_t* Row = Picture.ScanLine(Y);
    for (int32_t X = 0; X < Width; ++X) {
      Seed = Seed * 1664525u + 1013904223u;
      const int Noise = int(Seed >> 29) - 4;
      const double Wave = 40 * std::sin(X / 37.0) * std::cos(Y / 53.0);
      auto Clamp = [](double V) {
        return uint8_t(V < 0 ? 0 : V > 255 ? 255 : V);
      };
      Row[3 * X] = Clamp(255.0 * X / Width + Wave + Noise);
      Row[3 * X + 1] = Clamp(255.0 * Y / Height - Wave + Noise);
      Row[3 * X + 2] = Clamp(128 + Wave * 2 + Noise);
    }
  }
  return Picture;
}

const Bitmap& Photo() {
  static const Bitmap Picture = MakePhoto(1000, 1000);
  return Picture;
}

// The LZW code stream of the first image of a GIF file: its sub-blocks
// joined, and the minimum code size.
std::vector<uint8_t> GifCodeStream(const std::vector<uint8_t>& Gif,
                                   int& MinCodeSize) {
  size_t P = 13;
  if (Gif[10] & 0x80) P += 3u << ((Gif[10] & 7) + 1);
  auto SkipBlocks = [&] {
    while (Gif[P] != 0) P += Gif[P] + 1;
    ++P;
  };
  while (Gif[P] == 0x21) {
    P += 2;
    SkipBlocks();
  }
  const uint8_t Packed = Gif[P + 9];
  P += 10;
  if (Packed & 0x80) P += 3u << ((Packed & 7) + 1);
  MinCodeSize = Gif[P++];
  std::vector<uint8_t> Codes;
  while (Gif[P] != 0) {
    Codes.insert(Codes.end(), Gif.begin() + P + 1,
                 Gif.begin() + P + 1 + Gif[P]);
    P += Gif[P] + 1;
  }
  return Codes;
}

void BM_LzwDecode(benchmark::State& State) {
  TGifWriteOptions Options;
  Options.UseLZW = true;
  int MinCodeSize = 0;
  const std::vector<uint8_t> Codes =
      GifCodeStream(EncodeGif(Photo(), Options), MinCodeSize);
  const size_t Pixels = size_t(Photo().Width()) * Photo().Height();
  std::vector<uint8_t> Output;
  for (auto _ : State) {
    Output.clear();
    LzwDecoder Decoder(MinCodeSize, BitOrder::LsbFirst, LzwEarlyChange::No);
    const LzwStatus Status = Decoder.Decode(Codes, Output, Pixels);
    // The decoder stops at the last pixel, before the end code.
    if (Status == LzwStatus::BadCode || Output.size() != Pixels) {
      State.SkipWithError("the code stream did not decode whole");
      break;
    }
    benchmark::DoNotOptimize(Output.data());
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Pixels));
}
BENCHMARK(BM_LzwDecode)->Unit(benchmark::kMillisecond);

// A 2453 x 3369 G4 fax page through the TIFF reader.
void BM_CcittG4Page(benchmark::State& State) {
  const char* Dir = std::getenv("KERFA_TESTDATA");
  const std::string File = std::string(Dir ? Dir : KERFA_DEFAULT_TESTDATA) +
                           "/tiff/libtiff/testfax4.tiff";
  std::vector<uint8_t> Data;
  try {
    Data = ReadFileBytes(File);
  } catch (...) {
    State.SkipWithError(("cannot read " + File).c_str());
    return;
  }
  for (auto _ : State) {
    TTiffPage Page = DecodeTiff(Data, 0);
    benchmark::DoNotOptimize(Page.Picture.ScanLine(0));
  }
  State.SetItemsProcessed(int64_t(State.iterations()) * 2453 * 3369);
}
BENCHMARK(BM_CcittG4Page)->Unit(benchmark::kMillisecond);

void BM_Octree(benchmark::State& State) {
  std::array<uint8_t, 768> Table{};
  for (auto _ : State) {
    TOctreeQuantizer Quantizer(Photo(), 256);
    if (!Quantizer.BuildTree()) {
      State.SkipWithError("no memory for the tree");
      break;
    }
    benchmark::DoNotOptimize(Quantizer.BuildPalette(Table));
  }
  State.SetItemsProcessed(int64_t(State.iterations()) * Photo().Width() *
                          Photo().Height());
}
BENCHMARK(BM_Octree)->Unit(benchmark::kMillisecond);

// Argument 0: the run-length scheme, 1: LZW.
void BM_GifEncode(benchmark::State& State) {
  TGifWriteOptions Options;
  Options.UseLZW = State.range(0) != 0;
  for (auto _ : State) benchmark::DoNotOptimize(EncodeGif(Photo(), Options));
  State.SetItemsProcessed(int64_t(State.iterations()) * Photo().Width() *
                          Photo().Height());
}
BENCHMARK(BM_GifEncode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BmpEncode(benchmark::State& State) {
  for (auto _ : State) benchmark::DoNotOptimize(EncodeBmp(Photo()));
  State.SetBytesProcessed(int64_t(State.iterations()) * Photo().Height() *
                          Photo().RowBytes());
}
BENCHMARK(BM_BmpEncode)->Unit(benchmark::kMillisecond);

void BM_PcxEncode(benchmark::State& State) {
  for (auto _ : State) benchmark::DoNotOptimize(EncodePcx(Photo(), 96, 96));
  State.SetBytesProcessed(int64_t(State.iterations()) * Photo().Height() *
                          Photo().RowBytes());
}
BENCHMARK(BM_PcxEncode)->Unit(benchmark::kMillisecond);

// The run-length TGA writer, from a 24-bit slice as a box is written.
void BM_TgaRleEncode(benchmark::State& State) {
  for (auto _ : State) {
    TTargaImage Targa;
    Targa.ImageType = 10;
    Targa.AssignFromBitmap(Photo());
    benchmark::DoNotOptimize(Targa.SaveTgaData());
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * Photo().Height() *
                          Photo().RowBytes());
}
BENCHMARK(BM_TgaRleEncode)->Unit(benchmark::kMillisecond);

// PackBits rows of runs and literals in turn.
void BM_UnpackBits(benchmark::State& State) {
  std::vector<uint8_t> Packed;
  size_t Unpacked = 0;
  for (int I = 0; Unpacked < 4'000'000; ++I) {
    if (I % 2) {
      Packed.push_back(uint8_t(-127));  // 128 copies of the next byte
      Packed.push_back(uint8_t(I));
    } else {
      Packed.push_back(127);  // 128 bytes as they are
      for (int J = 0; J < 128; ++J) Packed.push_back(uint8_t(I * 7 + J));
    }
    Unpacked += 128;
  }
  // Into storage of the size wanted, as the TIFF reader unpacks a strip.
  std::vector<uint8_t> Output(Unpacked);
  for (auto _ : State) {
    if (UnpackBits(Packed, Output) != Unpacked) {
      State.SkipWithError("the runs did not unpack whole");
      break;
    }
    benchmark::DoNotOptimize(Output.data());
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Unpacked));
}
BENCHMARK(BM_UnpackBits)->Unit(benchmark::kMillisecond);

// Every box of a 10 x 10 grid over a 4000 x 4000 picture.
void BM_CopyBoxes(benchmark::State& State) {
  static const Bitmap Source = MakePhoto(4000, 4000);
  for (auto _ : State) {
    for (int32_t Row = 0; Row < 10; ++Row)
      for (int32_t Column = 0; Column < 10; ++Column) {
        TSliceBox Box;
        Box.Left = Column * 400;
        Box.Top = Row * 400;
        Box.Right = Box.Left + 400;
        Box.Bottom = Box.Top + 400;
        Bitmap Slice = CopyBox(Source, Box);
        benchmark::DoNotOptimize(Slice.ScanLine(0));
      }
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * 4000 * 4000 * 3);
}
BENCHMARK(BM_CopyBoxes)->Unit(benchmark::kMillisecond);

// A grid of Columns x Rows full lines over a Width x Height picture.
void DrawGrid(TGrid& Grid, int32_t Width, int32_t Height, int32_t Columns,
              int32_t Rows) {
  Grid.SetImageSize(Width, Height);
  for (int32_t I = 1; I < Columns; ++I)
    Grid.AddLine(Grid.FullLine(lkVertical, {I * Width / Columns, Height / 2}));
  for (int32_t I = 1; I < Rows; ++I)
    Grid.AddLine(Grid.FullLine(lkHorizontal, {Width / 2, I * Height / Rows}));
}

// Locking a grid of 100 columns and 200 rows: 20,000 boxes are built.
void BM_LockGrid(benchmark::State& State) {
  TGrid Grid;
  DrawGrid(Grid, 8000, 8000, 100, 200);
  for (auto _ : State) {
    Grid.SetLockGrid(true);
    benchmark::DoNotOptimize(Grid.BoxCount());
    Grid.SetLockGrid(false);
  }
}
BENCHMARK(BM_LockGrid)->Unit(benchmark::kMillisecond);

// One step of dragging a line across a grid of 1,000 lines: the line moves
// and the lines resting on it follow.
void BM_DragLine(benchmark::State& State) {
  TGrid Grid;
  DrawGrid(Grid, 8000, 8000, 500, 501);
  int32_t Step = 0;
  for (auto _ : State) {
    Grid.DragLine(0, {8 + (Step++ % 2), 4000}, false);
    benchmark::DoNotOptimize(Grid.Line(0).X);
  }
}
BENCHMARK(BM_DragLine)->Unit(benchmark::kMicrosecond);

// The JPEG file KERFA_BENCH_JPEG names read into a new picture, as the
// window reads a file it opens (bench/window.sh sets it).
void BM_DecodeJpegFile(benchmark::State& State) {
  const char* File = std::getenv("KERFA_BENCH_JPEG");
  if (!File) {
    State.SkipWithError("KERFA_BENCH_JPEG names no file");
    return;
  }
  for (auto _ : State) {
    TDecodedImage Image = FormatRow(TImageFormat::ifJpeg).Decode(File, clWhite);
    benchmark::DoNotOptimize(Image.Picture.ScanLine(0));
  }
}
BENCHMARK(BM_DecodeJpegFile)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same file cut by copying its coded bits, in memory (nothing
// written): Arg 0 one 8 x 8 box on one thread (the walk over the whole
// data alone), Arg 1 a 10 x 10 tiling on two threads (both walks, and the
// tiles' files made side by side).
void BM_CopyCodes(benchmark::State& State) {
  const char* File = std::getenv("KERFA_BENCH_JPEG");
  if (!File) {
    State.SkipWithError("KERFA_BENCH_JPEG names no file");
    return;
  }
  std::ifstream In(File, std::ios::binary);
  const std::vector<uint8_t> Data{std::istreambuf_iterator<char>(In), {}};
  const std::optional<TJpegBlockGrid> Grid = ReadJpegBlockGrid(Data);
  if (!Grid) {
    State.SkipWithError("KERFA_BENCH_JPEG names no JPEG file");
    return;
  }
  const int32_t W = Grid->Width, H = Grid->Height;
  std::vector<TRect> Boxes;
  const bool Tiles = State.range(0) == 1;
  if (Tiles) {
    // Edges on the grid of coding units.
    const int32_t UnitW = Grid->UnitWidth, UnitH = Grid->UnitHeight;
    const int32_t TileW = (W / 10 + UnitW - 1) / UnitW * UnitW;
    const int32_t TileH = (H / 10 + UnitH - 1) / UnitH * UnitH;
    for (int32_t Y = 0; Y < H; Y += TileH)
      for (int32_t X = 0; X < W; X += TileW)
        Boxes.push_back({X, Y, std::min(W, X + TileW), std::min(H, Y + TileH)});
  } else {
    Boxes.push_back({0, 0, std::min(W, 8), std::min(H, 8)});
  }
  size_t Bytes = 0;
  for (auto _ : State) {
    const bool Done = CropJpegByCopyingCodes(
        Data, Boxes,
        [&](size_t, std::span<const uint8_t> Out) { Bytes += Out.size(); },
        Tiles ? 2 : 1);
    if (!Done) {
      State.SkipWithError("the file is not one the copied-code cut serves");
      return;
    }
  }
  benchmark::DoNotOptimize(Bytes);
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Data.size()));
}
BENCHMARK(BM_CopyCodes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One paint of the workspace (1100 x 800 pixels of a 1200 x 900 form) over
// a 12000 x 9000 picture at the zoom given, scrolled to the middle: what
// each step of scrolling or zooming redraws.
void BM_PaintView(benchmark::State& State) {
  THostScope Scope(HeadlessHost());
  static Bitmap Picture = MakePhoto(12000, 9000);
  TForm Form;
  Form.SetClientSize(1200, 900);
  TKerfaBox Box(&Form);
  Box.SetMaxWidth(1100);
  Box.SetMaxHeight(800);
  Box.AssignImage(Picture);
  try {
    Box.SetZoom(int32_t(State.range(0)));
  } catch (const ECodecFailure& E) {
    State.SkipWithError((std::string("no view: ") + E.what()).c_str());
    return;
  }
  Box.SetStartLeft(6000 - Box.ToImage(Box.Width()) / 2);
  Box.SetStartTop(4500 - Box.ToImage(Box.Height()) / 2);
  for (auto _ : State) {
    Box.Invalidate();
    Form.ProcessPaint();
    benchmark::DoNotOptimize(Form.Framebuffer().ScanLine(0));
  }
}
BENCHMARK(BM_PaintView)
    ->Arg(800)
    ->Arg(100)
    ->Arg(25)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
