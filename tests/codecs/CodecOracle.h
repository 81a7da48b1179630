#pragma once
// Helpers for codec tests that hand pictures to tools nobody here wrote
// (ImageMagick, netpbm, Pillow) and read their answers back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/Bitmap.h"
#include "common/CodecFailure.h"
#include "common/Exceptions.h"
#include "support/TestData.h"

namespace kerfa::test {

// A 24-bit picture with runs of equal pixels, single pixels and many
// colours, so encoders meet every packet kind.
inline Bitmap SamplePicture(int32_t Width = 37, int32_t Height = 23) {
  Bitmap Result(Width, Height);
  for (int32_t Y = 0; Y < Height; ++Y)
    for (int32_t X = 0; X < Width; ++X)
      Result.SetPixel(X, Y,
                      X < Width / 3 ? RGB(200, uint8_t(Y * 9), 17)
                                    : RGB(uint8_t(X * 7), uint8_t(Y * 11 + X),
                                          uint8_t((X + Y) * 5)));
  return Result;
}

inline void WritePpm(const Bitmap& Source, const std::string& FileName) {
  std::ofstream Out(FileName, std::ios::binary);
  Out << "P6\n" << Source.Width() << " " << Source.Height() << "\n255\n";
  for (int32_t Y = 0; Y < Source.Height(); ++Y)
    for (int32_t X = 0; X < Source.Width(); ++X) {
      const TColor C = Source.Pixel(X, Y);
      const char Rgb[3] = {char(GetRValue(C)), char(GetGValue(C)),
                           char(GetBValue(C))};
      Out.write(Rgb, 3);
    }
}

inline const char* const kImageMagick = "/usr/bin/convert";
inline const char* const kPython = "/usr/bin/python3";

inline bool HaveImageMagick() { return std::filesystem::exists(kImageMagick); }
inline bool HavePillow() {
  return RunCommand(std::string(kPython) + " -c 'import PIL' 2>/dev/null") == 0;
}

// The picture ImageMagick decodes from FileName (empty when it fails).
// -auto-orient makes ImageMagick 6 honour a TGA's origin flags.
inline RgbaImage DecodeWithImageMagick(const TempDir& Dir,
                                       const std::string& FileName) {
  const std::string Png = Dir.File("imagemagick.png");
  if (RunCommand(std::string(kImageMagick) + " '" + FileName +
                 "' -auto-orient png:'" + Png + "' 2>&1") != 0)
    return {};
  return LoadRgba(Png);
}

// The picture Pillow decodes from FileName, converted to Mode ("RGB", or
// "RGBA" to keep transparency); of an animation, its first frame. Empty
// when Pillow fails.
inline RgbaImage DecodeWithPillow(const TempDir& Dir,
                                  const std::string& FileName,
                                  const std::string& Mode = "RGB") {
  const std::string Png = Dir.File("pillow.png");
  if (RunCommand(
          std::string(kPython) +
          " -c 'import sys; from PIL import Image; "
          "Image.open(sys.argv[1]).convert(sys.argv[3]).save(sys.argv[2])' '" +
          FileName + "' '" + Png + "' " + Mode + " 2>&1") != 0)
    return {};
  return LoadRgba(Png);
}

// Step fails with an invalid-graphic error whose message begins with
// Expected.
template <typename F>
::testing::AssertionResult FailsWith(F Step, const std::string& Expected) {
  try {
    Step();
  } catch (const EInvalidGraphic& E) {
    if (std::string(E.what()).rfind(Expected, 0) == 0)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "failed with \"" << E.what() << '"';
  }
  return ::testing::AssertionFailure() << "did not fail";
}

// Step fails as a codec does, for Reason.
template <typename F>
::testing::AssertionResult FailsFor(F Step, TCodecFailure Reason) {
  try {
    Step();
  } catch (const ECodecFailure& E) {
    if (E.Reason() == Reason) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "failed for reason " << int(E.Reason()) << " (" << E.what()
           << ")";
  }
  return ::testing::AssertionFailure() << "did not fail";
}

// An RGBA picture composed over Background, rounded to the nearest value:
// what a reader owes us for a picture with transparency.
inline RgbaImage ComposedOver(RgbaImage Image, TColor Background) {
  const uint8_t Back[3] = {GetRValue(Background), GetGValue(Background),
                           GetBValue(Background)};
  for (size_t I = 0; I < Image.Rgba.size(); I += 4) {
    const int A = Image.Rgba[I + 3];
    for (int C = 0; C < 3; ++C)
      Image.Rgba[I + C] =
          uint8_t((Image.Rgba[I + C] * A + Back[C] * (255 - A) + 127) / 255);
    Image.Rgba[I + 3] = 255;
  }
  return Image;
}

}  // namespace kerfa::test
