// The main window's settings: read once when it is created, before a file
// named on the command line is opened, and written back when it is
// destroyed.
#include <algorithm>
#include <utility>

#include "KerfaNew.h"
#include "RegIniFile.h"
#include "ShellRegistration.h"
#include "common/AtomicFile.h"
#include "common/Bitmap.h"
#include "common/Exceptions.h"
#include "platform/Services.h"

namespace kerfa {

namespace {

constexpr const char* kMainForm = "MainForm";
constexpr const char* kOptions = "Options";
// Where the target and picture dialogs open, and the target format; a file
// written before these were kept has no such section and loads as before.
constexpr const char* kFileDialogs = "FileDialogs";
constexpr const char* kAppearance = "Appearance";

// The skin setting's words; anything else reads as auto.
constexpr std::pair<TSkinChoice, const char*> kSkinWords[] = {
    {TSkinChoice::scLight, "light"},
    {TSkinChoice::scDark, "dark"},
    {TSkinChoice::scAuto, "auto"}};

}  // namespace

void TForm1::LoadSettings() {
  // NOTE: nothing in the settings stops the start half way. A store that
  // cannot be read is reported and every value takes its default; a
  // failure to register the file types is reported once every value is in
  // place; the picture named on the command line is opened all the same.
  const std::string FileName = SettingsFileName();
  // What a write killed half way left beside the file.
  RemoveStaleTemporaries(FileName);
  TRegIniFile Reg;
  Guard([&] { Reg = TRegIniFile(FileName); });
  int32_t NewTop = Reg.ReadInteger(kMainForm, "Top", 20);
  int32_t NewLeft = Reg.ReadInteger(kMainForm, "Left", 20);
  int32_t NewWidth = Reg.ReadInteger(kMainForm, "Width", 640);
  int32_t NewHeight = Reg.ReadInteger(kMainForm, "Height", 480);
  // NOTE: a stored size that no window can take (its picture would exceed
  // any bitmap) reads as the default size, as text that is no number does.
  if (Bitmap::TooLarge(std::max<int64_t>(int64_t(NewWidth) - kFrameWidth, 0),
                       std::max<int64_t>(int64_t(NewHeight) - kFrameHeight, 0),
                       Framebuffer().Format())) {
    NewWidth = 640;
    NewHeight = 480;
  }
  // The window comes back on the screen, no larger than it (a file edited
  // by hand, or written on a larger screen).
  const TPoint Screen = Services().ScreenSize();
  if (Screen.X > 0 && Screen.Y > 0) {
    NewWidth = std::min(NewWidth, Screen.X);
    NewHeight = std::min(NewHeight, Screen.Y);
    NewLeft = std::clamp(NewLeft, 0, std::max(Screen.X - NewWidth, 0));
    NewTop = std::clamp(NewTop, 0, std::max(Screen.Y - NewHeight, 0));
  }
  SetBounds(NewLeft, NewTop, NewWidth, NewHeight);
  // Any other number leaves the state as designed.
  switch (Reg.ReadInteger(kMainForm, "WindowState", 0)) {
    case 0:
      SetWindowState(TWindowState::wsNormal);
      break;
    case 1:
      SetWindowState(TWindowState::wsMinimized);
      break;
    case 2:
      SetWindowState(TWindowState::wsMaximized);
      break;
    default:
      break;
  }

  const bool Interlaced = Reg.ReadBool(kOptions, "GIFInterlaced", false);
  const bool Transparent = Reg.ReadBool(kOptions, "GIFTransparent", false);
  const int32_t TransX = Reg.ReadInteger(kOptions, "GIFTransX", 0);
  const int32_t TransY = Reg.ReadInteger(kOptions, "GIFTransY", 0);
  const int32_t Quality = Reg.ReadInteger(kOptions, "JPGQuality", 50);
  // NOTE: the filter colour is kept as a byte; a number other than 0, 1
  // or 2 reaches the workspace as it is, which tints such boxes blue.
  const int32_t Filter = Reg.ReadInteger(kOptions, "FilterColor", 0);
  FKerfaBox1.SetOptions(uint8_t(Filter), Quality, Interlaced, Transparent,
                        TransX, TransY);
  KerfaLookUp1.SetZoom(Reg.ReadInteger(kOptions, "Zoom", 4));
  FKerfaBox1.DropExt = Reg.ReadString(kOptions, "DropExt", DropExtension(dtBmp));
  FRegisterToPopup = Reg.ReadBool(kOptions, "RegisterToPopup", false);
  KerfaInfoPanel1.SetIsPanelUp(Reg.ReadBool(kMainForm, "InfoPanel", true));
  KerfaInfoPanel2.SetIsPanelUp(Reg.ReadBool(kMainForm, "ZoomPanel", true));
  FKerfaBox1.TargetFolder = Reg.ReadString(kFileDialogs, "TargetFolder", "");
  FKerfaBox1.TargetFormat = Reg.ReadString(kFileDialogs, "TargetFormat", "");
  FKerfaBox1.PictureFolder = Reg.ReadString(kFileDialogs, "PictureFolder", "");
  const std::string Skin = Reg.ReadString(kAppearance, "Skin", "auto");
  FSkin = TSkinChoice::scAuto;
  for (const auto& [Choice, Word] : kSkinWords)
    if (Skin == Word) FSkin = Choice;
  ApplySkins();

  if (FRegisterToPopup) Guard([&] { RegisterFileTypes(FProgramPath); });
}

void TForm1::SaveSettings() {
  TRegIniFile Reg(SettingsFileName());
  // A minimised or maximised window keeps the bounds it had when normal.
  switch (WindowState()) {
    case TWindowState::wsNormal:
      Reg.WriteInteger(kMainForm, "WindowState", 0);
      Reg.WriteInteger(kMainForm, "Top", Top());
      Reg.WriteInteger(kMainForm, "Left", Left());
      Reg.WriteInteger(kMainForm, "Width", Width());
      Reg.WriteInteger(kMainForm, "Height", Height());
      break;
    case TWindowState::wsMinimized:
      Reg.WriteInteger(kMainForm, "WindowState", 1);
      break;
    case TWindowState::wsMaximized:
      Reg.WriteInteger(kMainForm, "WindowState", 2);
      break;
  }

  uint8_t Filter;
  int32_t Quality, TransX, TransY;
  bool Interlaced, Transparent;
  FKerfaBox1.GetOptions(Filter, Quality, Interlaced, Transparent, TransX,
                        TransY);
  Reg.WriteInteger(kOptions, "FilterColor", Filter);
  Reg.WriteInteger(kOptions, "JPGQuality", Quality);
  Reg.WriteInteger(kOptions, "GIFTransX", TransX);
  Reg.WriteInteger(kOptions, "GIFTransY", TransY);
  Reg.WriteBool(kOptions, "GIFInterlaced", Interlaced);
  Reg.WriteBool(kOptions, "GIFTransparent", Transparent);
  Reg.WriteInteger(kOptions, "Zoom", KerfaLookUp1.Zoom());
  Reg.WriteString(kOptions, "DropExt", FKerfaBox1.DropExt);
  Reg.WriteBool(kOptions, "RegisterToPopup", FRegisterToPopup);
  Reg.WriteBool(kMainForm, "InfoPanel", KerfaInfoPanel1.IsPanelUp());
  Reg.WriteBool(kMainForm, "ZoomPanel", KerfaInfoPanel2.IsPanelUp());
  // NOTE: a folder whose name the file cannot hold as it is (a line break,
  // spaces at its end) is not kept; the dialog then opens where it did.
  auto Keep = [&Reg](const char* Name, const std::string& Value) {
    try {
      Reg.WriteString(kFileDialogs, Name, Value);
    } catch (const ERegistryException&) {
    }
  };
  Keep("TargetFolder", FKerfaBox1.TargetFolder);
  Keep("TargetFormat", FKerfaBox1.TargetFormat);
  Keep("PictureFolder", FKerfaBox1.PictureFolder);
  for (const auto& [Choice, Word] : kSkinWords)
    if (Choice == FSkin) Reg.WriteString(kAppearance, "Skin", Word);
  // One write for every value: a large file is not rewritten per value.
  Reg.UpdateFile();
}

}  // namespace kerfa
