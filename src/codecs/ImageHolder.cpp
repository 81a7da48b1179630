#include "ImageHolder.h"

#include <array>
#include <cstring>

#include "Bmp.h"
#include "Gif.h"
#include "Jpeg.h"
#include "Metafile.h"
#include "Pcx.h"
#include "Png.h"
#include "Targa.h"
#include "Tiff.h"
#include "TwoColour.h"
#include "common/ByteStream.h"
#include "common/Exceptions.h"
#include "common/PixelBudget.h"

namespace kerfa {
namespace {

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

}  // namespace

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
  if (!FAttachedHolder) return nullptr;
  Bitmap& Picture = FAttachedHolder->GetBitmap();
  Picture.SetPixelFormat(PixelFormat::pf24bit);
  return &Picture;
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
  const TImageFormat Format = ImageFormatOf(FileName);

  if (Format == TImageFormat::ifTga) {
    // The TGA reader's own errors reach the caller as they are.
    TTargaImage Targa;
    Targa.LoadTgaFile(FileName);
    *Target = Targa.ToBitmap();
  } else if (Format == TImageFormat::ifJpeg) {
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
  } else if (Format == TImageFormat::ifTiff) {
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
  } else if (Format == TImageFormat::ifPcx) {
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
  } else if (Format == TImageFormat::ifGif) {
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
  } else if (Format == TImageFormat::ifMetafile) {
    *Target = LoadMetafileFile(FileName);
  } else if (Format == TImageFormat::ifPng) {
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
  } else if (Format == TImageFormat::ifWebP) {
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
  if (const Bitmap* Source = AttachedBitmap()) SaveImage(*Source, FileName);
}

void TImageIO::SaveBmpFile(const std::string& FileName) {
  if (const Bitmap* Source = AttachedBitmap()) SaveBmp(*Source, FileName);
}

void TImageIO::SaveJpegFile(const std::string& FileName, int32_t Quality) {
  if (const Bitmap* Source = AttachedBitmap())
    SaveJpeg(*Source, FileName, Quality);
}

void TImageIO::SaveGifFile(const std::string& FileName, bool Interlaced,
                           uint16_t Delay, bool Transparent, int32_t Left,
                           int32_t Top) {
  if (const Bitmap* Source = AttachedBitmap())
    SaveGif(*Source, FileName, Interlaced, Delay, Transparent, Left, Top);
}

void TImageIO::SavePngFile(const std::string& FileName) {
  if (const Bitmap* Source = AttachedBitmap()) SavePng(*Source, FileName);
}

void TImageIO::SaveWebPFile(const std::string& FileName,
                            TWebPCompression Compression, int32_t Quality) {
  if (const Bitmap* Source = AttachedBitmap())
    SaveWebP(*Source, FileName, Compression, Quality);
}

void TImageIO::SaveImage(const Bitmap& Picture, const std::string& FileName) {
  if (!FAttachedHolder) return;
  // NOTE: there is no TIFF or TGA writer on this road: such names, like any
  // other without a writer, receive BMP data.
  switch (ImageFormatOf(FileName)) {
    case TImageFormat::ifJpeg:
      SaveJpeg(Picture, FileName, 50);
      break;
    case TImageFormat::ifPcx:
      SavePcxFile(FileName, Picture, FAttachedHolder->HorizontalResolution(),
                  FAttachedHolder->VerticalResolution());
      break;
    case TImageFormat::ifGif:
      SaveGif(Picture, FileName, false, 0, false, 0, 0);
      break;
    case TImageFormat::ifPng:
      SavePng(Picture, FileName);
      break;
    case TImageFormat::ifWebP:
      SaveWebP(Picture, FileName, TWebPCompression::Lossless, 0);
      break;
    default:
      SaveBmp(Picture, FileName);
      break;
  }
}

void TImageIO::SaveBmp(const Bitmap& Picture, const std::string& FileName) {
  if (!FAttachedHolder) return;
  if (const std::optional<Bitmap> BlackAndWhite = TwoColourBitmap(Picture))
    kerfa::SaveBmpFile(*BlackAndWhite, FileName);
  else
    kerfa::SaveBmpFile(Picture, FileName);
}

void TImageIO::SaveJpeg(const Bitmap& Picture, const std::string& FileName,
                        int32_t Quality) {
  if (!FAttachedHolder) return;
  // The file is created before encoding, so that an encoder error leaves it
  // on disk as a failed write would.
  WriteFileBytes(FileName, {});
  ByteWriter Stream;
  EncodeJpeg(Stream, Picture, FAttachedHolder->HorizontalResolution(),
             FAttachedHolder->VerticalResolution(), Quality);
  WriteFileBytes(FileName, Stream.Data());
}

void TImageIO::SaveGif(const Bitmap& Picture, const std::string& FileName,
                       bool Interlaced, uint16_t Delay, bool Transparent,
                       int32_t Left, int32_t Top) {
  if (!FAttachedHolder) return;
  TGifWriteOptions Options;
  Options.Interlaced = Interlaced;
  Options.Delay = Delay;
  Options.Transparent = Transparent;
  Options.Background = ColorToBGR(Background());
  Options.Left = Left;
  Options.Top = Top;
  Options.UseLZW = FUseLZW;
  WriteGif(FileName, Picture, Options);
}

void TImageIO::SavePng(const Bitmap& Picture, const std::string& FileName) {
  if (!FAttachedHolder) return;
  WriteFileBytes(FileName,
                 EncodePng(Picture, FAttachedHolder->HorizontalResolution(),
                           FAttachedHolder->VerticalResolution()));
}

void TImageIO::SaveWebP(const Bitmap& Picture, const std::string& FileName,
                        TWebPCompression Compression, int32_t Quality) {
  if (!FAttachedHolder) return;
  WriteFileBytes(FileName, EncodeWebP(Picture, Compression, Quality));
}

}  // namespace kerfa
