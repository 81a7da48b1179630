#include "workspace/SliceExport.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "codecs/Bmp.h"
#include "codecs/ImageFormat.h"
#include "codecs/ImageHolder.h"
#include "codecs/Targa.h"
#include "common/Exceptions.h"
#include "common/MyProc.h"

namespace kerfa {

namespace {

constexpr const char* kWebPExtension = ".webp";

bool IsWebPName(const std::string& FileName) {
  return LowerCaseAscii(RightChars(FileName, 5)) == kWebPExtension;
}

}  // namespace

uint8_t DropTypeOf(const std::string& FileName) {
  const std::string Ext = LowerCaseAscii(RightChars(FileName, 4));
  if (Ext == ".tif") return dtTif;
  if (Ext == ".bmp") return dtBmp;
  if (Ext == ".jpg") return dtJpg;
  if (Ext == ".gif") return dtGif;
  if (Ext == ".pcx") return dtPcx;
  if (Ext == ".tga") return dtTga;
  if (Ext == ".png") return dtPng;
  if (IsWebPName(FileName)) return dtWebP;
  return dtNone;
}

std::string NumberedFileName(const std::string& FileName, int32_t Index) {
  // The name is assumed to end in a four-character extension with its dot,
  // or in the five characters of ".webp".
  const int32_t Kept = IsWebPName(FileName) ? 5 : 4;
  return LeftChars(FileName, CharLength(FileName) - Kept) +
         PadLeft(std::to_string(Index), 4, "0") + RightChars(FileName, Kept);
}

TRect ClampBox(const TSliceBox& Box, int32_t Width, int32_t Height) {
  // NOTE: a box reaching past the picture (its lines came from a grid file
  // made for a larger one) is cut at the picture's edges, so that a few
  // bytes of grid cannot make a slice far larger than the picture.
  const int32_t Left = std::clamp(Box.Left, 0, Width);
  const int32_t Top = std::clamp(Box.Top, 0, Height);
  return {Left, Top, std::clamp(Box.Right, Left, Width),
          std::clamp(Box.Bottom, Top, Height)};
}

namespace {

// Count bits of a 1-bit row from bit Left on, to the start of To; Bytes is
// how many bytes of From hold pixels. The bits past Count in To's last byte
// are set, as in a new bitmap.
void CopyBits(const uint8_t* From, size_t Bytes, int32_t Left, int32_t Count,
              uint8_t* To) {
  const size_t First = size_t(Left) / 8;
  const int Shift = Left % 8;
  const size_t Out = (size_t(Count) + 7) / 8;
  for (size_t I = 0; I < Out; ++I) {
    const size_t At = First + I;
    To[I] = Shift == 0
                ? From[At]
                : uint8_t(From[At] << Shift |
                          (At + 1 < Bytes ? From[At + 1] >> (8 - Shift) : 0));
  }
  if (Count % 8 != 0) To[Out - 1] |= uint8_t(0xFF >> (Count % 8));
}

}  // namespace

void CopyBox(const Bitmap& Source, const TSliceBox& Box, Bitmap& Slice) {
  const TRect R = ClampBox(Box, Source.Width(), Source.Height());
  if (Slice.Format() != Source.Format()) Slice = Bitmap(0, 0, Source.Format());
  Slice.SetSizeForOverwrite(R.Width(), R.Height());
  if (Source.Format() == PixelFormat::pf1bit) {
    // A bilevel picture's boxes stay at 1 bit, with its table.
    Slice.SetPalette(Source.Palette());
    const size_t Bytes = (size_t(Source.Width()) + 7) / 8;
    for (int32_t Y = R.Top; Y < R.Bottom; ++Y)
      CopyBits(Source.ScanLine(Y), Bytes, R.Left, R.Width(),
               Slice.ScanLine(Y - R.Top));
    return;
  }
  for (int32_t Y = R.Top; Y < R.Bottom; ++Y)
    std::memcpy(Slice.ScanLine(Y - R.Top),
                Source.ScanLine(Y) + size_t(R.Left) * 3, size_t(R.Width()) * 3);
}

Bitmap CopyBox(const Bitmap& Source, const TSliceBox& Box) {
  Bitmap Slice;
  CopyBox(Source, Box, Slice);
  return Slice;
}

const Bitmap& BoxPixels(const Bitmap& Source, const TSliceBox& Box,
                        Bitmap& Slice) {
  const TRect R = ClampBox(Box, Source.Width(), Source.Height());
  if (R.Left == 0 && R.Top == 0 && R.Right == Source.Width() &&
      R.Bottom == Source.Height())
    return Source;
  CopyBox(Source, Box, Slice);
  return Slice;
}

void SaveBox(const TSliceWriter& Writer, const TSliceBox& Box,
             const std::string& Target) {
  Bitmap Slice;
  SaveSlice(Writer, BoxPixels(Writer.Source, Box, Slice), Target);
}

void SaveSlice(const TSliceWriter& Writer, const Bitmap& Slice,
               const std::string& Target) {
  if (ImageFormatOf(Target) == TImageFormat::ifTga) {
    SaveEncoded(TImageFormat::ifTga, Target, [&] { return EncodeTga(Slice); });
    return;
  }
  if (!Writer.Holder) {
    // Always 24 bits, a 1-bit slice widened.
    SaveStreamed(TImageFormat::ifBmp, Target, [&](const TByteSink& Put) {
      if (Slice.Format() == PixelFormat::pf24bit) return EncodeBmp(Slice, Put);
      Bitmap Wide = Slice;
      Wide.SetPixelFormat(PixelFormat::pf24bit);
      EncodeBmp(Wide, Put);
    });
    return;
  }
  // The slice goes to the holder's encoders directly: the holder's own
  // bitmap is not used as scratch.
  TImageIO& IO = Writer.Holder->ImageIO();
  const TExportOptions& O = Writer.Options;
  switch (Writer.DropType) {
    case dtTif:
    case dtPcx:
      IO.SaveImage(Slice, Target);
      break;
    case dtBmp:
      IO.SaveBmp(Slice, Target);
      break;
    case dtJpg:
      IO.SaveJpeg(Slice, Target, O.JpegQuality);
      break;
    case dtGif:
      IO.SaveGif(Slice, Target, O.GifInterlaced, 0, O.GifTransparent,
                 O.GifTransX, O.GifTransY);
      break;
    case dtPng:
      IO.SavePng(Slice, Target);
      break;
    case dtWebP:
      IO.SaveWebP(
          Slice, Target,
          O.WebPLossy ? TWebPCompression::Lossy : TWebPCompression::Lossless,
          O.JpegQuality);
      break;
    default:
      break;
  }
}

std::string OverlapReport(int64_t SlicePixels, int64_t Count, int32_t Width,
                          int32_t Height) {
  const int64_t Picture = int64_t(Width) * Height;
  if (SlicePixels <= kOverlapLimit * Picture) return {};
  return "the " + std::to_string(Count) + " boxes to cut add up to " +
         std::to_string(SlicePixels / Picture) + " times the picture's " +
         std::to_string(Picture) +
         " pixels: they lie on one another, as lines drawn on top of each "
         "other make the same boxes again";
}

std::string CutStopReport(int64_t Written, int64_t Count,
                          const std::string& Failed) {
  const int64_t After = Count - Written - 1;
  return std::to_string(Written) + " of " + std::to_string(Count) +
         " files were written; " + Failed +
         (After == 0 ? " was not"
          : After == 1
              ? " and the one after it were not"
              : " and the " + std::to_string(After) + " after it were not");
}

std::string OutsideReport(int64_t Count) {
  if (Count == 0) return "";
  return Count == 1 ? "1 box lies outside the picture and was not written"
                    : std::to_string(Count) +
                          " boxes lie outside the picture and were not written";
}

std::string CutBoxes(TGrid& Grid, bool Selected, const std::string& FileName,
                     const TSliceWriter& Writer, const TConfirmCut& Confirm) {
  const bool Locked = Grid.LockGrid();
  if (!Locked) Grid.BuildBoxes();
  const int32_t Width = Writer.Source.Width();
  const int32_t Height = Writer.Source.Height();
  std::vector<int32_t> Chosen;
  int64_t Pixels = 0, Outside = 0;
  for (int32_t I = 0; I < Grid.BoxCount(); ++I) {
    const TSliceBox& B = Grid.Box(I);
    if (Locked && B.Selected != Selected) continue;
    const TRect R = ClampBox(B, Width, Height);
    if (R.Width() <= 0 || R.Height() <= 0) {
      ++Outside;
      continue;
    }
    Chosen.push_back(I);
    Pixels += int64_t(R.Width()) * R.Height();
  }
  const std::string Report =
      OverlapReport(Pixels, int64_t(Chosen.size()), Width, Height);
  if (!Report.empty() && !Confirm(Report)) return "";
  Bitmap Slice;  // one buffer for every box
  for (size_t N = 0; N < Chosen.size(); ++N) {
    const TSliceBox& B = Grid.Box(Chosen[N]);
    const std::string Target =
        B.UserNamed ? B.Name : NumberedFileName(FileName, Chosen[N]);
    try {
      SaveSlice(Writer, BoxPixels(Writer.Source, B, Slice), Target);
    } catch (const std::exception& E) {
      if (Chosen.size() == 1) throw;
      throw Exception(
          std::string(E.what()) + "\n" +
          CutStopReport(int64_t(N), int64_t(Chosen.size()), Target) + ".");
    }
  }
  return OutsideReport(Outside);
}

Bitmap LoadPicture(const std::string& FileName, TImageHolder* Holder) {
  if (Holder) {
    // The picture comes to the caller, not through the holder's bitmap:
    // it is not kept twice, and a bilevel one stays at 1 bit.
    return Holder->ImageIO().ReadImageFile(FileName);
  }
  return LoadPictureFile(FileName);
}

}  // namespace kerfa
