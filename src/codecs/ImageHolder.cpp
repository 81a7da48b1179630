/*
 * Reads and writes the holder's pictures through the format table. A load goes through
 * ThroughDispatch: it takes a read-ahead result when there is one, else the row's decoder, then
 * copies the missing-row mark, resolution and background into the holder. The picture is kept at
 * 24 bits, or at 1 bit with its table. Each writer encodes through ThroughDispatch too, and the
 * bytes go to the file unless a TSaveCapture on the same thread collects them. RaiseCodecFailure,
 * run while an exception is being handled, turns codec failures into EInvalidGraphic messages. The
 * holder attaches itself for its lifetime, and every load and save entry does nothing while no
 * holder is attached.
 */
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
#include "ReadAhead.h"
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

// Palette index 0 paints clear bits and index 1 set bits. For width 13, FullBytes is 1 and Rest is
// 5. The first source byte copies all 24 table bytes, and the second gives its top five pixels (15
// bytes); its low three bits are never read.
void ExpandOneBit(const Bitmap& Source, Bitmap& Target) {
  // Every byte value as its eight pixels in the table's two colours, made
  // once per picture (6 KB), so that each full byte of a row is one copy.
  const TBGR Colours[2] = {ColorToBGR(Source.Palette()[0]),
                           ColorToBGR(Source.Palette()[1])};
  // The 6 KB table is allocated rather than put on the stack, and is freed when the function
  // returns.
  const auto Table = std::make_unique<TExpansionTable>();
  for (int Byte = 0; Byte < 256; ++Byte)
    for (int Bit = 0; Bit < 8; ++Bit) {
      // Bit 0 takes the byte's top bit, so byte 0x80 gives colour 1 at the leftmost pixel and
      // colour 0 at the other seven.
      const TBGR& C = Colours[(Byte >> (7 - Bit)) & 1];
      uint8_t* Pixel = (*Table)[Byte].data() + Bit * 3;
      Pixel[0] = C.B;
      Pixel[1] = C.G;
      Pixel[2] = C.R;
    }
  // Target is replaced by a fresh 24-bit bitmap of the source's size; whatever it held before is
  // dropped.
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
  // A 1-bit picture is expanded through its table. Any other depth is moved in and converted to 24
  // bits in place.
  if (Picture.Format() == PixelFormat::pf1bit) {
    ExpandOneBit(Picture, Target);
  } else {
    Target = std::move(Picture);
    Target.SetPixelFormat(PixelFormat::pf24bit);
  }
}

// A decoded picture as the holder would show it, a 1-bit one kept at 1 bit
// with its table.
Bitmap KeepBits(Bitmap&& Picture) {
  // Every depth but 1 bit is converted to 24 bits, so callers see only these two depths.
  if (Picture.Format() != PixelFormat::pf1bit)
    Picture.SetPixelFormat(PixelFormat::pf24bit);
  return std::move(Picture);
}

// The picture at 24 bits for a writer that takes no other depth: a 1-bit
// one widened into Storage.
const Bitmap& At24Bits(const Bitmap& Picture, Bitmap& Storage) {
  // A 24-bit picture is returned as it is, with no copy. Otherwise the widened copy lives in
  // Storage, so each caller declares its Storage in the same scope as the encode that reads the
  // result.
  if (Picture.Format() == PixelFormat::pf24bit) return Picture;
  Storage = Picture;
  Storage.SetPixelFormat(PixelFormat::pf24bit);
  return Storage;
}

}  // namespace

TImageHolder::TImageHolder() {
  FImageIO.SetAttachedHolder(this);
  // GIF writes take this flag, so they run with UseLZW off unless it is set later.
  FImageIO.SetUseLZW(false);
}

// Once detached, the IO's load and save calls find no holder and return without effect.
TImageHolder::~TImageHolder() { FImageIO.SetAttachedHolder(nullptr); }

// The holder's bitmap is converted to 24 bits in place on each call, before it is read for saving
// or replaced by a load.
Bitmap* TImageIO::AttachedBitmap() const {
  if (!FAttachedHolder) return nullptr;
  Bitmap& Picture = FAttachedHolder->GetBitmap();
  Picture.SetPixelFormat(PixelFormat::pf24bit);
  return &Picture;
}

// While attached, the background is the holder's own; FBackground is used only when detached.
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
  // Only the picture is installed; the alpha plane of the read is dropped.
  InstallPicture(std::move(ReadImageFile(FileName).Picture), *Target);
}

TLoadedPicture TImageIO::ReadImageFile(const std::string& FileName,
                                       std::optional<TImageFormat> Format) {
  if (!FAttachedHolder) return {};
  TImageHolder& Holder = *FAttachedHolder;
  // An explicit Format overrides the one the name gives.
  const TFormatRow& Row =
      FormatRow(Format ? *Format : ImageFormatOf(FileName));
  // The mark is cleared before decoding, so a decode that throws does not leave the previous
  // file's mark behind.
  Holder.SetMissingFromRow(std::nullopt);
  return ThroughDispatch(Row.Format, TCodecDirection::cdLoad, FileName, [&] {
    const TColor Background = Holder.CompositionBackground();
    // A picture already decoded for this file, format and background replaces a second decode.
    std::optional<TDecodedImage> Ahead =
        TakeReadAhead(FileName, Row.Format, Background);
    TDecodedImage Image =
        Ahead ? std::move(*Ahead) : Row.Decode(FileName, Background);
    Holder.SetMissingFromRow(Image.MissingFromRow, Image.MissingOrder);
    if (Image.HasResolution) {
      Holder.SetHorizontalResolution(Image.HorizontalResolution);
      Holder.SetVerticalResolution(Image.VerticalResolution);
    }
    // Goes through SetBackground, so a GIF's colour reaches the attached holder.
    if (Image.Background) SetBackground(*Image.Background);
    return TLoadedPicture{KeepBits(std::move(Image.Picture)),
                          std::move(Image.Alpha)};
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

void TImageIO::SaveImage(const Bitmap& Picture, const std::string& FileName,
                         const Bitmap* Alpha) {
  if (!FAttachedHolder) return;
  // Formats without a writer on this road (TIFF, TGA, metafiles), like any
  // name the table does not know, receive BMP data; the others are written
  // with the default options (JPEG quality 50, lossless WebP).
  const TFormatRow& Row = FormatRow(ImageFormatOf(FileName));
  // A row needs both WrittenByName and a writer. The BMP fallback takes no alpha, so a plane given
  // here is not written.
  if (Row.WrittenByName && Row.Save)
    Row.Save(*this, Picture, Alpha, FileName, TExportOptions{});
  else
    SaveBmp(Picture, FileName);
}

void TImageIO::SavePcx(const Bitmap& Picture, const std::string& FileName) {
  if (!FAttachedHolder) return;
  SaveEncoded(TImageFormat::ifPcx, FileName, [&] {
    // The holder's resolution goes into the PCX header; the picture is passed at its own depth.
    return EncodePcx(Picture, FAttachedHolder->HorizontalResolution(),
                     FAttachedHolder->VerticalResolution());
  });
}

void TImageIO::SaveBmp(const Bitmap& Picture, const std::string& FileName) {
  if (!FAttachedHolder) return;
  SaveStreamed(TImageFormat::ifBmp, FileName, [&](const TByteSink& Put) {
    // A picture that TwoColourBitmap can give in two colours is written as such; anything else is
    // written at 24 bits.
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
                       int32_t Left, int32_t Top, const Bitmap* Alpha) {
  if (!FAttachedHolder) return;
  TGifWriteOptions Options;
  Options.Interlaced = Interlaced;
  Options.Delay = Delay;
  Options.Transparent = Transparent;
  // A transparent GIF takes its background colour from Background(), which is the holder's while
  // attached.
  Options.Background = ColorToBGR(Background());
  Options.Left = Left;
  Options.Top = Top;
  Options.UseLZW = FUseLZW;
  Options.Alpha = Alpha;
  SaveEncoded(TImageFormat::ifGif, FileName,
              [&] { return EncodeGif(Picture, Options); });
}

void TImageIO::SavePng(const Bitmap& Picture, const std::string& FileName,
                       const Bitmap* Alpha) {
  if (!FAttachedHolder) return;
  SaveEncoded(TImageFormat::ifPng, FileName, [&] {
    // With an alpha plane, the PNG is encoded from Alpha and the resolutions; Picture is not
    // passed.
    if (Alpha)
      return EncodePngWithAlpha(*Alpha, FAttachedHolder->HorizontalResolution(),
                                FAttachedHolder->VerticalResolution());
    Bitmap Wide;
    return EncodePng(At24Bits(Picture, Wide),
                     FAttachedHolder->HorizontalResolution(),
                     FAttachedHolder->VerticalResolution());
  });
}

void TImageIO::SaveWebP(const Bitmap& Picture, const std::string& FileName,
                        TWebPCompression Compression, int32_t Quality,
                        const Bitmap* Alpha) {
  if (!FAttachedHolder) return;
  SaveEncoded(TImageFormat::ifWebP, FileName, [&] {
    Bitmap Wide;
    return EncodeWebP(At24Bits(Picture, Wide), Compression, Quality, Alpha);
  });
}

// ------------------------------------------------------------ failures

namespace {

}  // namespace

std::string CodecFailureMessage(TImageFormat Format, TCodecDirection Direction,
                                const ECodecFailure& Failure,
                                const std::string& FileName) {
  const TFormatRow& Texts = FormatRow(Format);
  // The metafile row reads WMF and EMF; a failure names the one it was.
  const std::string Name =
      Format == TImageFormat::ifMetafile &&
              FileExtension(FileName) == Texts.Extensions.back()
          ? "EMF"
          : Texts.Name;
  const bool TooLarge = Failure.Reason() == TCodecFailure::cfTooLarge;
  // JPEG and PNG save failures always report their library code. WebP gives its fixed text except
  // when too large, which falls through to the size message below.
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
  // When the failure is not too large, its detail is used if it has one; the row's Unrecognized
  // text is the last resort.
  if (!Failure.Detail().empty())
    return "cannot read " + Name + ": " + Failure.Detail();
  return Texts.Unrecognized;
}

// Must run inside a catch handler, since the bare throw rethrows the exception being handled.
// ERendererUnavailable passes unchanged. Other non-codec errors pass unchanged, except on a load
// of a row with AnyLoadError, which gets that row's Unrecognized text.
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
    if (Direction == TCodecDirection::cdLoad && FormatRow(Format).AnyLoadError)
      throw EInvalidGraphic(FormatRow(Format).Unrecognized);
    throw;
  }
}

namespace {
// The list that saves on this thread collect into; while it is null, saves go to disk.
thread_local std::vector<TCapturedFile>* Captured = nullptr;
}  // namespace

// Captures nest: the pointer saved here is restored on destruction, so the innermost live capture
// collects, and captures must end in reverse order of creation.
TSaveCapture::TSaveCapture(std::vector<TCapturedFile>& Into)
    : FPrevious(Captured) {
  Captured = &Into;
}

TSaveCapture::~TSaveCapture() { Captured = FPrevious; }

// The whole file is encoded in memory first, so an encode that throws writes nothing and captures
// nothing.
void SaveEncoded(TImageFormat Format, const std::string& FileName,
                 const std::function<std::vector<uint8_t>()>& Encode) {
  std::vector<uint8_t> Bytes =
      ThroughDispatch(Format, TCodecDirection::cdSave, FileName, Encode);
  if (Captured) {
    Captured->push_back({FileName, std::move(Bytes)});
    return;
  }
  WriteFileBytes(FileName, Bytes);
}

void SaveStreamed(TImageFormat Format, const std::string& FileName,
                  const std::function<void(const TByteSink&)>& Encode) {
  // Pieces are appended in the order the encoder puts them. The file is added to the list only
  // after encoding returns, so a failed encode leaves the list unchanged.
  if (Captured) {
    TCapturedFile File{FileName, {}};
    ThroughDispatch(Format, TCodecDirection::cdSave, FileName, [&] {
      Encode([&](std::span<const uint8_t> Piece) {
        File.Bytes.insert(File.Bytes.end(), Piece.begin(), Piece.end());
      });
    });
    Captured->push_back(std::move(File));
    return;
  }
  WriteFileStreamed(FileName, [&](const TByteSink& Put) {
    ThroughDispatch(Format, TCodecDirection::cdSave, FileName,
                    [&] { Encode(Put); });
  });
}

std::string EarlyEndText(const std::string& FileName, int32_t Height,
                         int32_t MissingFromRow, TRowOrder Order) {
  std::string Text = FileName + " ends early: ";
  // A mark at or beyond Height means every row has some data, so no rows are named.
  if (MissingFromRow >= Height) return Text + "the picture is incomplete";
  const TRowSpan Missing = MissingRows(Height, MissingFromRow, Order);
  const std::string Of = " of " + std::to_string(Height);
  // Missing is taken as the half-open span [First, End). First 99 with End 100 gives "row 99 of
  // 100 is missing"; First 40 with End 100 gives "rows 40 to 99 of 100 are missing".
  if (Missing.End - Missing.First == 1)
    return Text + "row " + std::to_string(Missing.First) + Of + " is missing";
  return Text + "rows " + std::to_string(Missing.First) + " to " +
         std::to_string(Missing.End - 1) + Of + " are missing";
}

// Only a name whose format is TGA goes to the TGA decoder; every other name, whatever its
// extension, is decoded as BMP over white, with a 1-bit picture kept at 1 bit.
Bitmap LoadPictureFile(const std::string& FileName) {
  const TImageFormat Format = ImageFormatOf(FileName) == TImageFormat::ifTga
                                  ? TImageFormat::ifTga
                                  : TImageFormat::ifBmp;
  return ThroughDispatch(Format, TCodecDirection::cdLoad, FileName, [&] {
    return KeepBits(FormatRow(Format).Decode(FileName, clWhite).Picture);
  });
}

}  // namespace kerfa
