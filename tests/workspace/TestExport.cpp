#include <QImageReader>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "TilesPicture.h"
#include "WorkspaceFixture.h"
#include "codecs/Bmp.h"
#include "codecs/CodecOracle.h"
#include "codecs/ImageHolder.h"
#include "codecs/Targa.h"
#include "common/ByteStream.h"
#include "workspace/SliceExport.h"

namespace kerfa::test {
namespace {

Bitmap Crop(const Bitmap& Source, const TSliceBox& R) {
  Bitmap Out(R.Right - R.Left, R.Bottom - R.Top);
  for (int32_t Y = 0; Y < Out.Height(); ++Y)
    for (int32_t X = 0; X < Out.Width(); ++X)
      Out.SetPixel(X, Y, Source.Pixel(R.Left + X, R.Top + Y));
  return Out;
}

Bitmap LoadTga(const std::string& FileName) {
  return DecodeTga(ReadFileBytes(FileName));
}

Bitmap LoadThroughHolder(const std::string& FileName) {
  TImageHolder Holder;
  Holder.LoadImageFile(FileName);
  return Holder.GetBitmap();
}

// The first bytes of a file, to tell formats apart.
std::string Magic(const std::string& FileName, size_t N) {
  const std::vector<uint8_t> Data = ReadFileBytes(FileName);
  return std::string(Data.begin(), Data.begin() + std::min(N, Data.size()));
}

struct ExportTest : WorkspaceFixture {
  TempDir Dir;
  TImageHolder Holder;

  // Three boxes side by side: columns 0..10, 10..25, 25..40.
  void LoadThreeBoxes() {
    Load(Tiles());
    Box.AddLine(Vertical(10, 0, 30));
    Box.AddLine(Vertical(25, 0, 30));
  }

  std::vector<std::string> Written() const {
    std::vector<std::string> Names;
    for (const auto& Entry : std::filesystem::directory_iterator(Dir.Path()))
      Names.push_back(Entry.path().filename().string());
    std::sort(Names.begin(), Names.end());
    return Names;
  }

  void ExpectBoxPixels(const Bitmap& Decoded, int32_t Index) {
    const Bitmap Expected = Crop(Box.SourceBitmap(), Box.Box(Index));
    ASSERT_EQ(Decoded.Width(), Expected.Width()) << "box " << Index;
    ASSERT_EQ(Decoded.Height(), Expected.Height()) << "box " << Index;
    for (int32_t Y = 0; Y < Expected.Height(); ++Y)
      for (int32_t X = 0; X < Expected.Width(); ++X)
        ASSERT_EQ(Decoded.Pixel(X, Y), Expected.Pixel(X, Y))
            << "box " << Index << " at (" << X << ", " << Y << ")";
  }
};

TEST(ExportNames, FormatCodeFollowsTheLastFourCharacters) {
  TTestServices Host{true};
  TKerfaBox Box(nullptr);
  EXPECT_EQ(Box.DropType(), 5);
  const std::pair<const char*, int> Cases[] = {
      {"/out/pic.tif", 0},  {"/out/pic.bmp", 1},  {"c:\\out\\PIC.Jpg", 2},
      {"/out/pic.GIF", 3},  {"/out/pic.pcx", 4},  {"/out/pic.jpeg", 5},
      {"/out/pic.tiff", 5}, {"/out/pic", 5},      {"/out/pic.tga", 6},
      {".gif", 3},          {"gif", 5},           {"", 5},
      {"/out/pic.PNG", 7},  {"/out/pic.webp", 8}, {"/out/picwebp", 5}};
  for (const auto& [Name, Code] : Cases) {
    Box.SetFileName(Name);
    EXPECT_EQ(Box.FileName(), Name);
    EXPECT_EQ(Box.DropType(), Code) << Name;
  }
  Box.SetFileName("/out/pic.bmp");
  EXPECT_EQ(Box.NumberedFileName(3), "/out/pic0003.bmp");
  // A grid may make more than 10,000 boxes: box 12345 must not take the
  // file of box 2345.
  EXPECT_EQ(Box.NumberedFileName(12345), "/out/pic12345.bmp");
  // Characters are code points: the four-character tail is not split.
  Box.SetFileName("/out/büro.gif");
  EXPECT_EQ(Box.NumberedFileName(7), "/out/büro0007.gif");
  // The one five-character extension stays whole.
  Box.SetFileName("/out/pic.WebP");
  EXPECT_EQ(Box.NumberedFileName(3), "/out/pic0003.WebP");
}

TEST_F(ExportTest, UnlockedCutWritesEveryBoxUnderNumberedNames) {
  LoadThreeBoxes();
  Box.SetFileName(Dir.File("pic.bmp"));
  Box.CutUnselectedBoxes();
  ASSERT_EQ(Box.BoxCount(), 3);
  EXPECT_EQ(Written(), (std::vector<std::string>{"pic0000.bmp", "pic0001.bmp",
                                                 "pic0002.bmp"}));
  for (int32_t I = 0; I < 3; ++I)
    ExpectBoxPixels(DecodeBmp(ReadFileBytes(Box.NumberedFileName(I))), I);
  // What was written and where is told in a note that asks for nothing.
  EXPECT_EQ(Host.Notes,
            (std::vector<std::string>{"3 files written to " + Dir.Path()}));
  EXPECT_TRUE(Host.Messages.empty());
}

// The note counts the files a cut wrote and names their folder, or the
// first file's folder and how many others there are; a cut that writes
// nothing says nothing.
TEST(ExportNotes, WrittenReportCountsFilesAndNamesTheirFolder) {
  const std::string Here = std::filesystem::current_path().string();
  const struct {
    std::vector<std::string> Files;
    std::string Report;
  } Cases[] = {
      {{}, ""},
      {{"/out/a.bmp"}, "1 file written to /out"},
      {{"/out/a.bmp", "/out/b.bmp"}, "2 files written to /out"},
      {{"/out/x/../a.bmp", "/out/./b.bmp"}, "2 files written to /out"},
      {{"/out/a.bmp", "/else/b.bmp", "/out/c.bmp"},
       "3 files written to /out and 1 other folder"},
      {{"/out/a.bmp", "/else/b.bmp", "/third/c.bmp", "/else/d.bmp"},
       "4 files written to /out and 2 other folders"},
      {{"a.bmp", "sub/b.bmp"},
       "2 files written to " + Here + " and 1 other folder"},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(WrittenReport(C.Files), C.Report) << C.Report;
}

// A grid kept from a larger picture may leave boxes with no pixel in the
// new one: they are not written (a JPEG writer would refuse them half way
// through the cut), and one note tells how many.
TEST_F(ExportTest, BoxesOutsideThePictureAreSkippedWithOneNote) {
  Box.ImageHolder = &Holder;
  Load(Plain(80, 60, RGB(200, 10, 10)));
  Box.AddLine(Horizontal(50, 0, 80));
  Box.AddLine(Vertical(20, 0, 50));
  Load(Tiles());  // 40 x 30: the line at row 50 lies below it
  Box.SetFileName(Dir.File("pic.jpg"));
  Box.CutUnselectedBoxes();
  ASSERT_EQ(Box.BoxCount(), 3);
  EXPECT_EQ(Written(),
            (std::vector<std::string>{"pic0000.jpg", "pic0001.jpg"}));
  EXPECT_EQ(Host.Messages,
            (std::vector<std::string>{
                "1 box lies outside the picture and was not written."}));
  EXPECT_EQ(Host.Notes,
            (std::vector<std::string>{"2 files written to " + Dir.Path()}));
}

TEST_F(ExportTest, LockedCutsFollowTheSelection) {
  LoadThreeBoxes();
  Box.ImageHolder = &Holder;
  Box.SetLockGrid(true);
  Box.Box(1).Selected = true;

  TempDir Other;
  Box.SetFileName(Dir.File("pic.bmp"));
  Box.CutUnselectedBoxes();
  EXPECT_EQ(Written(),
            (std::vector<std::string>{"pic0000.bmp", "pic0002.bmp"}));
  ExpectBoxPixels(DecodeBmp(ReadFileBytes(Dir.File("pic0002.bmp"))), 2);

  Box.SetFileName(Other.File("pic.bmp"));
  Box.CutSelectedBoxes();
  EXPECT_TRUE(std::filesystem::exists(Other.File("pic0001.bmp")));
  EXPECT_FALSE(std::filesystem::exists(Other.File("pic0000.bmp")));
  ExpectBoxPixels(DecodeBmp(ReadFileBytes(Other.File("pic0001.bmp"))), 1);
}

TEST_F(ExportTest, UnlockedSelectedCutAlsoWritesEveryBox) {
  LoadThreeBoxes();
  Box.SetFileName(Dir.File("pic.bmp"));
  Box.CutSelectedBoxes();
  EXPECT_EQ(Written().size(), 3u);
}

TEST_F(ExportTest, UserNamedBoxesAreWrittenUnderTheirOwnName) {
  LoadThreeBoxes();
  Box.ImageHolder = &Holder;
  Box.SetLockGrid(true);
  // The format of an untyped name follows the target; a ".tga" name is TGA
  // whatever the target says.
  Box.RenameBox(0, Dir.File("logo"));
  Box.RenameBox(2, Dir.File("side.tga"));
  Box.SetFileName(Dir.File("pic.gif"));
  Box.CutUnselectedBoxes();
  EXPECT_EQ(Written(),
            (std::vector<std::string>{"logo", "pic0001.gif", "side.tga"}));
  EXPECT_EQ(Magic(Dir.File("logo"), 6), "GIF89a");
  ExpectBoxPixels(LoadTga(Dir.File("side.tga")), 2);
  EXPECT_EQ(ReadFileBytes(Dir.File("side.tga"))[2], 10);  // run-length
}

// What Pillow reads from a GIF file: where its first image lies on the
// screen, its flags, and the image's own pixels (its palette colours).
struct TPillowGif {
  int32_t Left = -1, Top = -1;
  bool Interlaced = false, Transparent = false;
  RgbaImage Image;
};

TPillowGif ReadGifWithPillow(const TempDir& Dir, const std::string& FileName) {
  const std::string Png = Dir.File("pillow-gif.png");
  std::string Output;
  TPillowGif Gif;
  if (RunCommand(std::string(kPython) +
                     " -c 'import sys; from PIL import Image\n"
                     "im = Image.open(sys.argv[1]); box = im.tile[0][1]\n"
                     "print(box[0], box[1], int(im.tile[0][3][1]),"
                     " int(\"transparency\" in im.info))\n"
                     "im.convert(\"RGB\").crop(box).save(sys.argv[2])' '" +
                     FileName + "' '" + Png + "'",
                 &Output) != 0)
    return Gif;
  std::istringstream In(Output);
  int Interlaced = 0, Transparent = 0;
  In >> Gif.Left >> Gif.Top >> Interlaced >> Transparent;
  Gif.Interlaced = Interlaced != 0;
  Gif.Transparent = Transparent != 0;
  Gif.Image = LoadRgba(Png);
  return Gif;
}

// Every format's box is read back by a decoder nobody here wrote (Pillow;
// ImageMagick for the JPEG quality), so a writer given the wrong picture or
// options cannot agree with itself.
TEST_F(ExportTest, EachFormatGoesToItsWriterWithTheOptions) {
  if (!HavePillow() || !HaveImageMagick())
    GTEST_SKIP() << "Pillow or ImageMagick missing";
  Load(Tiles());
  Box.ImageHolder = &Holder;
  Box.SetOptions(1, 85, true, true, 3, 4);
  const Bitmap Expected = Tiles();  // no lines: one box, the whole picture
  TempDir Out;
  for (const char* Ext : {"bmp", "tif", "pcx", "tga", "png", "webp"}) {
    SCOPED_TRACE(Ext);
    Box.SetFileName(Out.File(std::string("pic.") + Ext));
    Box.CutUnselectedBoxes();
    EXPECT_TRUE(MatchesReference(
        Expected, DecodeWithPillow(Out, Box.NumberedFileName(0)), 0));
  }
  EXPECT_EQ(Magic(Out.File("pic0000.tif"), 2), "BM");
  EXPECT_EQ(Magic(Out.File("pic0000.png"), 4), "\x89PNG");
  EXPECT_EQ(Magic(Out.File("pic0000.webp"), 4), "RIFF");

  // GIF: with a transparent colour, placed at (3, 4); not interlaced, as
  // the interlaced option only counts for LZW coding, which the holder
  // never uses.
  Box.SetFileName(Out.File("pic.gif"));
  Box.CutUnselectedBoxes();
  const TPillowGif Gif = ReadGifWithPillow(Out, Out.File("pic0000.gif"));
  EXPECT_EQ(Gif.Left, 3);
  EXPECT_EQ(Gif.Top, 4);
  EXPECT_FALSE(Gif.Interlaced);
  EXPECT_TRUE(Gif.Transparent);
  EXPECT_TRUE(MatchesReference(Expected, Gif.Image, 0));

  // JPEG at the quality option's 85, as ImageMagick estimates it from the
  // quantisation tables.
  Box.SetFileName(Out.File("pic.jpg"));
  Box.CutUnselectedBoxes();
  std::string Quality;
  ASSERT_EQ(RunCommand("/usr/bin/identify -format %Q '" +
                           Out.File("pic0000.jpg") + "'",
                       &Quality),
            0);
  EXPECT_EQ(Quality, "85");
  EXPECT_TRUE(MatchesReference(
      Expected, DecodeWithPillow(Out, Out.File("pic0000.jpg")), 24));
}

TEST_F(ExportTest, CuttingLeavesTheHoldersBitmapAlone) {
  LoadThreeBoxes();
  Box.ImageHolder = &Holder;
  const Bitmap Held = Plain(7, 5, RGB(200, 10, 10));
  Holder.GetBitmap() = Held;
  TempDir Out;
  for (const char* Ext : {"bmp", "tif", "jpg", "gif", "pcx"}) {
    SCOPED_TRACE(Ext);
    Box.SetFileName(Out.File(std::string("pic.") + Ext));
    Box.CutUnselectedBoxes();
    ASSERT_TRUE(FileExists(Box.NumberedFileName(2)));
    EXPECT_EQ(Holder.GetBitmap(), Held);
  }
}

TEST(SliceExport, OneBitPictureWritesTheFilesOfItsColours) {
  // A bilevel picture is kept at 1 bit; every box of it, in every format,
  // must be the file its 24-bit picture gives. Boxes of both colours are
  // 1-bit BMP and PCX files made from its bits, boxes of one colour 24-bit.
  Bitmap Bits(45, 13, PixelFormat::pf1bit);
  Bits.SetPalette({RGB(16, 32, 48), RGB(64, 255, 128)});
  for (int32_t Y = 0; Y < Bits.Height(); ++Y)
    for (int32_t X = 0; X < Bits.Width(); ++X)
      Bits.SetPixel(X, Y,
                    X < 30 && (X * 7 + Y * 3) % 5 < 2 ? RGB(16, 32, 48)
                                                      : RGB(64, 255, 128));
  Bitmap Wide = Bits;
  Wide.SetPixelFormat(PixelFormat::pf24bit);

  struct Case {
    TSliceBox Box;
    int BmpBits;  // of the BMP file
  };
  auto At = [](int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
    TSliceBox B;
    B.Left = Left, B.Top = Top, B.Right = Right, B.Bottom = Bottom;
    return B;
  };
  const Case Boxes[] = {{At(0, 0, 45, 13), 1},
                        {At(3, 1, 20, 12), 1},  // starts inside a byte
                        {At(13, 0, 14, 13), 1},
                        {At(31, 2, 44, 11), 24}};  // one colour
  const std::pair<uint8_t, const char*> Formats[] = {
      {dtBmp, ".bmp"}, {dtPcx, ".pcx"}, {dtTif, ".tif"},   {dtJpg, ".jpg"},
      {dtGif, ".gif"}, {dtPng, ".png"}, {dtWebP, ".webp"}, {dtNone, ".tga"}};
  TempDir Dir;
  TImageHolder Holder;
  const TExportOptions Options;
  for (const Case& C : Boxes) {
    for (const auto& [Type, Ext] : Formats)
      for (TImageHolder* H : {&Holder, static_cast<TImageHolder*>(nullptr)}) {
        SCOPED_TRACE(testing::Message() << C.Box.Left << "," << C.Box.Top << Ext
                                        << (H ? "" : " no holder"));
        SaveBox({Bits, H, Type, Options}, C.Box,
                Dir.File(std::string("a") + Ext));
        SaveBox({Wide, H, Type, Options}, C.Box,
                Dir.File(std::string("b") + Ext));
        EXPECT_EQ(ReadFileBytes(Dir.File(std::string("a") + Ext)),
                  ReadFileBytes(Dir.File(std::string("b") + Ext)));
      }
    SaveBox({Bits, &Holder, dtBmp, Options}, C.Box, Dir.File("c.bmp"));
    EXPECT_EQ(ReadFileBytes(Dir.File("c.bmp"))[28], C.BmpBits);
  }
}

// A target whose extension names no format writes nothing, and says so
// rather than seeming to succeed.
TEST_F(ExportTest, UnknownFormatWritesNothingAndSaysSo) {
  LoadThreeBoxes();
  Box.ImageHolder = &Holder;
  Box.SetFileName(Dir.File("pic.jpeg"));
  for (bool Selected : {false, true}) {
    try {
      Selected ? Box.CutSelectedBoxes() : Box.CutUnselectedBoxes();
      ADD_FAILURE() << "the cut did not fail";
    } catch (const std::exception& E) {
      EXPECT_NE(std::string(E.what()).find(
                    "pic.0000jpeg: the target's extension names no format "
                    "Kerfa writes (.bmp, .gif, .jpg, .pcx, .png, .tga, .tif, "
                    ".webp)"),
                std::string::npos)
          << E.what();
    }
  }
  EXPECT_TRUE(Written().empty());
}

TEST_F(ExportTest, WithoutImageHolderEveryNameGetsBmp) {
  LoadThreeBoxes();
  Box.SetFileName(Dir.File("pic.gif"));
  Box.CutUnselectedBoxes();
  EXPECT_EQ(Magic(Dir.File("pic0001.gif"), 2), "BM");
  ExpectBoxPixels(DecodeBmp(ReadFileBytes(Dir.File("pic0001.gif"))), 1);
}

TEST_F(ExportTest, CutBoxAsksThenUsesTheNumberedName) {
  LoadThreeBoxes();
  Box.ImageHolder = &Holder;
  Box.SetLockGrid(true);
  Box.RenameBox(2, Dir.File("logo.bmp"));

  // No target ever chosen and the dialog cancelled: code 5, nothing.
  Box.CutBox(2);
  EXPECT_EQ(Host.SaveRequests.size(), 1u);
  EXPECT_TRUE(Written().empty());

  // Cancelled with an earlier target: the earlier target is used, with the
  // number even for a named box.
  Box.SetFileName(Dir.File("pic.bmp"));
  Box.CutBox(2);
  EXPECT_EQ(Written(), (std::vector<std::string>{"pic0002.bmp"}));

  Host.SaveAnswers.push_back({true, Dir.File("other"), 5});
  Box.CutBox(1);
  EXPECT_EQ(Box.FileName(), Dir.File("other.pcx"));
  ExpectBoxPixels(LoadThroughHolder(Dir.File("other0001.pcx")), 1);
}

TEST_F(ExportTest, DragFileGoesToALongTemporaryFolder) {
  // Deeper than any fixed 80-character buffer would hold.
  std::string Folder = Dir.Path();
  while (Folder.size() < 200) Folder += "/a-rather-long-temporary-folder-name";
  std::filesystem::create_directories(Folder);
  Host.TempFolder = Folder + "/";
  LoadThreeBoxes();
  Box.ImageHolder = &Holder;
  Box.DropExt = ".gif";

  // Unlocked: the boxes are built first.
  const std::string Name = Box.WriteDragFile(1);
  EXPECT_EQ(Name, Folder + "/Box0001.gif");
  EXPECT_EQ(Box.FileName(), Name);
  EXPECT_EQ(Box.DropType(), 3);
  ExpectBoxPixels(LoadThroughHolder(Name), 1);

  // A later cut writes numbered files next to it.
  Box.CutUnselectedBoxes();
  EXPECT_TRUE(std::filesystem::exists(Folder + "/Box00010002.gif"));

  // The drop types beyond the classic six are written in their format.
  Box.DropExt = ".png";
  const std::string Png = Box.WriteDragFile(2);
  EXPECT_EQ(Box.DropType(), 7);
  EXPECT_EQ(Magic(Png, 4), "\x89PNG");
  ExpectBoxPixels(LoadThroughHolder(Png), 2);
}

// Of a box named with a path, only the last part names the file of a drag:
// it stays in the temporary folder.
TEST_F(ExportTest, TheFileOfADragStaysInTheTemporaryFolder) {
  std::filesystem::create_directory(Dir.File("tmp"));
  Host.TempFolder = Dir.File("tmp") + "/";
  LoadThreeBoxes();
  Box.DropExt = ".bmp";
  Box.SetLockGrid(true);
  Box.RenameBox(1, "../dragesc");
  Box.RenameBox(2, "sub/inner");
  EXPECT_EQ(Box.WriteDragFile(1), Dir.File("tmp/dragesc.bmp"));
  EXPECT_EQ(Box.WriteDragFile(2), Dir.File("tmp/inner.bmp"));
  EXPECT_EQ(Written(), std::vector<std::string>{"tmp"});
  ExpectBoxPixels(DecodeBmp(ReadFileBytes(Dir.File("tmp/dragesc.bmp"))), 1);
}

// A disk that fills up part way through a cut: the files before stay
// whole, the one that failed is not there under its name (an older file of
// that name stays as it was), and the error says how far the cut got.
TEST_F(ExportTest, ACutStoppedByAFullDiskLeavesNoPartOfAFile) {
  LoadThreeBoxes();  // BMP files of 1014, 1494 and 1494 bytes
  Box.SetFileName(Dir.File("pic.bmp"));
  WriteFileBytes(Dir.File("pic0001.bmp"), std::vector<uint8_t>{'o', 'l', 'd'});
  std::string Error = "(cut)";
  try {
    const FileSizeLimit Full(1200);
    Box.CutUnselectedBoxes();
  } catch (const Exception& E) {
    Error = E.what();
  }
  EXPECT_EQ(Error, "Cannot write file " + Dir.File("pic0001.bmp") +
                       ": File too large\n1 of 3 files were written; " +
                       Dir.File("pic0001.bmp") +
                       " and the one after it were not.");
  EXPECT_EQ(Written(),
            (std::vector<std::string>{"pic0000.bmp", "pic0001.bmp"}));
  EXPECT_EQ(ReadFileBytes(Dir.File("pic0001.bmp")),
            (std::vector<uint8_t>{'o', 'l', 'd'}));
  ExpectBoxPixels(DecodeBmp(ReadFileBytes(Dir.File("pic0000.bmp"))), 0);
}

// Lines at one row with other starts (each on a vertical line) make boxes
// over the same pixels again and again, 8 times the picture here: the cut
// asks first and writes nothing unless told to go on.
TEST_F(ExportTest, ACutOfBoxesLyingOnOneAnotherAsksFirst) {
  Load(Gradient(64, 64));
  for (int32_t X = 4; X < 64; X += 4) Box.AddLine(Vertical(X, 0, 64));
  for (int32_t X = 0; X < 64; X += 4) Box.AddLine(Horizontal(1, X, 64));
  Box.SetFileName(Dir.File("pic.bmp"));
  Box.CutUnselectedBoxes();
  ASSERT_EQ(Host.Questions.size(), 1u);
  EXPECT_EQ(Host.Questions[0],
            "The 152 boxes to cut add up to 8 times the picture's 4096 "
            "pixels: they lie on one another, as lines drawn on top of each "
            "other make the same boxes again.\nCut them all the same?");
  EXPECT_TRUE(Written().empty());
  Host.YesNoAnswers = {true};
  Box.CutUnselectedBoxes();
  EXPECT_EQ(Written().size(), 152u);
  // A grid that cuts the picture into tiles asks nothing.
  Box.ClearGrid();
  Box.AddLine(Vertical(0, 0, 64));  // on the edge: its boxes come twice
  Box.AddLine(Horizontal(0, 0, 64));
  Box.CutUnselectedBoxes();
  EXPECT_EQ(Host.Questions.size(), 2u);
}

TEST_F(ExportTest, TargetDialogAnswers) {
  struct Case {
    TFileDialogAnswer Answer;
    std::string FileName;
  };
  const std::string D = Dir.Path();
  const Case Cases[] = {
      {{true, D + "/pic", 1}, D + "/pic.bmp"},
      {{true, D + "/pic", 2}, D + "/pic.tif"},
      {{true, D + "/pic", 3}, D + "/pic.jpg"},
      {{true, D + "/pic", 4}, D + "/pic.gif"},
      {{true, D + "/pic", 5}, D + "/pic.pcx"},
      {{true, D + "/pic", 6}, D + "/pic.tga"},
      {{true, D + "/pic", 7}, D + "/pic.png"},
      {{true, D + "/pic", 8}, D + "/pic.webp"},
      // A dot anywhere, also in a folder name, keeps the name as typed.
      {{true, D + "/my.folder/pic", 4}, D + "/my.folder/pic"},
      {{true, D + "/pic.gif", 1}, D + "/pic.gif"},
      // A cancelled dialog changes nothing.
      {{false, D + "/ignored", 1}, D + "/pic.gif"},
  };
  for (const Case& C : Cases) {
    Host.SaveAnswers.push_back(C.Answer);
    Box.ChooseTargetFile();
    EXPECT_EQ(Box.FileName(), C.FileName) << C.Answer.FileName;
  }
  ASSERT_FALSE(Host.SaveRequests.empty());
  EXPECT_EQ(Host.SaveRequests[0].Filter,
            "Bitmap (*.bmp)|*.bmp|TIFF (*.tif)|*.tif|JPEG (*.jpg)|*.JPG|"
            "GIF (*.gif)|*.gif|PCX (*.pcx)|*.pcx|TGA (*.tga)|*.tga|"
            "PNG (*.png)|*.png|WebP (*.webp)|*.webp");

  // The dot-less folder answer writes nothing, and the cut says why.
  LoadThreeBoxes();
  Box.ImageHolder = &Holder;
  std::filesystem::create_directory(D + "/my.folder");
  Host.SaveAnswers.push_back({true, D + "/my.folder/pic", 4});
  Box.ChooseTargetFile();
  EXPECT_EQ(Box.DropType(), 5);
  EXPECT_THROW(Box.CutUnselectedBoxes(), Exception);
  EXPECT_EQ(Written(), (std::vector<std::string>{"my.folder"}));
  EXPECT_TRUE(std::filesystem::is_empty(D + "/my.folder"));
}

TEST_F(ExportTest, OptionsRoundTrip) {
  uint8_t Filter = 9;
  int32_t Quality = -1, X = -1, Y = -1;
  bool Interlaced = true, Transparent = true;
  Box.GetOptions(Filter, Quality, Interlaced, Transparent, X, Y);
  EXPECT_EQ(Filter, 2);
  EXPECT_EQ(Quality, 50);
  EXPECT_FALSE(Interlaced);
  EXPECT_FALSE(Transparent);
  EXPECT_EQ(X, 0);
  EXPECT_EQ(Y, 0);
  Box.SetOptions(0, 95, true, false, -7, 12);
  Box.GetOptions(Filter, Quality, Interlaced, Transparent, X, Y);
  EXPECT_EQ(Filter, 0);
  EXPECT_EQ(Box.FilterColor(), 0);
  EXPECT_EQ(Quality, 95);
  EXPECT_TRUE(Interlaced);
  EXPECT_FALSE(Transparent);
  EXPECT_EQ(X, -7);
  EXPECT_EQ(Y, 12);
}

}  // namespace
}  // namespace kerfa::test
