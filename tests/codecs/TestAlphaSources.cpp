// Transparency as every format that carries it is read: one small file per
// way of storing alpha, made by Pillow or ImageMagick from one RGBA picture,
// whose alpha plane must be Pillow's RGBA reading of the same file, colour
// for colour (also under transparent pixels, where the format keeps them).
// A file whose pixels turn out all opaque carries no plane.
#include <gtest/gtest.h>

#include <string>

#include "CodecOracle.h"
#include "codecs/AlphaCompose.h"
#include "codecs/ImageFormat.h"
#include "codecs/Targa.h"

namespace kerfa {
namespace {

using test::RgbaImage;
using test::TempDir;

// Pillow's base picture `src`: 12 x 7, alpha 0, 64, 128, 200 and 255 in
// diagonal bands, every pixel of its own colour, transparent ones too.
// Then the case's statement writes `out`; write_bmp makes the BMP layouts
// that no tool here writes.
constexpr const char* kMake = R"PY(
import sys
from PIL import Image
W, H = 12, 7
src = Image.new("RGBA", (W, H))
for y in range(H):
    for x in range(W):
        a = [0, 0, 64, 128, 200, 255][(x + y) % 6]
        src.putpixel((x, y), ((x * 21) % 256, (y * 37) % 256,
                              (x * y * 5 + 30) % 256, a))

# A BMP of src with a HeaderSize-byte information header, 32-bit BITFIELDS
# with an alpha mask; with KeepAlpha False the alpha bytes are left zero.
def write_bmp(out, HeaderSize, KeepAlpha):
    import struct
    pixels = b"".join(bytes((b, g, r, a if KeepAlpha else 0))
                      for y in reversed(range(H)) for x in range(W)
                      for (r, g, b, a) in [src.getpixel((x, y))])
    head = struct.pack("<IiiHHIIiiII", HeaderSize, W, H, 1, 32, 3,
                       len(pixels), 0, 0, 0, 0)
    head += struct.pack("<IIII", 0xFF0000, 0xFF00, 0xFF, 0xFF000000)
    head += bytes(HeaderSize - len(head))
    offset = 14 + HeaderSize
    open(out, "wb").write(b"BM" + struct.pack("<IHHI", offset + len(pixels),
                                               0, 0, offset) + head + pixels)

out = sys.argv[1]
exec(sys.argv[2])
)PY";

// Pillow's statement, or "IM <arguments>" for ImageMagick, which reads the
// base picture from base.png and writes the file named last. Where Pillow
// reads no such file, it reads the one Oracle makes of the same pixels.
struct TAlphaSource {
  const char* Name;
  const char* File;
  const char* Make;
  bool Opaque = false;
  const char* Oracle = nullptr;
};

const TAlphaSource kSources[] = {
    {"PngRgba", "a.png", "src.save(out)"},
    {"PngGreyAlpha", "a.png", "src.convert('LA').save(out)"},
    // The colour key is the colour of pixel (3, 2).
    {"PngColourKey", "a.png",
     "im = src.convert('RGB'); im.save(out, "
     "transparency=im.getpixel((3, 2)))"},
    {"PngPaletteTrns", "a.png",
     "im = src.convert('RGB').quantize(16); "
     "im.save(out, transparency=bytes((i * 17) % 256 for i in range(16)))"},
    {"PngOpaqueRgba", "a.png", "src.putalpha(255); src.save(out)", true},
    {"WebPLossless", "a.webp", "src.save(out, lossless=True, exact=True)"},
    {"Tga32RunLength", "a.tga", "src.save(out, rle=True)"},
    {"Tga32Raw", "a.tga", "src.save(out)"},
    {"GifTransparentIndex", "a.gif",
     "im = src.convert('RGB').quantize(16); im.save(out, transparency=5)"},
    {"TiffUnassociated", "a.tif", "src.save(out)"},
    {"TiffAssociated", "a.tif", "IM -define tiff:alpha=associated"},
    {"BmpV5AlphaByImageMagick", "a.bmp", "IM -type TrueColorAlpha"},
    {"BmpV3Alpha", "a.bmp", "write_bmp(out, 56, True)", false,
     "write_bmp(out, 108, True)"},
    {"BmpV4Alpha", "a.bmp", "write_bmp(out, 108, True)"},
    {"BmpZeroAlphaIsOpaque", "a.bmp", "write_bmp(out, 124, False)", true},
};

class AlphaSources : public ::testing::TestWithParam<TAlphaSource> {};

bool MakeSource(const TempDir& Dir, const std::string& Make,
                const std::string& File) {
  const std::string Python =
      std::string(test::kPython) + " -c " + test::ShellQuote(kMake) + " ";
  if (Make.rfind("IM ", 0) != 0)
    return test::RunCommand(Python + test::ShellQuote(File) + " " +
                            test::ShellQuote(Make) + " 2>&1") == 0;
  const std::string Base = Dir.File("base.png");
  return test::RunCommand(Python + test::ShellQuote(Base) +
                          " 'src.save(out)' 2>&1") == 0 &&
         test::RunCommand(std::string(test::kImageMagick) + " " +
                          test::ShellQuote(Base) + " " + Make.substr(3) + " " +
                          test::ShellQuote(File) + " 2>&1") == 0;
}

// The plane as RGBA.
RgbaImage PlaneRgba(const Bitmap& Plane) {
  RgbaImage Image{Plane.Width(), Plane.Height(), {}};
  for (int32_t Y = 0; Y < Plane.Height(); ++Y) {
    const uint8_t* P = Plane.ScanLine(Y);
    for (int32_t X = 0; X < Plane.Width(); ++X, P += 4)
      Image.Rgba.insert(Image.Rgba.end(), {P[2], P[1], P[0], P[3]});
  }
  return Image;
}

::testing::AssertionResult SameRgba(const RgbaImage& Ours,
                                    const RgbaImage& Theirs) {
  if (Ours.Width != Theirs.Width || Ours.Height != Theirs.Height)
    return ::testing::AssertionFailure()
           << "size " << Ours.Width << " x " << Ours.Height << " against "
           << Theirs.Width << " x " << Theirs.Height;
  for (size_t I = 0; I < Ours.Rgba.size(); ++I)
    if (Ours.Rgba[I] != Theirs.Rgba[I]) {
      const size_t Pixel = I / 4;
      return ::testing::AssertionFailure()
             << "pixel (" << Pixel % size_t(Ours.Width) << ", "
             << Pixel / size_t(Ours.Width) << ") channel " << I % 4 << ": "
             << int(Ours.Rgba[I]) << " against " << int(Theirs.Rgba[I]);
    }
  return ::testing::AssertionSuccess();
}

TEST_P(AlphaSources, PlaneIsPillowsRgba) {
  if (!test::HavePillow() || !test::HaveImageMagick())
    GTEST_SKIP() << "needs Pillow and ImageMagick";
  const TAlphaSource& Case = GetParam();
  TempDir Dir;
  const std::string File = Dir.File(Case.File);
  ASSERT_TRUE(MakeSource(Dir, Case.Make, File));
  const std::string Oracle =
      Case.Oracle ? Dir.File(std::string("oracle-") + Case.File) : File;
  if (Case.Oracle) {
    ASSERT_TRUE(MakeSource(Dir, Case.Oracle, Oracle));
  }
  const TDecodedImage Image =
      FormatRow(ImageFormatOf(File)).Decode(File, clWhite);
  if (Case.Opaque) {
    EXPECT_TRUE(Image.Alpha.Empty());
    const RgbaImage Rgb = test::DecodeWithPillow(Dir, Oracle, "RGB");
    EXPECT_TRUE(SameRgba(test::ToRgba(Image.Picture), Rgb));
    return;
  }
  ASSERT_FALSE(Image.Alpha.Empty());
  const RgbaImage Pillow = test::DecodeWithPillow(Dir, Oracle, "RGBA");
  EXPECT_TRUE(SameRgba(PlaneRgba(Image.Alpha), Pillow));
  // Where a pixel is opaque the picture the program shows has its colour.
  for (int32_t Y = 0; Y < Image.Alpha.Height(); ++Y)
    for (int32_t X = 0; X < Image.Alpha.Width(); ++X)
      if (Image.Alpha.ScanLine(Y)[X * 4 + 3] == 255) {
        ASSERT_EQ(Image.Picture.Pixel(X, Y), Image.Alpha.Pixel(X, Y));
      }
}

INSTANTIATE_TEST_SUITE_P(Formats, AlphaSources, ::testing::ValuesIn(kSources),
                         [](const ::testing::TestParamInfo<TAlphaSource>& I) {
                           return std::string(I.param.Name);
                         });

// 16-bit TGA pixels carry one bit of alpha where the descriptor gives an
// attribute bit; without it the top bit means nothing.
TEST(TgaAlpha, SixteenBitPixelsUseTheAttributeBit) {
  for (const uint8_t AttributeBits : {1, 0}) {
    // Two pixels, bottom-up: red with the top bit clear, blue with it set.
    const std::vector<uint8_t> File = {0,    0,    2,    0,   0,  0,
                                       0,    0,    0,    0,   0,  0,
                                       2,    0,    1,    0,   16, AttributeBits,
                                       0x00, 0x7C, 0x1F, 0x80};
    Bitmap Alpha;
    const Bitmap Picture = DecodeTga(File, &Alpha);
    ASSERT_EQ(Picture.Width(), 2);
    EXPECT_EQ(Picture.Pixel(0, 0), RGB(248, 0, 0));
    EXPECT_EQ(Picture.Pixel(1, 0), RGB(0, 0, 248));
    if (AttributeBits == 0) {
      EXPECT_TRUE(Alpha.Empty());
      continue;
    }
    ASSERT_FALSE(Alpha.Empty());
    EXPECT_EQ(Alpha.ScanLine(0)[3], 0);
    EXPECT_EQ(Alpha.ScanLine(0)[7], 255);
  }
}

}  // namespace
}  // namespace kerfa
