// The format table: signatures that tell each format from every other, and
// the open dialog that offers every format read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MetafileRecords.h"
#include "codecs/Bmp.h"
#include "codecs/Gif.h"
#include "codecs/ImageFormat.h"
#include "codecs/Jpeg.h"
#include "codecs/Pcx.h"
#include "codecs/Png.h"
#include "codecs/Targa.h"
#include "codecs/WebP.h"
#include "common/ByteStream.h"
#include "support/TestData.h"

namespace kerfa {
namespace {

using enum TImageFormat;

// One file of each format, written by our encoders, by ImageMagick (TIFF)
// or by hand (metafiles): exactly its own row's signature accepts it.
TEST(FormatTable, EachSignatureTellsItsFormatOnly) {
  Bitmap Picture(6, 4);
  Picture.SetPixel(1, 1, RGB(200, 10, 30));
  std::vector<std::pair<TImageFormat, std::vector<uint8_t>>> Files = {
      {ifBmp, EncodeBmp(Picture)},
      {ifJpeg, EncodeJpeg(Picture, 72, 72, 75)},
      {ifPcx, EncodePcx(Picture, 72, 72)},
      {ifGif, EncodeGif(Picture, {})},
      {ifPng, EncodePng(Picture, 0, 0)},
      {ifWebP, EncodeWebP(Picture, TWebPCompression::Lossless, 0)},
      {ifMetafile, test::MakeWmf()},
      {ifMetafile, test::MakeEmf()},
  };
  test::TempDir Dir;
  for (const char* Tiff : {"le.tif", "be.tif"}) {
    const std::string Name = Dir.File(Tiff);
    const std::string Endian = Tiff[0] == 'l' ? "LSB" : "MSB";
    if (test::RunCommand("convert -size 3x2 xc:red -endian " + Endian + " " +
                         test::ShellQuote(Name)) == 0)
      Files.push_back({ifTiff, ReadFileBytes(Name)});
    else
      ADD_FAILURE() << "ImageMagick could not write " << Tiff;
  }
  for (const auto& [Format, Data] : Files) {
    SCOPED_TRACE(FormatRow(Format).Name);
    EXPECT_EQ(SniffFormat(Data), Format);
    for (const TFormatRow& Row : FormatTable()) {
      if (Row.Format != Format && Row.Sniff) {
        EXPECT_FALSE(Row.Sniff(Data)) << "also taken for " << Row.Name;
      }
    }
  }
  // TGA has no signature; nothing takes a TGA file for another format.
  EXPECT_EQ(SniffFormat(EncodeTga(Picture)), std::nullopt);
}

// kerfa-cut reads a file as its content shows: a signature first, the
// name's own format where its content has that signature too, the weak
// signatures only for a name that names no format, a TGA by its footer,
// and the name where nothing tells.
TEST(FormatTable, ContentTellsTheFormatBeforeTheName) {
  Bitmap Picture(6, 4);
  Picture.SetPixel(1, 1, RGB(200, 10, 30));
  std::vector<uint8_t> FooterTga = EncodeTga(Picture);
  for (int I = 0; I < 8; ++I) FooterTga.push_back(0);
  for (char C : std::string("TRUEVISION-XFILE.")) FooterTga.push_back(uint8_t(C));
  FooterTga.push_back(0);
  const struct {
    std::vector<uint8_t> Data;
    const char* Name;
    TImageFormat Expected;
  } Cases[] = {
      {EncodePng(Picture, 0, 0), "png.jpg", ifPng},
      {EncodePng(Picture, 0, 0), "png-without-extension", ifPng},
      {EncodeJpeg(Picture, 72, 72, 75), "jpeg.bmp", ifJpeg},
      {EncodeBmp(Picture), "bmp.bmp", ifBmp},
      {test::MakeEmf(), "emf.png", ifMetafile},
      {FooterTga, "tga-with-footer.jpg", ifTga},
      {EncodeTga(Picture), "tga-without-footer.tga", ifTga},
      {EncodeTga(Picture), "tga-without-footer.jpg", ifJpeg},
      {EncodePcx(Picture, 72, 72), "pcx-without-extension", ifPcx},
      // A PCX header's three bytes are too easily met at the start of a TGA.
      {EncodePcx(Picture, 72, 72), "pcx.tga", ifTga},
  };
  test::TempDir Dir;
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string Name = Dir.File(C.Name);
    WriteFileBytes(Name, C.Data);
    EXPECT_EQ(ContentFormatOf(Name), C.Expected);
  }
  EXPECT_EQ(ContentFormatOf(Dir.File("missing.gif")), ifGif);
}

// The open dialog's first entry takes every extension a picture is read by,
// and its last takes any file.
TEST(FormatTable, TheOpenDialogOffersEveryFormatRead) {
  const std::string Filter = OpenDialogFilter();
  const std::string First = Filter.substr(0, Filter.find('|', 13));
  ASSERT_EQ(First.rfind("All Formats |", 0), 0u) << Filter;
  for (const TFormatRow& Row : FormatTable())
    for (const std::string& Ext : Row.Extensions)
      EXPECT_NE((First + ";").find("*" + Ext + ";"), std::string::npos) << Ext;
  for (const char* Ext : {".png", ".webp", ".wmf", ".emf", ".jpeg", ".tiff"})
    EXPECT_NE(First.find(Ext), std::string::npos) << Ext;
  EXPECT_TRUE(Filter.ends_with("|All files (*.*)|*")) << Filter;
}

}  // namespace
}  // namespace kerfa
