// kerfa-cut against hostile files: tiny files that declare enormous
// pictures, and the inputs the fuzzers found. Each run must end in a
// picture or in the format's own message, holding no more memory than the
// picture it makes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "common/PixelBudget.h"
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

  // kerfa-cut as a child of this process, with the most memory it held
  // (its peak resident set), in MiB. Storage the program reserves but
  // never writes costs no resident memory: this is what a size limit on
  // the address space cannot tell apart.
  struct TMeasured {
    int Status = -1;
    std::string Err;
    int64_t PeakMiB = 0;
  };
  TMeasured CutMeasured(std::vector<std::string> Args,
                        const std::vector<std::string>& Env = {}) {
    const std::string ErrFile = Dir.File("stderr.txt");
    Args.insert(Args.begin(), KERFA_CUT);
    std::vector<char*> Argv;
    for (std::string& A : Args) Argv.push_back(A.data());
    Argv.push_back(nullptr);
    const pid_t Child = fork();
    if (Child == 0) {
      const int Err = open(ErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int Null = open("/dev/null", O_WRONLY);
      dup2(Err, STDERR_FILENO);
      dup2(Null, STDOUT_FILENO);
      for (const std::string& E : Env) putenv(const_cast<char*>(E.c_str()));
      execv(KERFA_CUT, Argv.data());
      _exit(127);
    }
    TMeasured M;
    int Status = 0;
    rusage Usage{};
    if (Child < 0 || wait4(Child, &Status, 0, &Usage) != Child) return M;
    M.Status = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    const std::vector<uint8_t> Err = ReadFileBytes(ErrFile);
    M.Err.assign(Err.begin(), Err.end());
    M.PeakMiB = Usage.ru_maxrss / 1024;
    return M;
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
  int Status;           // kerfa-cut's exit status
  const char* Message;  // what kerfa-cut says after the file's name
};

// Each declares a picture near the bitmap limit of 1 GiB and holds next to
// nothing of it. Within the memory, such a picture is made as its format
// makes what its data does not hold (white, black, a colour's runs) or
// refused where the format refuses a file cut short.
constexpr const char* kBmpTooLarge =
    ": BMP image too large: 65535 x 5461 pixels, over the bitmap's limit of "
    "65535 pixels a side and 1 GiB";

const TBomb kBombs[] = {
    // Run-length data that sets no pixel leaves a transparent picture, whose
    // alpha plane takes it past the bitmap's limit: refused at once.
    {"rle8.bmp", [] { return BmpRle(65535, 5461, 8); }, 1, kBmpTooLarge},
    {"rle8-topdown.bmp", [] { return BmpRle(65535, -5461, 8); }, 1,
     kBmpTooLarge},
    {"rle4.bmp", [] { return BmpRle(65535, 5461, 4); }, 1, kBmpTooLarge},
    {"frame.gif", [] { return GifFrame(65535, 5461, 65535, 5461, false); }, 3,
     " ends early: rows 0 to 5460 of 5461 are missing"},
    {"interlaced.gif", [] { return GifFrame(65535, 5461, 65535, 5461, true); },
     3, " ends early: the picture is incomplete"},
    {"small-screen.gif", [] { return GifFrame(1, 1, 16384, 21845, false); }, 3,
     " ends early: rows 0 to 21844 of 21845 are missing"},
    // Type 0 holds no pixels: its picture is white, as that of every TGA
    // type not read is, and nothing is missing from it.
    {"type0.tga", [] { return TgaHeader(0, 16384, 16384, 24); }, 0, ""},
    {"type2.tga", [] { return TgaHeader(2, 65535, 4096, 24); }, 3,
     " ends early: rows 0 to 4095 of 4096 are missing"},
    {"type3.tga", [] { return TgaHeader(3, 16384, 16384, 8); }, 3,
     " ends early: rows 0 to 16383 of 16384 are missing"},
    {"runs.tga", TgaRunLength, 3,
     " ends early: rows 0 to 16382 of 16384 are missing"},
    {"depth0.pcx", PcxDepthZero, 1, ": unrecognized PCX"},
    {"no-strips.tif", [] { return TiffRgb(false); }, 0, ""},
    {"huge-strip.tif", [] { return TiffRgb(true); }, 1, ": unrecognized TIFF"},
    {"g4.tif", [] { return TiffCcitt(4, 65535, 5461, 683); }, 0, ""},
    {"baseline.jpg", [] { return JpegDeclaring(65500, 5464); }, 0, ""},
    // 65535 x 4096 pixels at 96 to the inch: 1733946 x 108373 hundredths
    // of a millimetre; 32767 x 2048 units at 48 to the inch.
    {"frame.emf", [] { return EmfDeclaring(1733946, 108373); }, 0, ""},
    {"placeable.wmf", [] { return MakeWmf(32767, 2048, 48); }, 0, ""},
};

// The first sixteenth of each is cut, which reads the picture whole where
// its format has no row reader.
TEST_F(HostileTest, HugeDeclaredPicturesEndWithinBoundedMemory) {
  for (const TBomb& B : kBombs) {
    SCOPED_TRACE(B.Name);
    const std::string File = Write(B.Name, B.Make());
    const TMeasured M = CutMeasured(
        {"--split", "1x16", "--boxes", "0", File, Dir.File("t.bmp")},
        {"KERFA_MAX_PIXELS="});
    EXPECT_EQ(M.Status, B.Status) << M.Err;
    EXPECT_LT(M.PeakMiB, 1200);
    const std::string Said =
        B.Status == 1   ? "kerfa-cut: cannot read " + File + B.Message + "\n"
        : B.Status == 3 ? "kerfa-cut: warning: " + File + B.Message + "\n"
                        : "";
    EXPECT_EQ(M.Err, Said);
  }
}

// A run-length TIFF of 65535 x 65535 pixels needs more than half the
// memory of most machines, and is refused before anything is allocated.
TEST_F(HostileTest, PicturesBeyondHalfTheMemoryAreRefusedFirst) {
  const int64_t Half = PictureMemoryLimit();
  if (Half >= int64_t(65535) * 65535 * 3)
    GTEST_SKIP() << "a machine of more than 25 GB";
  const std::string File =
      Write("mh.tif", TiffCcitt(2, 65535, 65535, 4));
  const TMeasured M = CutMeasured({File, Dir.File("t.bmp")},
                                  {"KERFA_MAX_PIXELS="});
  EXPECT_EQ(M.Status, 1);
  EXPECT_EQ(M.Err, "kerfa-cut: cannot read " + File +
                       ": TIFF image too large: 65535 x 65535 pixels, over "
                       "half of this machine's memory (" +
                       std::to_string(Half >> 20) +
                       " MiB; KERFA_MAX_PIXELS sets another limit)\n");
  EXPECT_LT(M.PeakMiB, 100);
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
    R = Cut({"--list", File}, "KERFA_MAX_PIXELS=89478485");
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

// A header over 16 bits of PCX: 24-bit run-length, Width x Height.
std::vector<uint8_t> PcxTrueColour(uint16_t Width, uint16_t Height) {
  ByteWriter W;
  W.U8(10);
  W.U8(5);
  W.U8(1);
  W.U8(8);
  W.U16LE(0);
  W.U16LE(0);
  W.U16LE(uint16_t(Width - 1));
  W.U16LE(uint16_t(Height - 1));
  W.U16LE(72);
  W.U16LE(72);
  W.Fill(0, 48);
  W.U8(0);
  W.U8(3);  // planes
  W.U16LE(Width);
  W.Fill(0, 128 - W.Size());
  W.Fill(0x40, 4096);
  return W.Data();
}

std::vector<uint8_t> WithoutLast(std::vector<uint8_t> Data, size_t Count) {
  Data.resize(Data.size() - Count);
  return Data;
}

// Files cut short that declare 16000 x 16000 pixels (768 MB at 24 bits),
// within every limit. Storage is committed as rows are decoded: a file
// whose data reaches no row is refused with a few MB; one that is shown
// costs its picture and no more, its missing rows filled once.
TEST_F(HostileTest, TruncatedHugePicturesCostWhatTheirDataHolds) {
  constexpr uint16_t Side = 16000;
  constexpr int64_t kRefusedMiB = 100;
  constexpr int64_t kShownMiB = 1200;
  const struct {
    const char* Name;
    std::vector<uint8_t> Data;
    const char* Env;  // KERFA_CUT_BANDS=off reads a JPEG whole
    int Status;
    int64_t MaxMiB;
  } Cases[] = {
      // The JPEG library fills what the data does not reach. In bands, the
      // rows of the box cut (48 MB) are held, in the band and in the box.
      {"cut.jpg", WithoutLast(JpegDeclaring(Side, Side), 2), "", 3, 200},
      {"whole-cut.jpg", WithoutLast(JpegDeclaring(Side, Side), 2),
       "KERFA_CUT_BANDS=off", 3, kShownMiB},
      {"cut.png", WithoutLast(PngDeclaring(Side, Side), 12), "", 1,
       kRefusedMiB},
      {"cut.tif",
       Tiff({{256, kLong, 1, Side},
             {257, kLong, 1, Side},
             {258, kShort, 1, 8},
             {262, kShort, 1, 2},
             {273, kLong, 1, TiffDataAt(7)},
             {277, kShort, 1, 3},
             {279, kLong, 1, uint32_t(Side) * Side * 3}},
            std::vector<uint8_t>(4096, 0x80)),
       "", 1, kRefusedMiB},
      {"cut.gif", WithoutLast(GifFrame(Side, Side, Side, Side, false), 2), "",
       1, kRefusedMiB},
      {"cut.pcx", PcxTrueColour(Side, Side), "", 1, kRefusedMiB},
      // A TGA that ends early shows white where its data ends.
      {"cut.tga",
       [&] {
         std::vector<uint8_t> Data = TgaHeader(2, Side, Side, 24);
         Data.resize(Data.size() + 3 * Side * 2, 0x40);
         return Data;
       }(),
       "", 3, kShownMiB},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string File = Write(C.Name, C.Data);
    std::vector<std::string> Env = {"KERFA_MAX_PIXELS="};
    if (*C.Env) Env.push_back(C.Env);
    const TMeasured M =
        CutMeasured({"--split", "1x16", "--boxes", "0", File, Dir.File("t.bmp")},
                    Env);
    EXPECT_EQ(M.Status, C.Status) << M.Err;
    EXPECT_LT(M.PeakMiB, C.MaxMiB);
    if (C.Status == 3)
      EXPECT_TRUE(M.Err.starts_with("kerfa-cut: warning: " + File +
                                    " ends early: rows "))
          << M.Err;
    else
      EXPECT_TRUE(M.Err.starts_with("kerfa-cut: cannot read " + File + ": "))
          << M.Err;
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
    if (R.Status == 1) {
      EXPECT_TRUE(R.Err.starts_with("kerfa-cut: ")) << R.Err;
    }
    if (Ext == ".grd") continue;
    // Read whole and written out, under the default limit of the machine's
    // memory: a picture, a picture with the early end told (3), or the
    // format's message, holding no more than the picture declared.
    const TMeasured M =
        CutMeasured({File, Dir.File("finding.bmp")}, {"KERFA_MAX_PIXELS="});
    EXPECT_TRUE(M.Status == 0 || M.Status == 1 || M.Status == 3)
        << M.Status << " " << M.Err;
    if (M.Status == 1) {
      EXPECT_TRUE(M.Err.starts_with("kerfa-cut: ")) << M.Err;
    }
    EXPECT_LT(M.PeakMiB, 1200);
    if (Ext != ".jpg") continue;
    // A lossless cut reads every coefficient of the file first.
    const TMeasured L = CutMeasured(
        {"--lossless", File, Dir.File("finding.jpg")}, {"KERFA_MAX_PIXELS="});
    EXPECT_TRUE(L.Status == 0 || L.Status == 1 || L.Status == 3)
        << L.Status << " " << L.Err;
    EXPECT_LT(L.PeakMiB, 1200);
  }
  EXPECT_GT(Count, 0);
}

}  // namespace
}  // namespace kerfa::test
