#include "workspace/SliceExport.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include "codecs/AlphaCompose.h"
#include "codecs/Bmp.h"
#include "codecs/ImageFormat.h"
#include "codecs/ImageHolder.h"
#include "common/Exceptions.h"
#include "common/MyProc.h"

namespace kerfa {

namespace {

// The extension kept whole by a numbered name: four characters with the
// dot, or those of a longer written extension (".webp") the name ends in.
int32_t KeptCharacters(const std::string& FileName) {
  const uint8_t Type = DropTypeOf(FileName);
  return Type == dtNone ? 4 : std::max<int32_t>(4, CharLength(DropExtension(Type)));
}

}  // namespace

std::string NumberedFileName(const std::string& FileName, int32_t Index) {
  // The name is assumed to end in a four-character extension with its dot,
  // or in the five characters of ".webp".
  const int32_t Kept = KeptCharacters(FileName);
  return LeftChars(FileName, CharLength(FileName) - Kept) +
         BoxNumberText(Index) + RightChars(FileName, Kept);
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
  const size_t Bytes = size_t(BitsPerPixel(Source.Format()) / 8);
  for (int32_t Y = R.Top; Y < R.Bottom; ++Y)
    std::memcpy(Slice.ScanLine(Y - R.Top),
                Source.ScanLine(Y) + size_t(R.Left) * Bytes,
                size_t(R.Width()) * Bytes);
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

const Bitmap* BoxAlpha(const TSliceWriter& Writer, const TSliceBox& Box,
                       Bitmap& Storage) {
  if (!Writer.Alpha || Writer.Alpha->Empty()) return nullptr;
  const Bitmap& Part = BoxPixels(*Writer.Alpha, Box, Storage);
  return HasTransparency(Part) ? &Part : nullptr;
}

void SaveBox(const TSliceWriter& Writer, const TSliceBox& Box,
             const std::string& Target) {
  Bitmap Slice, Alpha;
  SaveSlice(Writer, BoxPixels(Writer.Source, Box, Slice),
            BoxAlpha(Writer, Box, Alpha), Target);
}

void SaveSlice(const TSliceWriter& Writer, const Bitmap& Slice,
               const Bitmap* Alpha, const std::string& Target) {
  const TExportOptions& O = Writer.Options;
  const TFormatRow& Tga = FormatRow(TImageFormat::ifTga);
  if (ImageFormatOf(Target) == TImageFormat::ifTga) {
    TImageIO Detached;  // the TGA writer needs no holder
    Tga.Save(Writer.Holder ? Writer.Holder->ImageIO() : Detached, Slice, Alpha,
             Target, O);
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
  // NOTE: a code that names no format used to write nothing and say
  // nothing, so that a cut to "pic.jpeg" seemed to succeed; it is an error.
  const TFormatRow* Row = DropTypeRow(Writer.DropType);
  if (!Row || (!Row->DropWritesByName && !Row->Save))
    throw Exception("cannot write " + Target +
                    ": the target's extension names no format Kerfa writes (" +
                    WrittenExtensions() + ")");
  // The slice goes to the holder's encoders directly: the holder's own
  // bitmap is not used as scratch.
  TImageIO& IO = Writer.Holder->ImageIO();
  if (Row->DropWritesByName)
    IO.SaveImage(Slice, Target, Alpha);
  else
    Row->Save(IO, Slice, Alpha, Target, O);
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

std::string WrittenReport(const std::vector<std::string>& Files) {
  if (Files.empty()) return "";
  const auto FolderOf = [](const std::string& File) {
    return std::filesystem::absolute(std::filesystem::path(File))
        .lexically_normal()
        .parent_path();
  };
  const std::filesystem::path First = FolderOf(Files.front());
  std::set<std::filesystem::path> Others;
  for (const std::string& File : Files)
    if (FolderOf(File) != First) Others.insert(FolderOf(File));
  std::string Report =
      Files.size() == 1 ? "1 file written to "
                        : std::to_string(Files.size()) + " files written to ";
  Report += First.string();
  if (Others.size() == 1) Report += " and 1 other folder";
  if (Others.size() > 1)
    Report += " and " + std::to_string(Others.size()) + " other folders";
  return Report;
}

TCutResult CutBoxes(TGrid& Grid, bool Selected, const std::string& FileName,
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
  if (!Report.empty() && !Confirm(Report)) return {};
  TCutResult Result;
  Result.Outside = Outside;
  Bitmap Slice, Alpha;  // one buffer each for every box
  for (size_t N = 0; N < Chosen.size(); ++N) {
    const TSliceBox& B = Grid.Box(Chosen[N]);
    const std::string Target =
        B.UserNamed ? B.Name : NumberedFileName(FileName, Chosen[N]);
    try {
      SaveSlice(Writer, BoxPixels(Writer.Source, B, Slice),
                BoxAlpha(Writer, B, Alpha), Target);
    } catch (const std::exception& E) {
      if (Chosen.size() == 1) throw;
      throw Exception(
          std::string(E.what()) + "\n" +
          CutStopReport(int64_t(N), int64_t(Chosen.size()), Target) + ".");
    }
    Result.Written.push_back(Target);
  }
  return Result;
}

TLoadedPicture LoadPicture(const std::string& FileName, TImageHolder* Holder,
                           std::optional<TImageFormat> Format) {
  if (Holder) {
    // The picture comes to the caller, not through the holder's bitmap:
    // it is not kept twice, and a bilevel one stays at 1 bit.
    return Holder->ImageIO().ReadImageFile(FileName, Format);
  }
  return {LoadPictureFile(FileName), Bitmap()};
}

}  // namespace kerfa
