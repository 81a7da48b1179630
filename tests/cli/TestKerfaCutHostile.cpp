// kerfa-cut against hostile files: tiny files that declare enormous
// pictures, and the inputs the fuzzers found. Each run must end in a
// picture or in the format's own message, within an address-space limit
// far below what filling the declared picture would take.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../codecs/MetafileRecords.h"
#include "codecs/Bmp.h"
#include "codecs/Jpeg.h"
#include "codecs/Png.h"
#include "common/ByteStream.h"
#include "support/TestData.h"
#include "workspace/Grid.h"

namespace kerfa::test {
namespace {

// 1.2 GiB of address space, in the KiB that ulimit -v counts.
constexpr int kAddressSpaceKiB = 1200 * 1024;

using TRun = TCommandResult;

struct HostileTest : ::testing::Test {
  TempDir Dir;

  std::string Write(const std::string& Name, const std::vector<uint8_t>& Data) {
    const std::string File = Dir.File(Name);
    WriteFileBytes(File, Data);
    return File;
  }

  // kerfa-cut in a shell whose address space is limited; Env is put before
  // the command ("NAME=value ...").
  TRun Cut(const std::vector<std::string>& Args, const std::string& Env = "") {
    std::string Command = "ulimit -v " + std::to_string(kAddressSpaceKiB) +
                          "; " + Env + " " + ShellQuote(KERFA_CUT);
    for (const std::string& A : Args) Command += " " + ShellQuote(A);
    return RunCapturing(Command);
  }
};

// ---------------------------------------------------------------- files

std::vector<uint8_t> BmpRle(int32_t Width, int32_t Height, uint32_t Bits) {
  ByteWriter W;
  W.U8('B');
  W.U8('M');
  W.U32LE(64);
  W.U32LE(0);
  W.U32LE(14 + 40 + 8);
  W.U32LE(40);
  W.U32LE(uint32_t(Width));
  W.U32LE(uint32_t(Height));
  W.U16LE(1);
  W.U16LE(uint16_t(Bits));
  W.U32LE(Bits == 8 ? 1 : 2);  // RLE8, RLE4
  W.U32LE(2);
  W.U32LE(0);
  W.U32LE(0);
  W.U32LE(2);
  W.U32LE(0);
  W.U32LE(0);
  W.U32LE(0x00FFFFFF);
  W.U8(0);  // end of bitmap
  W.U8(1);
  return W.Data();
}

std::vector<uint8_t> GifFrame(uint16_t ScreenWidth, uint16_t ScreenHeight,
                              uint16_t Width, uint16_t Height,
                              bool Interlaced) {
  ByteWriter W;
  for (char C : std::string("GIF89a")) W.U8(uint8_t(C));
  W.U16LE(ScreenWidth);
  W.U16LE(ScreenHeight);
  W.U8(0x80);  // global table of two entries
  W.U8(0);
  W.U8(0);
  W.Fill(0, 3);
  W.Fill(0xFF, 3);
  W.U8(0x2C);
  W.U16LE(0);
  W.U16LE(0);
  W.U16LE(Width);
  W.U16LE(Height);
  W.U8(Interlaced ? 0x40 : 0);
  W.U8(2);  // minimum code size
  W.U8(1);
  W.U8(0x44);
  W.U8(0);
  W.U8(0x3B);
  return W.Data();
}

std::vector<uint8_t> TgaHeader(uint8_t Type, uint16_t Width, uint16_t Height,
                               uint8_t Depth) {
  ByteWriter W;
  W.U8(0);
  W.U8(0);
  W.U8(Type);
  W.Fill(0, 5);
  W.U16LE(0);
  W.U16LE(0);
  W.U16LE(Width);
  W.U16LE(Height);
  W.U8(Depth);
  W.U8(0);
  return W.Data();
}

std::vector<uint8_t> TgaRunLength() {
  ByteWriter W;
  W.Bytes(TgaHeader(10, 16384, 16384, 24));
  for (int I = 0; I < 200; ++I) {
    W.U8(0xFF);  // a run of 128 pixels
    W.Fill(0x40, 3);
  }
  return W.Data();
}

std::vector<uint8_t> PcxDepthZero() {
  ByteWriter W;
  W.U8(10);
  W.U8(5);
  W.U8(1);
  W.U8(0);  // bits per pixel
  W.U16LE(0);
  W.U16LE(0);
  W.U16LE(65534);
  W.U16LE(5460);
  W.U16LE(72);
  W.U16LE(72);
  W.Fill(0, 48);
  W.U8(0);
  W.U8(1);     // planes
  W.U16LE(0);  // bytes per line
  W.Fill(0, 128 - W.Size());
  return W.Data();
}

struct TTiffEntry {
  uint16_t Tag, Type;
  uint32_t Count, Value;
};

// A little-endian TIFF of one directory; Data follows it, and entries that
// point into the file may use DataAt.
constexpr uint16_t kShort = 3, kLong = 4;
std::vector<uint8_t> Tiff(const std::vector<TTiffEntry>& Entries,
                          const std::vector<uint8_t>& Data) {
  ByteWriter W;
  W.U8('I');
  W.U8('I');
  W.U16LE(42);
  W.U32LE(8);
  W.U16LE(uint16_t(Entries.size()));
  for (const TTiffEntry& E : Entries) {
    W.U16LE(E.Tag);
    W.U16LE(E.Type);
    W.U32LE(E.Count);
    W.U32LE(E.Value);
  }
  W.U32LE(0);
  W.Bytes(Data);
  return W.Data();
}

uint32_t TiffDataAt(size_t Entries) {
  return uint32_t(8 + 2 + 12 * Entries + 4);
}

std::vector<uint8_t> TiffRgb(bool WithStrips) {
  std::vector<TTiffEntry> E = {{256, kLong, 1, 65535},
                               {257, kLong, 1, 5461},
                               {258, kShort, 1, 8},
                               {262, kShort, 1, 2},
                               {277, kShort, 1, 3}};
  if (WithStrips) {
    E.push_back({273, kLong, 1, TiffDataAt(7)});
    E.push_back({279, kLong, 1, 0xFFFFFFFF});
  }
  return Tiff(E, std::vector<uint8_t>(WithStrips ? 64 : 0, 0x80));
}

// Bilevel CCITT: T.6 rows of one V0 code each (white against white), or
// Modified Huffman with four data bytes.
std::vector<uint8_t> TiffCcitt(uint16_t Compression, uint32_t Width,
                               uint32_t Height, size_t Bytes) {
  const std::vector<TTiffEntry> E = {{256, kLong, 1, Width},
                                     {257, kLong, 1, Height},
                                     {258, kShort, 1, 1},
                                     {259, kShort, 1, Compression},
                                     {262, kShort, 1, 0},
                                     {273, kLong, 1, TiffDataAt(7)},
                                     {279, kLong, 1, uint32_t(Bytes)}};
  return Tiff(E, std::vector<uint8_t>(Bytes, 0xFF));
}

// A small baseline JPEG whose frame header then declares Width x Height.
std::vector<uint8_t> JpegDeclaring(uint16_t Width, uint16_t Height) {
  std::vector<uint8_t> Data = EncodeJpeg(Bitmap(8, 8), 72, 72, 50);
  for (size_t I = 0; I + 9 < Data.size(); ++I)
    if (Data[I] == 0xFF && Data[I + 1] == 0xC0) {
      Data[I + 5] = uint8_t(Height >> 8);
      Data[I + 6] = uint8_t(Height);
      Data[I + 7] = uint8_t(Width >> 8);
      Data[I + 8] = uint8_t(Width);
      break;
    }
  return Data;
}

std::vector<uint8_t> EmfDeclaring(uint32_t WidthMm100, uint32_t HeightMm100) {
  std::vector<uint8_t> Data = MakeEmf();
  ByteWriter Frame;
  for (uint32_t V : {0u, 0u, WidthMm100, HeightMm100}) Frame.U32LE(V);
  std::copy(Frame.Data().begin(), Frame.Data().end(), Data.begin() + 24);
  return Data;
}

struct TBomb {
  const char* Name;
  std::function<std::vector<uint8_t>()> Make;
  const char* Message;  // what kerfa-cut must say
};

// Each declares a picture near the bitmap limit of 1 GiB and holds next to
// nothing of it.
const TBomb kBombs[] = {
    {"rle8.bmp", [] { return BmpRle(65535, 5461, 8); },
     "BMP image too large: 65535 x 5461 pixels"},
    {"rle8-topdown.bmp", [] { return BmpRle(65535, -5461, 8); },
     "BMP image too large: 65535 x 5461 pixels"},
    {"rle4.bmp", [] { return BmpRle(65535, 5461, 4); },
     "BMP image too large: 65535 x 5461 pixels"},
    {"frame.gif", [] { return GifFrame(65535, 5461, 65535, 5461, false); },
     "GIF image too large: 65535 x 5461 pixels"},
    {"interlaced.gif", [] { return GifFrame(65535, 5461, 65535, 5461, true); },
     "GIF image too large: 65535 x 5461 pixels"},
    {"small-screen.gif", [] { return GifFrame(1, 1, 16384, 21845, false); },
     "GIF image too large: 16384 x 21845 pixels"},
    {"type0.tga", [] { return TgaHeader(0, 16384, 16384, 0); },
     "TGA image too large: 16384 x 16384 pixels"},
    {"type2.tga", [] { return TgaHeader(2, 65535, 4096, 24); },
     "TGA image too large: 65535 x 4096 pixels"},
    {"type3.tga", [] { return TgaHeader(3, 16384, 16384, 8); },
     "TGA image too large: 16384 x 16384 pixels"},
    {"runs.tga", TgaRunLength, "TGA image too large: 16384 x 16384 pixels"},
    {"depth0.pcx", PcxDepthZero, "unrecognized PCX"},
    {"no-strips.tif", [] { return TiffRgb(false); },
     "TIFF image too large: 65535 x 5461 pixels"},
    {"huge-strip.tif", [] { return TiffRgb(true); },
     "TIFF image too large: 65535 x 5461 pixels"},
    {"g4.tif", [] { return TiffCcitt(4, 65535, 5461, 683); },
     "TIFF image too large: 65535 x 5461 pixels"},
    {"mh.tif", [] { return TiffCcitt(2, 65535, 65535, 4); },
     "TIFF image too large: 65535 x 65535 pixels"},
    {"baseline.jpg", [] { return JpegDeclaring(65500, 5464); },
     "JPEG image too large: 65500 x 5464 pixels"},
    // 65535 x 4096 pixels at 96 to the inch: 1733946 x 108373 hundredths
    // of a millimetre; 32767 x 2048 units at 48 to the inch.
    {"frame.emf", [] { return EmfDeclaring(1733946, 108373); },
     "EMF image too large: 65535 x 4096 pixels"},
    {"placeable.wmf", [] { return MakeWmf(32767, 2048, 48); },
     "WMF image too large: 65534 x 4096 pixels"},
};

TEST_F(HostileTest, HugeDeclaredPicturesAreRefusedWithinBoundedMemory) {
  for (const TBomb& B : kBombs) {
    SCOPED_TRACE(B.Name);
    const std::string File = Write(B.Name, B.Make());
    const TRun R = Cut({"--list", File});
    EXPECT_EQ(R.Status, 1) << R.Err;
    EXPECT_EQ(R.Err, "kerfa-cut: cannot read " + File + ": " + B.Message +
                         (std::string(B.Message).starts_with("unrecognized")
                              ? "\n"
                              : ", over the limit of 89478485 pixels "
                                "(KERFA_MAX_PIXELS)\n"));
  }
}

// A small PNG whose header then declares Width x Height, its checksum
// made right (CRC-32 as ISO 3309 and the PNG standard define it).
std::vector<uint8_t> PngDeclaring(uint32_t Width, uint32_t Height) {
  std::vector<uint8_t> Data = EncodePng(Bitmap(8, 8), 0, 0);
  for (int I = 0; I < 4; ++I) {
    Data[16 + I] = uint8_t(Width >> (24 - 8 * I));
    Data[20 + I] = uint8_t(Height >> (24 - 8 * I));
  }
  uint32_t Crc = 0xFFFFFFFF;
  for (size_t I = 12; I < 12 + 4 + 13; ++I) {  // type and data of IHDR
    Crc ^= Data[I];
    for (int Bit = 0; Bit < 8; ++Bit)
      Crc = (Crc >> 1) ^ (0xEDB88320 & (0 - (Crc & 1)));
  }
  Crc ^= 0xFFFFFFFF;
  for (int I = 0; I < 4; ++I) Data[29 + I] = uint8_t(Crc >> (24 - 8 * I));
  return Data;
}

// A list needs the picture's size only: of a JPEG, PNG or TIFF it is read
// from the header, so that a picture far beyond the address space (10.8 GB
// at 24 bits) is listed when the budget allows it, and refused by the
// budget as decoding would refuse it.
TEST_F(HostileTest, ListsReadTheHeaderOnly) {
  const std::pair<const char*, std::vector<uint8_t>> Files[] = {
      {"huge.jpg", JpegDeclaring(60000, 60000)},
      {"huge.png", PngDeclaring(60000, 60000)},
      {"huge.tif", Tiff({{256, kLong, 1, 60000},
                         {257, kLong, 1, 60000},
                         {258, kShort, 1, 8},
                         {262, kShort, 1, 2},
                         {273, kLong, 1, TiffDataAt(8)},
                         {277, kShort, 1, 3},
                         {278, kLong, 1, 60000},
                         {279, kLong, 1, 64}},
                        std::vector<uint8_t>(64, 0x80))}};
  for (const auto& [Name, Data] : Files) {
    SCOPED_TRACE(Name);
    const std::string File = Write(Name, Data);
    TRun R = Cut({"--list", "--split", "2x1", File}, "KERFA_MAX_PIXELS=0");
    EXPECT_EQ(R.Status, 0) << R.Err;
    EXPECT_EQ(R.Out, "0 0 0 30000 60000 Box0000\n1 30000 0 30000 60000 Box0001\n");
    R = Cut({"--list", File});
    EXPECT_EQ(R.Status, 1);
    EXPECT_NE(R.Err.find("image too large: 60000 x 60000 pixels, over the "
                         "limit of 89478485 pixels (KERFA_MAX_PIXELS)"),
              std::string::npos)
        << R.Err;
    // Cutting decodes, and the bitmap's own limit still holds.
    R = Cut({File, Dir.File("t.bmp")}, "KERFA_MAX_PIXELS=0");
    EXPECT_EQ(R.Status, 1);
    EXPECT_NE(R.Err.find("image too large"), std::string::npos) << R.Err;
  }
}

TEST_F(HostileTest, ThePixelBudgetIsSetByTheEnvironment) {
  const std::string File = Dir.File("tiles.bmp");
  WriteFileBytes(File, EncodeBmp(Bitmap(40, 30)));
  TRun R = Cut({"--list", File}, "KERFA_MAX_PIXELS=1199");
  EXPECT_EQ(R.Status, 1);
  EXPECT_EQ(R.Err, "kerfa-cut: cannot read " + File +
                       ": BMP image too large: 40 x 30 pixels, over the "
                       "limit of 1199 pixels (KERFA_MAX_PIXELS)\n");
  R = Cut({"--list", File}, "KERFA_MAX_PIXELS=1200");
  EXPECT_EQ(R.Status, 0) << R.Err;
  EXPECT_EQ(R.Out, "0 0 0 40 30 Box0000\n");

  // 0 lifts the budget: a run-length BMP of 6000 x 6000 pixels that holds
  // nothing then loads as a black picture.
  const std::string Big = Write("big.bmp", BmpRle(6000, 6000, 8));
  R = Cut({"--list", Big}, "KERFA_MAX_PIXELS=35999999");
  EXPECT_EQ(R.Status, 1);
  R = Cut({"--list", Big}, "KERFA_MAX_PIXELS=0");
  EXPECT_EQ(R.Status, 0) << R.Err;
  EXPECT_EQ(R.Out, "0 0 0 6000 6000 Box0000\n");
}

TEST_F(HostileTest, BoxesAreCutAtTheEdgesOfThePicture) {
  const std::string Image = Dir.File("small.bmp");
  WriteFileBytes(Image, EncodeBmp(Bitmap(127, 64)));
  // A grid made for a far larger picture: a cross at (100, 40) whose lines
  // reach 60000 pixels right and down of the picture.
  TGrid Grid;
  Grid.SetImageSize(60000, 60000);
  TGridLine V;
  V.Kind = lkVertical;
  V.X = 100;
  V.End = 60000;
  TGridLine H;
  H.Kind = lkHorizontal;
  H.Y = 40;
  H.End = 60000;
  Grid.AddLine(V);
  Grid.AddLine(H);
  const std::string GridFile = Dir.File("far.grd");
  Grid.SaveGridFile(GridFile);

  const TRun R = Cut({"--grid", GridFile, Image, Dir.File("out.bmp")});
  ASSERT_EQ(R.Status, 0) << R.Err;
  int64_t Area = 0;
  for (const auto& E : std::filesystem::directory_iterator(Dir.Path())) {
    const std::string Name = E.path().filename().string();
    if (!Name.starts_with("out")) continue;
    const Bitmap Slice = DecodeBmp(ReadFileBytes(E.path().string()));
    EXPECT_LE(Slice.Width(), 127) << Name;
    EXPECT_LE(Slice.Height(), 64) << Name;
    Area += int64_t(Slice.Width()) * Slice.Height();
  }
  EXPECT_EQ(Area, 127 * 64);
}

// Drawing a metafile starts Qt; what Qt says about the session it finds
// (no XDG_RUNTIME_DIR, ...) is not the tool's to print.
TEST_F(HostileTest, MetafilesPrintNothingOfQtsOwn) {
  const std::string File = Write("text.wmf", MakeWmfWithSymbolText());
  const TRun R =
      Cut({"--list", File}, "unset XDG_RUNTIME_DIR QT_QPA_PLATFORM;");
  EXPECT_EQ(R.Status, 0);
  EXPECT_EQ(R.Out, "0 0 0 99 49 Box0000\n");
  EXPECT_EQ(R.Err, "");
}

// The inputs the fuzzers found (../shared/testdata/findings): each ends in a
// picture or the format's message, within the same limit.
TEST_F(HostileTest, FuzzerFindingsEndCleanly) {
  KERFA_REQUIRE_TESTDATA();
  const std::filesystem::path Findings =
      std::filesystem::path(TestDataDir()) / "findings";
  if (!std::filesystem::is_directory(Findings))
    GTEST_SKIP() << "no findings folder in the test data";
  const std::string Picture = Dir.File("picture.bmp");
  WriteFileBytes(Picture, EncodeBmp(Bitmap(127, 64)));
  int Count = 0;
  for (const auto& E : std::filesystem::directory_iterator(Findings)) {
    const std::string File = E.path().string();
    const std::string Ext = E.path().extension().string();
    if (Ext == ".md") continue;
    SCOPED_TRACE(File);
    ++Count;
    const TRun R = Ext == ".grd" ? Cut({"--list", "--grid", File, Picture})
                                 : Cut({"--list", File});
    EXPECT_TRUE(R.Status == 0 || R.Status == 1) << R.Status << " " << R.Err;
    if (R.Status == 1) EXPECT_TRUE(R.Err.starts_with("kerfa-cut: ")) << R.Err;
  }
  EXPECT_GT(Count, 0);
}

}  // namespace
}  // namespace kerfa::test
