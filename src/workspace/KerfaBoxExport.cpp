// Box export: the target name and its format code, cutting boxes into
// numbered files, one box to one file, and the file written for a drag out.
#include "codecs/Bmp.h"
#include "codecs/ImageHolder.h"
#include "codecs/Targa.h"
#include "common/MyProc.h"
#include "platform/Canvas.h"
#include "platform/Services.h"
#include "workspace/KerfaBox.h"

namespace kerfa {

namespace {

constexpr const char* kTargetFilter =
    "Bitmap (*.bmp)|*.bmp|TIFF (*.tif)|*.tif|JPEG (*.jpg)|*.JPG|"
    "GIF (*.gif)|*.gif|PCX (*.pcx)|*.pcx|TGA (*.tga)|*.tga";

// The extension appended to a dot-less answer, by filter index (from 1).
constexpr const char* kFilterExtensions[] = {".bmp", ".tif", ".jpg",
                                             ".gif", ".pcx", ".tga"};

// Format codes of the target name: what SaveBox writes.
enum TDropType : uint8_t {
  dtTif = 0,
  dtBmp = 1,
  dtJpg = 2,
  dtGif = 3,
  dtPcx = 4,
  dtNone = 5,
  dtTga = 6
};

uint8_t DropTypeOf(const std::string& FileName) {
  const std::string Ext = LowerCaseAscii(RightChars(FileName, 4));
  if (Ext == ".tif") return dtTif;
  if (Ext == ".bmp") return dtBmp;
  if (Ext == ".jpg") return dtJpg;
  if (Ext == ".gif") return dtGif;
  if (Ext == ".pcx") return dtPcx;
  if (Ext == ".tga") return dtTga;
  return dtNone;
}

// Target receives the Width x Height rectangle of Source at (Left, Top);
// what lies outside Source stays white.
void CopyBox(const Bitmap& Source, const TSliceBox& Box, Bitmap& Target) {
  Target.SetPixelFormat(PixelFormat::pf24bit);
  Target.SetSize(Box.Right - Box.Left, Box.Bottom - Box.Top);
  TCanvas(&Target).BitBlt(0, 0, Target.Width(), Target.Height(), &Source,
                          Box.Left, Box.Top);
}

}  // namespace

void TKerfaBox::SetFileName(const std::string& Value) {
  if (Value == FFileName) return;
  FFileName = Value;
  FDropType = DropTypeOf(Value);
}

std::string TKerfaBox::NumberedFileName(int32_t Index) const {
  // The name is assumed to end in a four-character extension with its dot.
  return LeftChars(FFileName, CharLength(FFileName) - 4) +
         PadLeft(std::to_string(Index), 4, "0") + RightChars(FFileName, 4);
}

void TKerfaBox::ChooseTargetFile() {
  TFileDialogRequest Request;
  Request.Filter = kTargetFilter;
  const TFileDialogAnswer Answer = Services().SaveDialog(Request);
  if (!Answer.Confirmed) return;
  std::string Name = Answer.FileName;
  if (CountChar(Name, ".") == 0 && Answer.FilterIndex >= 1 &&
      Answer.FilterIndex <= int32_t(std::size(kFilterExtensions)))
    Name += kFilterExtensions[Answer.FilterIndex - 1];
  SetFileName(Name);
}

void TKerfaBox::CutBoxes(bool Selected) {
  const bool Locked = FLockGrid;
  if (!Locked) BuildBoxes();
  for (int32_t I = 0; I < FBoxCount; ++I) {
    const TSliceBox& B = (*FBoxes)[I];
    if (Locked && B.Selected != Selected) continue;
    SaveBox(I, B.UserNamed ? B.Name : NumberedFileName(I));
  }
}

void TKerfaBox::CutUnselectedBoxes() { CutBoxes(false); }

void TKerfaBox::CutSelectedBoxes() { CutBoxes(true); }

void TKerfaBox::CutBox(int32_t Index) {
  ChooseTargetFile();
  SaveBox(Index, NumberedFileName(Index));
}

void TKerfaBox::SaveBox(int32_t Index, const std::string& Target) {
  const TSliceBox& B = (*FBoxes)[Index];
  if (RightChars(LowerCaseAscii(Trim(Target)), 4) == ".tga") {
    Bitmap Slice;
    CopyBox(FSourceBitmap, B, Slice);
    TTargaImage Targa;
    Targa.ImageType = 10;
    Targa.AssignFromBitmap(Slice);
    Targa.SaveTgaFile(Target);
    return;
  }
  if (!ImageHolder) {
    Bitmap Slice;
    CopyBox(FSourceBitmap, B, Slice);
    SaveBmpFile(Slice, Target);
    return;
  }
  Bitmap& Slice = ImageHolder->GetBitmap();
  Slice = Bitmap();
  CopyBox(FSourceBitmap, B, Slice);
  switch (FDropType) {
    case dtTif:
    case dtPcx:
      ImageHolder->SaveImageFile(Target);
      break;
    case dtBmp:
      ImageHolder->SaveBmpFile(Target);
      break;
    case dtJpg:
      ImageHolder->SaveJpegFile(Target, FJpegQuality);
      break;
    case dtGif:
      ImageHolder->SaveGifFile(Target, FGifInterlaced, 0, FGifTransparent,
                               FGifTransX, FGifTransY);
      break;
    default:
      break;
  }
}

std::string TKerfaBox::WriteDragFile(int32_t Index) {
  // The folder comes as a string of its own length: a temporary path of any
  // length works.
  const std::string Folder = Services().TempPath();
  if (!FLockGrid) BuildBoxes();
  const std::string Name = Folder + (*FBoxes)[Index].Name + DropExt;
  SetFileName(Name);
  SaveBox(Index, Name);
  return Name;
}

void TKerfaBox::SetOptions(uint8_t FilterColor, int32_t JpegQuality,
                           bool Interlaced, bool Transparent, int32_t TransX,
                           int32_t TransY) {
  FFilterColor = FilterColor;
  FJpegQuality = JpegQuality;
  FGifInterlaced = Interlaced;
  FGifTransparent = Transparent;
  FGifTransX = TransX;
  FGifTransY = TransY;
  Invalidate();
}

void TKerfaBox::GetOptions(uint8_t& FilterColor, int32_t& JpegQuality,
                           bool& Interlaced, bool& Transparent, int32_t& TransX,
                           int32_t& TransY) const {
  FilterColor = FFilterColor;
  JpegQuality = FJpegQuality;
  Interlaced = FGifInterlaced;
  Transparent = FGifTransparent;
  TransX = FGifTransX;
  TransY = FGifTransY;
}

}  // namespace kerfa
