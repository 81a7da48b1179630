// The image holder's load/save dispatch: the extension rule, each format's
// error message, BMP written at 1 bit for two-colour pictures, 1-bit
// pictures expanded to black and white, and the values each path stores
// in the holder.
#include <gtest/gtest.h>
#include <jpeglib.h>
// jerror.h after jpeglib.h: the message codes name the library's failures.
#include <jerror.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "CodecOracle.h"
#include "MetafileRecords.h"
#include "QtSvgRendererScope.h"
#include "codecs/Bmp.h"
#include "codecs/Gif.h"
#include "codecs/ImageHolder.h"
#include "codecs/Jpeg.h"
#include "codecs/Pcx.h"
#include "codecs/Png.h"
#include "codecs/Targa.h"
#include "codecs/WebP.h"
#include "common/ByteStream.h"
#include "common/Exceptions.h"
#include "common/PixelBudget.h"
#include "support/TestData.h"

namespace kerfa {
namespace {

using test::TempDir;

// The two colours recur through the tests, so a test can tell whether a stored background or a
// pixel came from one picture or the other.
constexpr TColor kDarkBlue = RGB(0, 0, 128);
constexpr TColor kYellow = RGB(255, 255, 0);

// A Width x Height picture whose pixel (X, Y) is Colors[(X + Y) % size].
Bitmap Pattern(int32_t Width, int32_t Height, std::vector<TColor> Colors) {
  Bitmap Picture(Width, Height);
  for (int32_t Y = 0; Y < Height; ++Y)
    for (int32_t X = 0; X < Width; ++X)
      Picture.SetPixel(X, Y, Colors[size_t(X + Y) % Colors.size()]);
  return Picture;
}

// Gives the message of the Exception that the load throws. A load that succeeds returns
// "(loaded)", which matches no expected message, so the EXPECT_EQ that compares the result fails
// and shows that text. Any other exception type is not caught here and fails the test.
std::string ErrorOfLoading(TImageHolder& Holder, const std::string& Name) {
  try {
    Holder.LoadImageFile(Name);
  } catch (const Exception& E) {
    return E.what();
  }
  return "(loaded)";
}

uint16_t BmpBitCount(const std::vector<uint8_t>& File) {
  // The bit count is the little-endian 16-bit field at offset 28 of a BMP: the 14-byte file
  // header, then 14 bytes into the info header. at() throws on a file shorter than 30 bytes
  // instead of reading past the end.
  return uint16_t(File.at(28) | File.at(29) << 8);
}

TEST(ImageHolder, ExtensionIsLoweredAndTakenAfterTheLastFolder) {
  // Only a dot after the last '/' starts an extension: "dir.d/name" has none, while
  // "dir.d/.hidden" takes the whole leaf. A lone trailing dot is kept as ".". The multi-byte UTF-8
  // letters pass through unchanged.
  const std::pair<const char*, const char*> Cases[] = {
      {"PICTURE.JPG", ".jpg"},
      {"/a/b/photo.Jpeg", ".jpeg"},
      {"x.tar.GZ", ".gz"},
      {"name", ""},
      {"dir.d/name", ""},
      {"dir.d/.hidden", ".hidden"},
      {"trailing.", "."},
      {"\xC3\x84.TIF", ".tif"},
      {"caf\xC3\x89.\xC3\x89", ".\xC3\x89"},  // only ASCII letters lowered
  };
  for (const auto& [Name, Ext] : Cases)
    EXPECT_EQ(FileExtension(Name), Ext) << Name;
}

TEST(ImageHolder, FormatOfAName) {
  using enum TImageFormat;
  // Any name not on the dispatcher's list falls back to BMP, including ".jpe", a folder named
  // ".tif" and a file with no extension. " g.tga\t" shows that surrounding whitespace is dropped
  // before the extension is taken. "h.tga.bmp" shows that only the last extension counts.
  const std::pair<const char*, TImageFormat> Cases[] = {
      {"PICTURE.JPG", ifJpeg}, {"a.jpeg", ifJpeg},     {"a.jpe", ifBmp},
      {"b.TIFF", ifTiff},      {"c.pcx", ifPcx},       {"d.Gif", ifGif},
      {"e.wmf", ifMetafile},   {"f.EMF", ifMetafile},  {"g.TGA", ifTga},
      {" g.tga\t", ifTga},     {"dir.tif/pic", ifBmp}, {"h.tga.bmp", ifBmp},
      {"i.PNG", ifPng},        {"j.webp", ifWebP},     {"noext", ifBmp},
  };
  for (const auto& [Name, Format] : Cases)
    EXPECT_EQ(ImageFormatOf(Name), Format) << Name;
}

// A run-length TGA file written by Pillow, not by our own encoder, loads
// through the holder like any other format.
TEST(ImageHolder, TgaTakesTheSameRoadAsTheOthers) {
  // Pillow writes the TGA, so the reader is tested against a file from an encoder outside this
  // code base.
  if (!test::HavePillow()) GTEST_SKIP() << "Pillow missing";
  TempDir Dir;
  const Bitmap Picture = Pattern(5, 3, {kDarkBlue, kYellow, RGB(1, 2, 3)});
  test::WritePpm(Picture, Dir.File("p.ppm"));
  // The PPM holds the exact pixels for Pillow to convert, and the saved TGA is named in capitals
  // so the case of the extension is exercised as well.
  ASSERT_EQ(
      test::RunCommand(std::string(test::kPython) +
                       " -c 'import sys; from PIL import Image; "
                       "Image.open(sys.argv[1]).save(sys.argv[2], "
                       "compression=\"tga_rle\")' '" +
                       Dir.File("p.ppm") + "' '" + Dir.File("p.TGA") + "'"),
      0);
  EXPECT_EQ(ReadFileBytes(Dir.File("p.TGA"))[2], 10);  // run-length
  TImageHolder Holder;
  Holder.LoadImageFile(Dir.File("p.TGA"));
  EXPECT_EQ(Holder.GetBitmap(), Picture);
}

TEST(ImageHolder, JpegLoadsWhateverTheCaseOfItsExtension) {
  TempDir Dir;
  const std::vector<uint8_t> Jpeg =
      EncodeJpeg(Pattern(20, 10, {kYellow}), 72, 144, 90);
  WriteFileBytes(Dir.File("PICTURE.JPG"), Jpeg);
  TImageHolder Holder;
  Holder.LoadImageFile(Dir.File("PICTURE.JPG"));
  EXPECT_EQ(Holder.GetBitmap().Width(), 20);
  EXPECT_EQ(Holder.GetBitmap().Height(), 10);
  EXPECT_EQ(Holder.GetBitmap().Format(), PixelFormat::pf24bit);
  EXPECT_EQ(Holder.HorizontalResolution(), 72);
  EXPECT_EQ(Holder.VerticalResolution(), 144);

  // The same file named .jpe is not a JPEG to the dispatcher.
  WriteFileBytes(Dir.File("picture.jpe"), Jpeg);
  // The bytes are a valid JPEG, but ".jpe" dispatches to the BMP reader, which rejects them with
  // its own message.
  EXPECT_EQ(ErrorOfLoading(Holder, Dir.File("picture.jpe")),
            "unrecognized BMP");
}

TEST(ImageHolder, EachPathFailsWithItsFormatsMessage) {
  TempDir Dir;
  // One valid BMP is written under every other format's extension, so each failure comes from the
  // reader chosen by the name and not from damaged data.
  const std::vector<uint8_t> Bmp = EncodeBmp(Pattern(4, 4, {kYellow}));
  const std::pair<const char*, const char*> Cases[] = {
      {"bmp.tif", "unrecognized TIFF"},
      {"bmp.tiff", "unrecognized TIFF"},
      {"bmp.gif", "unrecognized GIF"},
      {"bmp.pcx", "unrecognized PCX"},
      {"bmp.jpg", "unrecognized JPEG"},
      {"bmp.jpeg", "unrecognized JPEG"},
      {"bmp.wmf", "unrecognized WMF or EMF"},
      {"bmp.emf", "unrecognized WMF or EMF"},
  };
  TImageHolder Holder;
  // These values are set before any load so the test can check at the end that a failed load does
  // not overwrite them.
  Holder.SetHorizontalResolution(300);
  Holder.SetVerticalResolution(200);
  Holder.SetBackground(kDarkBlue);
  for (const auto& [Name, Message] : Cases) {
    WriteFileBytes(Dir.File(Name), Bmp);
    EXPECT_EQ(ErrorOfLoading(Holder, Dir.File(Name)), Message) << Name;
  }
  // An empty file that exists reaches the JPEG reader and fails as "unrecognized JPEG", not as a
  // file that cannot be opened.
  WriteFileBytes(Dir.File("empty.jpg"), {});
  EXPECT_EQ(ErrorOfLoading(Holder, Dir.File("empty.jpg")), "unrecognized JPEG");
  WriteFileBytes(Dir.File("text.bmp"), std::vector<uint8_t>{'h', 'i'});
  EXPECT_EQ(ErrorOfLoading(Holder, Dir.File("text.bmp")), "unrecognized BMP");
  // A failed load leaves what had been stored before.
  EXPECT_EQ(Holder.HorizontalResolution(), 300);
  EXPECT_EQ(Holder.VerticalResolution(), 200);
  EXPECT_EQ(Holder.Background(), kDarkBlue);
}

// Each codec's failure, whatever its reason, reaches the user through the
// one table of the dispatch: damaged files of every format read by name,
// pictures over the pixel budget, and the encoders' refusals.
TEST(ImageHolder, CodecFailuresBecomeTheFormatsMessages) {
  TempDir Dir;
  const Bitmap Small = Pattern(4, 4, {kDarkBlue, kYellow, RGB(1, 2, 3)});
  // Patched overwrites Data at offset At with Bytes and does not insert; Data is taken by value,
  // so each encoded original stays intact for the other cases.
  auto Patched = [](std::vector<uint8_t> Data, size_t At,
                    std::vector<uint8_t> Bytes) {
    std::copy(Bytes.begin(), Bytes.end(), Data.begin() + At);
    return Data;
  };
  auto Cut = [](std::vector<uint8_t> Data, size_t Size) {
    Data.resize(Size);
    return Data;
  };
  const std::vector<uint8_t> Jpeg = EncodeJpeg(Small, 72, 72, 75);
  const std::vector<uint8_t> Bmp = EncodeBmp(Small);
  const std::vector<uint8_t> Pcx = EncodePcx(Small, 72, 72);
  const std::vector<uint8_t> Png = EncodePng(Small, 0, 0);
  const std::vector<uint8_t> WebP =
      EncodeWebP(Small, TWebPCompression::Lossless, 0);
  const std::vector<uint8_t> Tga = EncodeTga(Small);
  const std::vector<uint8_t> Gif = EncodeGif(Small, {});
  // 4 x 4 gives 16 pixels, one over the budget of 15 that the flagged cases set.
  const std::string Budget =
      " image too large: 4 x 4 pixels, over the limit of 15 pixels "
      "(KERFA_MAX_PIXELS)";
  const std::string BitmapLimit =
      " pixels, over the bitmap's limit of 65535 pixels a side and 1 GiB";
  // The frame header's marker; the width comes 7 bytes after it.
  const uint8_t Sof[] = {0xFF, 0xC0};
  // The SOF0 segment holds the marker, a 2-byte length, 1 byte of precision, the 2-byte height and
  // then the 2-byte width. The width therefore starts at SofAt + 7, which the "wide.jpg" case
  // overwrites with 0xFFFF (65535).
  const size_t SofAt = size_t(
      std::search(Jpeg.begin(), Jpeg.end(), std::begin(Sof), std::end(Sof)) -
      Jpeg.begin());
  struct Case {
    const char* Name;
    std::vector<uint8_t> Data;
    std::string Message;
    // When set, the loop below lowers the pixel budget for that case only.
    bool SmallBudget = false;
  };
  const Case Cases[] = {
      // Cut short.
      {"cut.tga", Cut(Tga, 17), "unrecognized TGA"},
      {"cut.gif", Cut(Gif, 8), "unrecognized GIF"},
      {"cut.pcx", Cut(Pcx, 130), "unrecognized PCX"},
      {"cut.png", Cut(Png, 20), "unrecognized PNG"},
      {"cut.webp", Cut(WebP, 12), "unrecognized WebP"},
      {"cut.bmp", Cut(Bmp, Bmp.size() - 1), "unrecognized BMP"},
      {"cut.tif", {'I', 'I', 42, 0, 8, 0}, "unrecognized TIFF"},
      // A header that breaks the format.
      {"header.jpg", Cut(Jpeg, 12), "unrecognized JPEG"},
      {"header.emf", Patched(test::MakeEmf(), 40, {'X'}),
       "unrecognized WMF or EMF"},
      // Variants no codec here reads: four planes, two planes, one plane
      // of 2 bits, a BMP compression no reader knows.
      {"planes.pcx", Patched(Pcx, 65, {4}), "unrecognized PCX"},
      {"twoplanes.pcx", Patched(Pcx, 65, {2}), "unrecognized PCX"},
      {"cga.pcx", Patched(Patched(Pcx, 65, {1}), 3, {2}), "unrecognized PCX"},
      {"compression7.bmp", Patched(Bmp, 30, {7}), "unrecognized BMP"},
      // Beyond what a bitmap can be, or the format allows, before any
      // budget: the message names the limit all the same.
      {"huge.bmp", Patched(Bmp, 18, {0x60, 0xEA, 0, 0, 0x60, 0xEA}),
       "BMP image too large: 60000 x 60000" + BitmapLimit},
      {"huge.tga", Patched(Tga, 12, {0xFF, 0xFF, 0xFF, 0xFF}),
       "TGA image too large: 65535 x 65535" + BitmapLimit},
      {"wide.jpg", Patched(Jpeg, SofAt + 7, {0xFF, 0xFF}),
       "JPEG image too large: 65535 x 4 pixels, over the format's limit of "
       "65500 pixels a side"},
      // Over a budget of 15 pixels.
      {"small.bmp", Bmp, "BMP" + Budget, true},
      {"small.pcx", Pcx, "PCX" + Budget, true},
      {"small.png", Png, "PNG" + Budget, true},
      {"small.webp", WebP, "WebP" + Budget, true},
      {"small.tga", Tga, "TGA" + Budget, true},
      {"small.gif", Gif, "GIF" + Budget, true},
      {"small.jpg", Jpeg, "JPEG" + Budget, true},
  };
  TImageHolder Holder;
  for (const Case& C : Cases) {
    WriteFileBytes(Dir.File(C.Name), C.Data);
    // The variable is removed again after every case, so the budget of 15 never reaches an
    // unflagged case or a later test.
    if (C.SmallBudget) setenv(kMaxPixelsVariable, "15", 1);
    EXPECT_EQ(ErrorOfLoading(Holder, Dir.File(C.Name)), C.Message) << C.Name;
    unsetenv(kMaxPixelsVariable);
  }

  // The encoders' refusals: a picture without pixels, one over the WebP
  // format's limit.
  auto ErrorOfSaving = [&](auto Save) -> std::string {
    try {
      Save();
    } catch (const Exception& E) {
      return E.what();
    }
    return "(saved)";
  };
  // GetBitmap returns a writable reference, so assigning through it replaces the picture that the
  // save calls below encode.
  Holder.GetBitmap() = Bitmap();
  EXPECT_EQ(
      ErrorOfSaving([&] { Holder.SaveJpegFile(Dir.File("empty.jpg"), 50); }),
      "unrecognized JPeg - JPEG error #" + std::to_string(JERR_EMPTY_IMAGE));
  EXPECT_EQ(ErrorOfSaving([&] {
              Holder.SavePngFile(Dir.File("empty.png"));
            }).rfind("PNG encoder error: ", 0),
            0u);
  EXPECT_EQ(ErrorOfSaving([&] {
              Holder.SaveWebPFile(Dir.File("empty.webp"),
                                  TWebPCompression::Lossless, 0);
            }),
            "WebP encoder error");
  // 16384 is one pixel over the WebP limit of 16383 a side.
  Holder.GetBitmap() = Bitmap(16384, 1);
  EXPECT_EQ(ErrorOfSaving([&] { Holder.SaveImageFile(Dir.File("wide.webp")); }),
            "WebP image too large: 16384 x 1 pixels, over the format's limit "
            "of 16383 pixels a side");
}

TEST(ImageHolder, MissingFilesKeepTheirOwnErrorOnlyOnJpegAndBmpPaths) {
  TempDir Dir;
  TImageHolder Holder;
  // Only the JPEG path and the BMP path, including a name with no extension, which dispatches to
  // BMP, report the file that could not be opened. The other paths report their format's
  // "unrecognized" message even for a missing file.
  const std::pair<const char*, std::string> Cases[] = {
      {"absent.jpg", "Cannot open file " + Dir.File("absent.jpg")},
      {"absent.bmp", "Cannot open file " + Dir.File("absent.bmp")},
      {"absent", "Cannot open file " + Dir.File("absent")},
      {"absent.tif", "unrecognized TIFF"},
      {"absent.pcx", "unrecognized PCX"},
      {"absent.gif", "unrecognized GIF"},
      {"absent.wmf", "unrecognized WMF or EMF"},
  };
  for (const auto& [Name, Message] : Cases)
    EXPECT_EQ(ErrorOfLoading(Holder, Dir.File(Name)), Message) << Name;
}

TEST(ImageHolder, SavingByExtensionWritesBmpForEveryOtherName) {
  TempDir Dir;
  TImageHolder Holder;
  // Three colours keep the picture off the 1-bit path, so each file here is expected at 24 bits.
  Holder.GetBitmap() = Pattern(5, 3, {kDarkBlue, kYellow, RGB(1, 2, 3)});
  for (const char* Name : {"slice.tif", "slice.tiff", "slice.bmp", "slice",
                           "slice.tga", "slice.jpe"}) {
    Holder.SaveImageFile(Dir.File(Name));
    const std::vector<uint8_t> File = ReadFileBytes(Dir.File(Name));
    // An ASSERT stops the iteration before BmpBitCount reads bytes 28 and 29 of a short file.
    ASSERT_GE(File.size(), 30u) << Name;
    EXPECT_EQ(File[0], 'B') << Name;
    EXPECT_EQ(File[1], 'M') << Name;
    EXPECT_EQ(BmpBitCount(File), 24) << Name;
    EXPECT_EQ(DecodeBmp(File), Holder.GetBitmap()) << Name;
  }
}

// A two-colour slice is written at 1 bit in its own two colours, the
// darker at index 0; other readers (Pillow) see the slice's colours too.
TEST(ImageHolder, TwoColourBmpIsOneBitWithTheDarkerColourFirst) {
  struct Case {
    const char* Name;
    std::vector<TColor> Colors;  // top-left first
    uint16_t BitCount;
    // Checked only when BitCount is 1; the 0 in the 24-bit cases is never read.
    TColor Darker;  // the colour of table entry 0
  };
  const Case Cases[] = {
      {"yellow first", {kYellow, kDarkBlue}, 1, kDarkBlue},
      {"blue first", {kDarkBlue, kYellow}, 1, kDarkBlue},
      {"red and yellow", {RGB(220, 20, 30), kYellow}, 1, RGB(220, 20, 30)},
      // 30 R = 59 G: equal brightness keeps the top-left colour at bit 0.
      {"equal brightness", {RGB(59, 0, 0), RGB(0, 30, 0)}, 1, RGB(59, 0, 0)},
      {"one colour", {kYellow}, 24, 0},
      {"three colours", {kYellow, kDarkBlue, clWhite}, 24, 0},
  };
  TempDir Dir;
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TImageHolder Holder;
    // An 11 x 3 picture of the case's colours, with the first colour at the top-left pixel, since
    // (0 + 0) % size = 0.
    Holder.GetBitmap() = Pattern(11, 3, C.Colors);
    const std::string Name = Dir.File("two.bmp");
    Holder.SaveBmpFile(Name);
    const std::vector<uint8_t> File = ReadFileBytes(Name);
    ASSERT_EQ(BmpBitCount(File), C.BitCount);
    if (C.BitCount == 1) {
      // Entry 0 of the table, blue, green, red.
      EXPECT_EQ(RGB(File[56], File[55], File[54]), C.Darker);
    }
    // The tolerance of 0 requires the decoded file to reproduce every pixel exactly, whatever the
    // bit depth.
    EXPECT_TRUE(test::MatchesReference(DecodeBmp(File),
                                       test::ToRgba(Holder.GetBitmap()), 0));
    if (test::HavePillow()) {
      EXPECT_TRUE(test::MatchesReference(Holder.GetBitmap(),
                                         test::DecodeWithPillow(Dir, Name), 0));
    }
  }
}

// A 1-bit file shows the colours of its table, whichever way round they
// are, as other readers show it (Pillow agrees where it is installed).
TEST(ImageHolder, OneBitBmpLoadsInItsTablesColours) {
  // The first and last tables hold the same two colours in opposite order, so a reader that
  // ignored the table and assumed fixed black and white would fail one of them.
  const std::array<TColor, 2> Tables[] = {
      {clWhite, clBlack}, {RGB(255, 0, 0), RGB(0, 255, 0)}, {clBlack, clWhite}};
  TempDir Dir;
  for (const auto& Table : Tables) {
    Bitmap OneBit(11, 2, PixelFormat::pf1bit);
    OneBit.SetPalette(Table);
    const auto ColourAt = [&](int32_t X, int32_t Y) {
      // Table[1] where (7X + Y) % 3 == 0, Table[0] elsewhere. For example, (0, 0) gives 0 and
      // takes Table[1]; (1, 0) gives 7 % 3 = 1 and takes Table[0]; (1, 2) gives 9 % 3 = 0 and
      // takes Table[1].
      return Table[(X * 7 + Y) % 3 == 0 ? 1 : 0];
    };
    for (int32_t Y = 0; Y < 2; ++Y)
      for (int32_t X = 0; X < 11; ++X) OneBit.SetPixel(X, Y, ColourAt(X, Y));
    const std::string File = Dir.File("one.bmp");
    WriteFileBytes(File, EncodeBmp(OneBit));
    TImageHolder Holder;
    Holder.LoadImageFile(File);
    const Bitmap& Loaded = Holder.GetBitmap();
    // The holder expands the 1-bit picture to 24 bits, so the comparisons below are against the
    // table's actual colours.
    ASSERT_EQ(Loaded.Format(), PixelFormat::pf24bit);
    ASSERT_EQ(Loaded.Width(), 11);
    for (int32_t Y = 0; Y < 2; ++Y)
      for (int32_t X = 0; X < 11; ++X)
        EXPECT_EQ(Loaded.Pixel(X, Y), ColourAt(X, Y)) << X << "," << Y;
    if (test::HavePillow()) {
      EXPECT_TRUE(
          test::MatchesReference(Loaded, test::DecodeWithPillow(Dir, File), 0));
    }
  }
}

// A run-length BMP cut short, and the first picture of a bitmap array,
// reach the holder: the one with its unset pixels transparent and an early
// end to tell (its top rows are missing: the picture is incomplete), the
// other whole.
TEST(ImageHolder, RunLengthBmpCutShortAndBitmapArraysLoad) {
  const std::string Fixtures =
      std::string(KERFA_SOURCE_DIR) + "/tests/codecs/fixtures/bmp/";
  TImageHolder Holder;
  // Reading through the holder's ImageIO records where the data ran out on the holder itself, so
  // MissingFromRow is queried on the holder and not on the returned picture.
  const TLoadedPicture Cut =
      Holder.ImageIO().ReadImageFile(Fixtures + "rle8-cut-short.bmp");
  EXPECT_EQ(Holder.MissingFromRow(), std::optional<int32_t>(5));
  EXPECT_FALSE(Cut.Alpha.Empty());
  const TLoadedPicture Array =
      Holder.ImageIO().ReadImageFile(Fixtures + "os2-bitmap-array.bmp");
  // The whole file read next clears the value left by the cut file, so each read sets or resets
  // it.
  EXPECT_FALSE(Holder.MissingFromRow());
  EXPECT_EQ(Array.Picture.Width(), 7);
  EXPECT_TRUE(Array.Alpha.Empty());
}

TEST(ImageHolder, JpegSavedByExtensionUsesQualityFiftyAndTheResolution) {
  TempDir Dir;
  TImageHolder Holder;
  Holder.GetBitmap() = Pattern(16, 16, {kYellow, kDarkBlue, RGB(9, 200, 40)});
  Holder.SetHorizontalResolution(72);
  Holder.SetVerticalResolution(96);
  // The save by extension is compared byte for byte with explicit saves at quality 50 and 90,
  // which pins down the quality that the by-extension path uses.
  Holder.SaveImageFile(Dir.File("slice.jpg"));
  Holder.SaveJpegFile(Dir.File("q50.jpg"), 50);
  Holder.SaveJpegFile(Dir.File("q90.jpg"), 90);
  const std::vector<uint8_t> ByExtension = ReadFileBytes(Dir.File("slice.jpg"));
  EXPECT_EQ(ByExtension, ReadFileBytes(Dir.File("q50.jpg")));
  EXPECT_NE(ByExtension, ReadFileBytes(Dir.File("q90.jpg")));
  // Decoding the saved file confirms that the holder's resolutions were written into the JPEG.
  const TJpegImage Back = DecodeJpeg(ByExtension);
  EXPECT_EQ(Back.HorizontalResolution, 72);
  EXPECT_EQ(Back.VerticalResolution, 96);
}

TEST(ImageHolder, PcxRoundTripCarriesTheResolution) {
  TempDir Dir;
  TImageHolder Holder;
  const Bitmap Picture = Pattern(7, 5, {kYellow, kDarkBlue, RGB(9, 200, 40)});
  Holder.GetBitmap() = Picture;
  Holder.SetHorizontalResolution(150);
  Holder.SetVerticalResolution(75);
  // The capital ".PCX" still selects the PCX writer on save and the PCX reader on load.
  Holder.SaveImageFile(Dir.File("slice.PCX"));
  TImageHolder Loaded;
  Loaded.LoadImageFile(Dir.File("slice.PCX"));
  EXPECT_EQ(Loaded.GetBitmap(), Picture);
  EXPECT_EQ(Loaded.HorizontalResolution(), 150);
  EXPECT_EQ(Loaded.VerticalResolution(), 75);
}

TEST(ImageHolder, GifBackgroundComesFromTheTransparentColour) {
  TempDir Dir;
  TImageHolder Holder;
  // The picture contains no dark blue, so the dark blue that the loaded holder reports as its
  // background can only come from the saved file.
  Holder.GetBitmap() = Pattern(6, 4, {kYellow, RGB(9, 200, 40)});
  Holder.SetBackground(kDarkBlue);
  Holder.SaveGifFile(Dir.File("t.gif"), false, 0, true, 0, 0);
  TImageHolder Loaded;
  Loaded.LoadImageFile(Dir.File("t.gif"));
  EXPECT_EQ(Loaded.Background(), kDarkBlue);
  EXPECT_EQ(Loaded.GetBitmap(), Holder.GetBitmap());
}

TEST(ImageHolder, GifWithoutImageLoadsEmptyWithTheScreenBackground) {
  // GIF89a, 2 x 2 screen, global table of two entries, background index 1
  // (red), then the trailer.
  const std::vector<uint8_t> Gif = {'G', 'I', 'F', '8',  '9', 'a', 2,
                                    0,   2,   0,   0x80, 1,   0,   0,
                                    0,   0,   255, 0,    0,   0x3B};
  TempDir Dir;
  WriteFileBytes(Dir.File("none.gif"), Gif);
  TImageHolder Holder;
  // The holder is filled first so the test shows that the load replaces the picture with an empty
  // one and does not keep the old one.
  Holder.GetBitmap() = Pattern(3, 3, {kYellow});
  Holder.LoadImageFile(Dir.File("none.gif"));
  EXPECT_TRUE(Holder.GetBitmap().Empty());
  EXPECT_EQ(Holder.Background(), RGB(255, 0, 0));
}

TEST(ImageHolder, MetafilesLoadOnePixelSmallerThanTheirSize) {
  // The scope object lives for the whole loop, so both metafiles are rendered while it exists.
  test::TQtSvgRendererScope Renderer;
  TempDir Dir;
  WriteFileBytes(Dir.File("pic.WMF"), test::MakeWmf());
  WriteFileBytes(Dir.File("pic.emf"), test::MakeEmf());
  for (const char* Name : {"pic.WMF", "pic.emf"}) {
    TImageHolder Holder;
    Holder.LoadImageFile(Dir.File(Name));
    // The test expects 99 x 49, one pixel less than the size each metafile gives on each side, and
    // red at (25, 20) inside the drawing.
    EXPECT_EQ(Holder.GetBitmap().Width(), 99) << Name;
    EXPECT_EQ(Holder.GetBitmap().Height(), 49) << Name;
    EXPECT_EQ(Holder.GetBitmap().Pixel(25, 20), RGB(255, 0, 0)) << Name;
  }
}

TEST(ImageHolder, BilevelTiffIsExpandedAndCarriesItsResolution) {
  if (!test::HaveProgram("/usr/bin/python3") ||
      test::RunCommand("/usr/bin/python3 -c 'import PIL'") != 0)
    GTEST_SKIP() << "Pillow not installed";
  TempDir Dir;
  // 11 x 3, white where (x + y) % 3 == 0, at 200 x 100 dots per inch.
  const std::string Script =
      "from PIL import Image\n"
      "im = Image.new('1', (11, 3))\n"
      "for y in range(3):\n"
      "  for x in range(11):\n"
      "    im.putpixel((x, y), 1 if (x + y) % 3 == 0 else 0)\n"
      "im.save('" +
      Dir.File("bw.tif") + "', dpi=(200, 100))\n";
  WriteFileBytes(Dir.File("make.py"),
                 std::vector<uint8_t>(Script.begin(), Script.end()));
  ASSERT_EQ(test::RunCommand("/usr/bin/python3 '" + Dir.File("make.py") + "'"),
            0);
  TImageHolder Holder;
  Holder.LoadImageFile(Dir.File("bw.tif"));
  const Bitmap& Loaded = Holder.GetBitmap();
  // The bilevel TIFF is expanded to 24 bits, so each pixel reads as clWhite or clBlack.
  ASSERT_EQ(Loaded.Format(), PixelFormat::pf24bit);
  ASSERT_EQ(Loaded.Width(), 11);
  ASSERT_EQ(Loaded.Height(), 3);
  for (int32_t Y = 0; Y < 3; ++Y)
    for (int32_t X = 0; X < 11; ++X)
      EXPECT_EQ(Loaded.Pixel(X, Y), (X + Y) % 3 == 0 ? clWhite : clBlack)
          << X << "," << Y;
  // The TIFF's 200 x 100 dots per inch arrive in the holder unswapped.
  EXPECT_EQ(Holder.HorizontalResolution(), 200);
  EXPECT_EQ(Holder.VerticalResolution(), 100);
}

TEST(ImageHolder, DispatcherWithoutHolderDoesNothing) {
  TempDir Dir;
  // An ImageIO with no holder attached keeps its own background, saves no file and returns from
  // loading a missing file without throwing.
  TImageIO Io;
  Io.SetBackground(kYellow);
  EXPECT_EQ(Io.Background(), kYellow);
  Io.SaveImageFile(Dir.File("never.bmp"));
  Io.SaveJpegFile(Dir.File("never.jpg"), 50);
  Io.LoadImageFile(Dir.File("absent.jpg"));
  EXPECT_FALSE(FileExists(Dir.File("never.bmp")));
  EXPECT_FALSE(FileExists(Dir.File("never.jpg")));

  TImageHolder Holder;
  // A holder's ImageIO is attached to that holder and has LZW off by default. A background set
  // through it lands in the holder.
  EXPECT_EQ(Holder.ImageIO().AttachedHolder(), &Holder);
  EXPECT_FALSE(Holder.ImageIO().UseLZW());
  Holder.ImageIO().SetBackground(kYellow);
  EXPECT_EQ(Holder.Background(), kYellow);
}

}  // namespace
}  // namespace kerfa
