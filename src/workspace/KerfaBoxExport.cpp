// Box export: the target name and its format code, cutting boxes into
// numbered files, one box to one file, and the file written for a drag out.
#include <algorithm>
#include <cctype>

#include "codecs/ImageFormat.h"
#include "common/ByteStream.h"
#include "common/MyProc.h"
#include "platform/Services.h"
#include "workspace/KerfaBox.h"

namespace kerfa {

namespace {

// A cut whose slices would add up to far more than the picture is made only
// when the user says so.
bool ConfirmOverlap(const std::string& Report) {
  std::string Question = Report + ".\nCut them all the same?";
  Question[0] = char(std::toupper(static_cast<unsigned char>(Question[0])));
  return Services().AskYesNo(Question);
}

// After a cut: boxes a grid kept from a larger picture leaves outside this
// one are told of once, in a message; how many files were written and
// where, in a note that needs no answer.
void TellCut(const TCutResult& Result) {
  std::string Outside = OutsideReport(Result.Outside);
  if (!Outside.empty()) {
    Outside[0] = char(std::toupper(static_cast<unsigned char>(Outside[0])));
    Services().ShowMessage(Outside + ".");
  }
  const std::string Written = WrittenReport(Result.Written);
  if (!Written.empty()) Services().ShowNote(Written);
}

}  // namespace

void TKerfaBox::SetFileName(const std::string& Value) {
  if (Value == FFileName) return;
  FFileName = Value;
  FDropType = DropTypeOf(Value);
}

std::string TKerfaBox::NumberedFileName(int32_t Index) const {
  return kerfa::NumberedFileName(FFileName, Index);
}

TSliceWriter TKerfaBox::SliceWriter() const {
  return {FSourceBitmap, ImageHolder, FDropType, FExportOptions, &FSourceAlpha};
}

void TKerfaBox::ChooseTargetFile() {
  // The extension appended to a dot-less answer, by filter index (from 1).
  const std::vector<std::string> Extensions = TargetDialogExtensions();
  const int32_t kFormats = int32_t(Extensions.size());
  TFileDialogRequest Request;
  Request.Filter = TargetDialogFilter();
  Request.InitialDir = TargetFolder;
  for (int32_t I = 0; I < kFormats; ++I)
    if (TargetFormat == Extensions[I]) Request.FilterIndex = I + 1;
  const TFileDialogAnswer Answer = Services().SaveDialog(Request);
  if (!Answer.Confirmed) return;
  std::string Name = Answer.FileName;
  const bool Listed = Answer.FilterIndex >= 1 && Answer.FilterIndex <= kFormats;
  if (CountChar(Name, ".") == 0 && Listed)
    Name += Extensions[Answer.FilterIndex - 1];
  SetFileName(Name);
  TargetFolder = FolderOf(Name);
  // The format the name was given, else the one chosen in the list.
  const std::string Extension = FileExtension(Name);
  if (std::find(Extensions.begin(), Extensions.end(), Extension) !=
      Extensions.end())
    TargetFormat = Extension;
  else if (Listed)
    TargetFormat = Extensions[Answer.FilterIndex - 1];
}

void TKerfaBox::CutUnselectedBoxes() {
  TellCut(
      kerfa::CutBoxes(FGrid, false, FFileName, SliceWriter(), ConfirmOverlap));
}

void TKerfaBox::CutSelectedBoxes() {
  TellCut(
      kerfa::CutBoxes(FGrid, true, FFileName, SliceWriter(), ConfirmOverlap));
}

void TKerfaBox::CutBox(int32_t Index) {
  ChooseTargetFile();
  // No target chosen, now or before: there is nothing to number after.
  if (FFileName.empty()) return;
  SaveBox(Index, NumberedFileName(Index));
}

void TKerfaBox::SaveBox(int32_t Index, const std::string& Target) {
  kerfa::SaveBox(SliceWriter(), FGrid.Box(Index), Target);
}

std::string TKerfaBox::WriteDragFile(int32_t Index) {
  // The folder comes as a string of its own length: a temporary path of any
  // length works.
  const std::string Folder = Services().TempPath();
  if (!FGrid.LockGrid()) FGrid.BuildBoxes();
  // NOTE: the file stays in the temporary folder whatever the box's name
  // holds: of a name with a path (../x, a/b) only the last part is used.
  const std::string Own = FGrid.Box(Index).Name + DropExt;
  const std::string Name = Folder + Own.substr(Own.rfind('/') + 1);
  SetFileName(Name);
  SaveBox(Index, Name);
  return Name;
}

void TKerfaBox::SetOptions(uint8_t FilterColor, int32_t JpegQuality,
                           bool Interlaced, bool Transparent, int32_t TransX,
                           int32_t TransY) {
  FFilterColor = FilterColor;
  FExportOptions = {JpegQuality, Interlaced, Transparent, TransX, TransY};
  Invalidate();
}

void TKerfaBox::GetOptions(uint8_t& FilterColor, int32_t& JpegQuality,
                           bool& Interlaced, bool& Transparent, int32_t& TransX,
                           int32_t& TransY) const {
  FilterColor = FFilterColor;
  JpegQuality = FExportOptions.JpegQuality;
  Interlaced = FExportOptions.GifInterlaced;
  Transparent = FExportOptions.GifTransparent;
  TransX = FExportOptions.GifTransX;
  TransY = FExportOptions.GifTransY;
}

}  // namespace kerfa
