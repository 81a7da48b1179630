#pragma once
// The picture formats, decided from a file name in this one place.
#include <string>

namespace kerfa {

enum class TImageFormat {
  ifBmp,
  ifJpeg,
  ifTiff,
  ifPcx,
  ifGif,
  ifTga,
  ifMetafile,
  ifPng,
  ifWebP
};

// The extension of a file name: from the last "." after the last folder
// separator, ASCII letters lowered; empty when there is no such dot.
std::string FileExtension(const std::string& FileName);

// The format a file name names. TGA goes by the name's last four
// characters, spaces and control characters trimmed, case ignored; every
// other format by the extension: .jpg and .jpeg, .tif and .tiff, .pcx, .gif,
// .wmf and .emf, .png, .webp. Anything else is BMP.
TImageFormat ImageFormatOf(const std::string& FileName);

}  // namespace kerfa
