#include "ImageHolder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "Bmp.h"
#include "Gif.h"
#include "Jpeg.h"
#include "Metafile.h"
#include "Pcx.h"
#include "Png.h"
#include "Targa.h"
#include "TiffLib.h"
#include "TwoColour.h"
#include "common/ByteStream.h"
#include "common/Exceptions.h"

namespace kerfa {
namespace {

// One source byte of a 1-bit row as eight 24-bit pixels, bit 7 leftmost.
using TExpansionTable = std::array<std::array<uint8_t, 24>, 256>;

}  // namespace

void ExpandOneBit(const Bitmap& Source, Bitmap& Target) {
  // Every byte value as its eight pixels in the table's two colours, made
  // once per picture (6 KB), so that each full byte of a row is one copy.
  const TBGR Colours[2] = {ColorToBGR(Source.Palette()[0]),
                           ColorToBGR(Source.Palette()[1])};
  const auto Table = std::make_unique<TExpansionTable>();
  for (int Byte = 0; Byte < 256; ++Byte)
    for (int Bit = 0; Bit < 8; ++Bit) {
      const TBGR& C = Colours[(Byte >> (7 - Bit)) & 1];
      uint8_t* Pixel = (*Table)[Byte].data() + Bit * 3;
      Pixel[0] = C.B;
      Pixel[1] = C.G;
      Pixel[2] = C.R;
    }
  Target = Bitmap(Source.Width(), Source.Height(), PixelFormat::pf24bit);
  const int32_t FullBytes = Source.Width() / 8;
  const int32_t Rest = Source.Width() % 8;
  for (int32_t Y = 0; Y < Source.Height(); ++Y) {
    const uint8_t* Src = Source.ScanLine(Y);
    uint8_t* Dst = Target.ScanLine(Y);
    for (int32_t I = 0; I < FullBytes; ++I, Dst += 24)
      std::memcpy(Dst, (*Table)[Src[I]].data(), 24);
    if (Rest > 0) std::memcpy(Dst, (*Table)[Src[FullBytes]].data(), Rest * 3);
  }
}

namespace {

// A decoded picture into the holder's bitmap at 24 bits; a 1-bit one in its
// table's two colours.
void InstallPicture(Bitmap&& Picture, Bitmap& Target) {
  if (Picture.Format() == PixelFormat::pf1bit) {
    ExpandOneBit(Picture, Target);
  } else {
    Target = std::move(Picture);
    Target.SetPixelFormat(PixelFormat::pf24bit);
  }
}

// A BMP file's picture. The files the row reader serves are read row by
// row straight into the picture, so that the file is not held beside it.
Bitmap ReadBmpFile(const std::string& FileName) {
  FileReader File(FileName);
  const std::unique_ptr<TBmpRowReader> Reader = TBmpRowReader::Open(File);
  if (!Reader) return DecodeBmp(ReadFileBytes(FileName));
  Bitmap Picture = Bitmap::ForOverwrite(Reader->Width(), Reader->Height());
  constexpr int32_t kRowsPerRead = 64;
  uint8_t* Rows[kRowsPerRead];
  for (int32_t Y = 0; Y < Picture.Height(); Y += kRowsPerRead) {
    const int32_t Count = std::min(kRowsPerRead, Picture.Height() - Y);
    for (int32_t I = 0; I < Count; ++I) Rows[I] = Picture.ScanLine(Y + I);
    Reader->ReadRows(Rows, Count);
  }
  return Picture;
}

// A decoded picture as the holder would show it, a 1-bit one kept at 1 bit
// with its table.
Bitmap KeepBits(Bitmap&& Picture) {
  if (Picture.Format() != PixelFormat::pf1bit)
    Picture.SetPixelFormat(PixelFormat::pf24bit);
  return std::move(Picture);
}

// The picture at 24 bits for a writer that takes no other depth: a 1-bit
// one widened into Storage.
const Bitmap& At24Bits(const Bitmap& Picture, Bitmap& Storage) {
  if (Picture.Format() == PixelFormat::pf24bit) return Picture;
  Storage = Picture;
  Storage.SetPixelFormat(PixelFormat::pf24bit);
  return Storage;
}

}  // namespace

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
  InstallPicture(ReadImageFile(FileName), *Target);
}

Bitmap TImageIO::ReadImageFile(const std::string& FileName) {
  if (!FAttachedHolder) return Bitmap();
  TImageHolder& Holder = *FAttachedHolder;
  const TImageFormat Format = ImageFormatOf(FileName);
  // The resolution a decoder found, and its picture.
  auto Found = [&](int32_t Horizontal, int32_t Vertical, Bitmap&& Picture) {
    Holder.SetHorizontalResolution(Horizontal);
    Holder.SetVerticalResolution(Vertical);
    return KeepBits(std::move(Picture));
  };
  return ThroughDispatch(Format, TCodecDirection::cdLoad, FileName, [&] {
    if (Format == TImageFormat::ifBmp) return KeepBits(ReadBmpFile(FileName));
    const std::vector<uint8_t> Data = ReadFileBytes(FileName);
    switch (Format) {
      case TImageFormat::ifTga:
        return DecodeTga(Data);
      case TImageFormat::ifJpeg: {
        TJpegImage Image = DecodeJpeg(Data);
        return Found(Image.HorizontalResolution, Image.VerticalResolution,
                     std::move(Image.Picture));
      }
      case TImageFormat::ifTiff: {
        TTiffPage Page = ReadTiff(Data, Holder.CompositionBackground());
        return Found(Page.XResolution, Page.YResolution,
                     std::move(Page.Picture));
      }
      case TImageFormat::ifPcx: {
        TPcxImage Pcx = DecodePcx(Data);
        return Found(Pcx.HorizontalResolution, Pcx.VerticalResolution,
                     std::move(Pcx.Picture));
      }
      case TImageFormat::ifGif: {
        TGifReadResult Gif = DecodeGif(Data, 0);
        SetBackground(BGRToColor(Gif.Control.Transparent
                                     ? Gif.Control.TransparentColor
                                     : Gif.Screen.Background));
        return Gif.Image ? std::move(*Gif.Image) : Bitmap();
      }
      case TImageFormat::ifMetafile:
        return DecodeMetafile(Data);
      case TImageFormat::ifPng: {
        TPngImage Png = DecodePng(Data, Holder.CompositionBackground());
        return Found(Png.HorizontalResolution, Png.VerticalResolution,
                     std::move(Png.Picture));
      }
      case TImageFormat::ifWebP:
        return DecodeWebP(Data, Holder.CompositionBackground());
      case TImageFormat::ifBmp:  // read above
        break;
    }
    return Bitmap();
  });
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
      SaveEncoded(TImageFormat::ifPcx, FileName, [&] {
        return EncodePcx(Picture, FAttachedHolder->HorizontalResolution(),
                         FAttachedHolder->VerticalResolution());
      });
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
  SaveStreamed(TImageFormat::ifBmp, FileName, [&](const TByteSink& Put) {
    if (const std::optional<Bitmap> BlackAndWhite = TwoColourBitmap(Picture))
      return EncodeBmp(*BlackAndWhite, Put);
    Bitmap Wide;
    EncodeBmp(At24Bits(Picture, Wide), Put);
  });
}

void TImageIO::SaveJpeg(const Bitmap& Picture, const std::string& FileName,
                        int32_t Quality) {
  if (!FAttachedHolder) return;
  SaveEncoded(TImageFormat::ifJpeg, FileName, [&] {
    Bitmap Wide;
    return EncodeJpeg(At24Bits(Picture, Wide),
                      FAttachedHolder->HorizontalResolution(),
                      FAttachedHolder->VerticalResolution(), Quality);
  });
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
  SaveEncoded(TImageFormat::ifGif, FileName,
              [&] { return EncodeGif(Picture, Options); });
}

void TImageIO::SavePng(const Bitmap& Picture, const std::string& FileName) {
  if (!FAttachedHolder) return;
  SaveEncoded(TImageFormat::ifPng, FileName, [&] {
    Bitmap Wide;
    return EncodePng(At24Bits(Picture, Wide),
                     FAttachedHolder->HorizontalResolution(),
                     FAttachedHolder->VerticalResolution());
  });
}

void TImageIO::SaveWebP(const Bitmap& Picture, const std::string& FileName,
                        TWebPCompression Compression, int32_t Quality) {
  if (!FAttachedHolder) return;
  SaveEncoded(TImageFormat::ifWebP, FileName, [&] {
    Bitmap Wide;
    return EncodeWebP(At24Bits(Picture, Wide), Compression, Quality);
  });
}

// ------------------------------------------------------------ failures

namespace {

// What the user is told about each format's failures.
struct TFailureTexts {
  TImageFormat Format;
  // Names the format in the too-large messages.
  const char* Name;
  // Every other failure of a load.
  const char* Unrecognized;
  // Whether any error at all on the load road (a missing file, exhausted
  // memory) ends as Unrecognized; else only the codec's own failures do.
  bool AnyLoadError;
};

constexpr TFailureTexts kFailureTexts[] = {
    {TImageFormat::ifBmp, "BMP", "unrecognized BMP", false},
    {TImageFormat::ifJpeg, "JPEG", "unrecognized JPEG", false},
    {TImageFormat::ifTiff, "TIFF", "unrecognized TIFF", true},
    {TImageFormat::ifPcx, "PCX", "unrecognized PCX", true},
    {TImageFormat::ifGif, "GIF", "unrecognized GIF", true},
    {TImageFormat::ifTga, "TGA", "unrecognized TGA", false},
    {TImageFormat::ifMetafile, "WMF", "unrecognized WMF or EMF", true},
    {TImageFormat::ifPng, "PNG", "unrecognized PNG", false},
    {TImageFormat::ifWebP, "WebP", "unrecognized WebP", false},
};

const TFailureTexts& TextsOf(TImageFormat Format) {
  for (const TFailureTexts& T : kFailureTexts)
    if (T.Format == Format) return T;
  return kFailureTexts[0];
}

}  // namespace

std::string CodecFailureMessage(TImageFormat Format, TCodecDirection Direction,
                                const ECodecFailure& Failure,
                                const std::string& FileName) {
  const TFailureTexts& Texts = TextsOf(Format);
  const std::string Name =
      Format == TImageFormat::ifMetafile && FileExtension(FileName) == ".emf"
          ? "EMF"
          : Texts.Name;
  const bool TooLarge = Failure.Reason() == TCodecFailure::cfTooLarge;
  if (Direction == TCodecDirection::cdSave) {
    // The encoders' own reports: the library's code, or the format's limit.
    switch (Format) {
      case TImageFormat::ifJpeg:
        return "unrecognized JPeg - JPEG error #" +
               std::to_string(Failure.Code());
      case TImageFormat::ifPng:
        return "PNG encoder error: " + PngLibraryText(Failure.Code());
      case TImageFormat::ifWebP:
        if (TooLarge) break;
        return "WebP encoder error";
      default:
        break;
    }
  }
  // Whatever limit a picture exceeds (the pixel budget, the bitmap's own,
  // the format's), the message names its size and that limit.
  if (TooLarge) return Name + " " + Failure.what();
  if (!Failure.Detail().empty())
    return "cannot read " + Name + ": " + Failure.Detail();
  return Texts.Unrecognized;
}

void RaiseCodecFailure(TImageFormat Format, TCodecDirection Direction,
                       const std::string& FileName) {
  try {
    throw;
  } catch (const ECodecFailure& Failure) {
    throw EInvalidGraphic(
        CodecFailureMessage(Format, Direction, Failure, FileName));
  } catch (const ERendererUnavailable&) {
    throw;
  } catch (...) {
    if (Direction == TCodecDirection::cdLoad && TextsOf(Format).AnyLoadError)
      throw EInvalidGraphic(TextsOf(Format).Unrecognized);
    throw;
  }
}

void SaveEncoded(TImageFormat Format, const std::string& FileName,
                 const std::function<std::vector<uint8_t>()>& Encode) {
  const std::vector<uint8_t> Bytes =
      ThroughDispatch(Format, TCodecDirection::cdSave, FileName, Encode);
  WriteFileBytes(FileName, Bytes);
}

void SaveStreamed(TImageFormat Format, const std::string& FileName,
                  const std::function<void(const TByteSink&)>& Encode) {
  WriteFileStreamed(FileName, [&](const TByteSink& Put) {
    ThroughDispatch(Format, TCodecDirection::cdSave, FileName,
                    [&] { Encode(Put); });
  });
}

Bitmap LoadPictureFile(const std::string& FileName) {
  const TImageFormat Format = ImageFormatOf(FileName);
  return ThroughDispatch(Format, TCodecDirection::cdLoad, FileName, [&] {
    if (Format == TImageFormat::ifTga)
      return DecodeTga(ReadFileBytes(FileName));
    return KeepBits(ReadBmpFile(FileName));
  });
}

}  // namespace kerfa
