#include "ImageHolder.h"

#include <array>
#include <cstring>

#include "Bmp.h"
#include "Gif.h"
#include "Jpeg.h"
#include "Metafile.h"
#include "Pcx.h"
#include "Png.h"
#include "Tiff.h"
#include "TwoColour.h"
#include "common/ByteStream.h"
#include "common/Exceptions.h"
#include "common/PixelBudget.h"

namespace kerfa {
namespace {

constexpr char kFolderSeparator = '/';

// One source byte of a 1-bit row as eight 24-bit pixels, bit 7 leftmost.
using TExpansionTable = std::array<std::array<uint8_t, 24>, 256>;

constexpr TExpansionTable MakeExpansionTable() {
  TExpansionTable Table{};
  for (int Byte = 0; Byte < 256; ++Byte)
    for (int Bit = 0; Bit < 8; ++Bit) {
      const uint8_t V = (Byte & (0x80 >> Bit)) ? 0xFF : 0x00;
      for (int C = 0; C < 3; ++C) Table[Byte][Bit * 3 + C] = V;
    }
  return Table;
}

constexpr TExpansionTable kExpansionTable = MakeExpansionTable();

bool IsJpeg(const std::string& Ext) { return Ext == ".jpg" || Ext == ".jpeg"; }

}  // namespace

std::string FileExtension(const std::string& FileName) {
  const size_t Dot = FileName.rfind('.');
  if (Dot == std::string::npos) return "";
  const size_t Separator = FileName.rfind(kFolderSeparator);
  if (Separator != std::string::npos && Separator > Dot) return "";
  std::string Ext = FileName.substr(Dot);
  for (char& C : Ext)
    if (C >= 'A' && C <= 'Z') C = char(C - 'A' + 'a');
  return Ext;
}

void ExpandBlackAndWhite(const Bitmap& Source, Bitmap& Target) {
  Target = Bitmap(Source.Width(), Source.Height(), PixelFormat::pf24bit);
  const int32_t FullBytes = Source.Width() / 8;
  const int32_t Rest = Source.Width() % 8;
  for (int32_t Y = 0; Y < Source.Height(); ++Y) {
    const uint8_t* Src = Source.ScanLine(Y);
    uint8_t* Dst = Target.ScanLine(Y);
    for (int32_t I = 0; I < FullBytes; ++I, Dst += 24)
      std::memcpy(Dst, kExpansionTable[Src[I]].data(), 24);
    if (Rest > 0)
      std::memcpy(Dst, kExpansionTable[Src[FullBytes]].data(), Rest * 3);
  }
}

TImageHolder::TImageHolder() {
  FImageIO.SetAttachedHolder(this);
  FImageIO.SetUseLZW(false);
}

TImageHolder::~TImageHolder() { FImageIO.SetAttachedHolder(nullptr); }

Bitmap* TImageIO::AttachedBitmap() const {
  return FAttachedHolder ? &FAttachedHolder->GetBitmap() : nullptr;
}

TColor TImageIO::Background() const {
  return FAttachedHolder ? FAttachedHolder->Background() : FBackground;
}

void TImageIO::SetBackground(TColor Value) {
  if (FAttachedHolder)
    FAttachedHolder->SetBackground(Value);
  else
    FBackground = Value;
}

void TImageIO::LoadImageFile(const std::string& FileName) {
  Bitmap* Target = AttachedBitmap();
  if (!Target) return;
  TImageHolder& Holder = *FAttachedHolder;
  Target->SetPixelFormat(PixelFormat::pf24bit);
  const std::string Ext = FileExtension(FileName);

  if (IsJpeg(Ext)) {
    const std::vector<uint8_t> Data = ReadFileBytes(FileName);
    ByteReader Stream(Data, "unrecognized JPEG");
    TJpegImage Image;
    try {
      Image = DecodeJpeg(Stream);
    } catch (const EImageTooLarge&) {
      throw;
    } catch (const EInvalidGraphic&) {
      throw EInvalidGraphic("unrecognized JPEG");
    }
    Holder.SetHorizontalResolution(Image.HorizontalResolution);
    Holder.SetVerticalResolution(Image.VerticalResolution);
    *Target = std::move(Image.Picture);
  } else if (Ext == ".tif" || Ext == ".tiff") {
    TTiffPage Page;
    try {
      Page = ReadTiff(ReadFileBytes(FileName), 0);
    } catch (const EImageTooLarge&) {
      throw;
    } catch (...) {
      throw EInvalidGraphic(kTiffError);
    }
    Holder.SetHorizontalResolution(Page.XResolution);
    Holder.SetVerticalResolution(Page.YResolution);
    if (Page.Picture.Format() == PixelFormat::pf1bit) {
      ExpandBlackAndWhite(Page.Picture, *Target);
    } else {
      *Target = std::move(Page.Picture);
      Target->SetPixelFormat(PixelFormat::pf24bit);
    }
  } else if (Ext == ".pcx") {
    TPcxImage Pcx;
    try {
      Pcx = ReadPcx(FileName);
    } catch (const EImageTooLarge&) {
      throw;
    } catch (...) {
      throw EInvalidGraphic("unrecognized PCX");
    }
    Holder.SetHorizontalResolution(Pcx.HorizontalResolution);
    Holder.SetVerticalResolution(Pcx.VerticalResolution);
    *Target = std::move(Pcx.Picture);
  } else if (Ext == ".gif") {
    TGifReadResult Gif;
    try {
      Gif = ReadGif(FileName, 0);
    } catch (const EImageTooLarge&) {
      throw;
    } catch (...) {
      throw EInvalidGraphic(kGifError);
    }
    SetBackground(BGRToColor(Gif.Control.Transparent
                                 ? Gif.Control.TransparentColor
                                 : Gif.Screen.Background));
    *Target = Gif.Image ? std::move(*Gif.Image) : Bitmap();
  } else if (Ext == ".wmf" || Ext == ".emf") {
    *Target = LoadMetafileFile(FileName);
  } else if (Ext == ".png") {
    TPngImage Png;
    try {
      Png = DecodePng(ReadFileBytes(FileName), Holder.CompositionBackground());
    } catch (const EImageTooLarge&) {
      throw;
    } catch (const EInvalidGraphic&) {
      throw EInvalidGraphic(kPngError);
    }
    Holder.SetHorizontalResolution(Png.HorizontalResolution);
    Holder.SetVerticalResolution(Png.VerticalResolution);
    *Target = std::move(Png.Picture);
  } else if (Ext == ".webp") {
    Bitmap WebP;
    try {
      WebP =
          DecodeWebP(ReadFileBytes(FileName), Holder.CompositionBackground());
    } catch (const EImageTooLarge&) {
      throw;
    } catch (const EInvalidGraphic&) {
      throw EInvalidGraphic(kWebPError);
    }
    *Target = std::move(WebP);
  } else {
    Bitmap Loaded;
    try {
      Loaded = LoadBmpFile(FileName);
    } catch (const EImageTooLarge&) {
      throw;
    } catch (const EInvalidGraphic&) {
      throw EInvalidGraphic("unrecognized BMP");
    }
    if (Loaded.Format() == PixelFormat::pf1bit) {
      ExpandBlackAndWhite(Loaded, *Target);
    } else {
      *Target = std::move(Loaded);
      Target->SetPixelFormat(PixelFormat::pf24bit);
    }
  }
}

void TImageIO::SaveImageFile(const std::string& FileName) {
  Bitmap* Source = AttachedBitmap();
  if (!Source) return;
  Source->SetPixelFormat(PixelFormat::pf24bit);
  const std::string Ext = FileExtension(FileName);
  if (IsJpeg(Ext)) {
    SaveJpegFile(FileName, 50);
  } else if (Ext == ".pcx") {
    SavePcxFile(FileName, *Source, FAttachedHolder->HorizontalResolution(),
                FAttachedHolder->VerticalResolution());
  } else if (Ext == ".gif") {
    SaveGifFile(FileName, false, 0, false, 0, 0);
  } else if (Ext == ".png") {
    SavePngFile(FileName);
  } else if (Ext == ".webp") {
    SaveWebPFile(FileName, TWebPCompression::Lossless, 0);
  } else {
    SaveBmpFile(FileName);
  }
}

void TImageIO::SaveBmpFile(const std::string& FileName) {
  Bitmap* Source = AttachedBitmap();
  if (!Source) return;
  Source->SetPixelFormat(PixelFormat::pf24bit);
  if (const std::optional<Bitmap> BlackAndWhite = TwoColourBitmap(*Source))
    kerfa::SaveBmpFile(*BlackAndWhite, FileName);
  else
    kerfa::SaveBmpFile(*Source, FileName);
}

void TImageIO::SaveJpegFile(const std::string& FileName, int32_t Quality) {
  Bitmap* Source = AttachedBitmap();
  if (!Source) return;
  Source->SetPixelFormat(PixelFormat::pf24bit);
  // The file is created before encoding, so that an encoder error leaves it
  // on disk as a failed write would.
  WriteFileBytes(FileName, {});
  ByteWriter Stream;
  EncodeJpeg(Stream, *Source, FAttachedHolder->HorizontalResolution(),
             FAttachedHolder->VerticalResolution(), Quality);
  WriteFileBytes(FileName, Stream.Data());
}

void TImageIO::SaveGifFile(const std::string& FileName, bool Interlaced,
                           uint16_t Delay, bool Transparent, int32_t Left,
                           int32_t Top) {
  Bitmap* Source = AttachedBitmap();
  if (!Source) return;
  Source->SetPixelFormat(PixelFormat::pf24bit);
  TGifWriteOptions Options;
  Options.Interlaced = Interlaced;
  Options.Delay = Delay;
  Options.Transparent = Transparent;
  Options.Background = ColorToBGR(Background());
  Options.Left = Left;
  Options.Top = Top;
  Options.UseLZW = FUseLZW;
  WriteGif(FileName, *Source, Options);
}

void TImageIO::SavePngFile(const std::string& FileName) {
  Bitmap* Source = AttachedBitmap();
  if (!Source) return;
  Source->SetPixelFormat(PixelFormat::pf24bit);
  WriteFileBytes(FileName,
                 EncodePng(*Source, FAttachedHolder->HorizontalResolution(),
                           FAttachedHolder->VerticalResolution()));
}

void TImageIO::SaveWebPFile(const std::string& FileName,
                            TWebPCompression Compression, int32_t Quality) {
  Bitmap* Source = AttachedBitmap();
  if (!Source) return;
  Source->SetPixelFormat(PixelFormat::pf24bit);
  WriteFileBytes(FileName, EncodeWebP(*Source, Compression, Quality));
}

}  // namespace kerfa
