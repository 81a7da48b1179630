#include "ImageFormat.h"

#include "common/MyProc.h"

namespace kerfa {

namespace {
constexpr char kFolderSeparator = '/';
}  // namespace

std::string FileExtension(const std::string& FileName) {
  const size_t Dot = FileName.rfind('.');
  if (Dot == std::string::npos) return "";
  const size_t Separator = FileName.rfind(kFolderSeparator);
  if (Separator != std::string::npos && Separator > Dot) return "";
  return LowerCaseAscii(FileName.substr(Dot));
}

TImageFormat ImageFormatOf(const std::string& FileName) {
  if (RightChars(LowerCaseAscii(Trim(FileName)), 4) == ".tga")
    return TImageFormat::ifTga;
  const std::string Ext = FileExtension(FileName);
  if (Ext == ".jpg" || Ext == ".jpeg") return TImageFormat::ifJpeg;
  if (Ext == ".tif" || Ext == ".tiff") return TImageFormat::ifTiff;
  if (Ext == ".pcx") return TImageFormat::ifPcx;
  if (Ext == ".gif") return TImageFormat::ifGif;
  if (Ext == ".wmf" || Ext == ".emf") return TImageFormat::ifMetafile;
  if (Ext == ".png") return TImageFormat::ifPng;
  if (Ext == ".webp") return TImageFormat::ifWebP;
  return TImageFormat::ifBmp;
}

}  // namespace kerfa
