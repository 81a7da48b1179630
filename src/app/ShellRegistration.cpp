#include "ShellRegistration.h"

#include "RegIniFile.h"
#include "codecs/ImageFormat.h"
#include "common/AtomicFile.h"
#include "common/Exceptions.h"

namespace kerfa {

namespace {

// One argument of an Exec line, quoted by the rules of the desktop entry
// format when it holds a reserved character; a percent sign is doubled so
// that it is not read as a field code.
std::string ExecArgument(const std::string& Argument) {
  std::string Plain;
  for (char C : Argument)
    Plain += C == '%' ? std::string("%%") : std::string(1, C);
  if (Argument.find_first_of(" \t\n\"'\\><~|&;$*?#()`") == std::string::npos)
    return Plain;
  std::string Quoted = "\"";
  for (char C : Plain) {
    if (C == '"' || C == '`' || C == '$' || C == '\\') Quoted += '\\';
    Quoted += C;
  }
  return Quoted + "\"";
}

// The string escapes of a desktop entry value.
std::string EntryValue(const std::string& Text) {
  std::string Result;
  for (char C : Text) {
    if (C == '\\')
      Result += "\\\\";
    else if (C == '\n')
      Result += "\\n";
    else if (C == '\t')
      Result += "\\t";
    else if (C == '\r')
      Result += "\\r";
    else
      Result += C;
  }
  return Result;
}

// Adds Entry to a ";"-separated list unless it is there already.
std::string WithEntry(const std::string& List, const std::string& Entry) {
  size_t Start = 0;
  while (Start <= List.size()) {
    auto End = List.find(';', Start);
    if (End == std::string::npos) End = List.size();
    if (List.compare(Start, End - Start, Entry) == 0) return List;
    Start = End + 1;
  }
  std::string Result = List;
  if (!Result.empty() && Result.back() != ';') Result += ';';
  return Result + Entry + ";";
}

}  // namespace

std::vector<std::string> RegisteredMimeTypes() {
  std::vector<std::string> Types;
  for (const TFormatRow& Row : FormatTable())
    if (Row.MimeType) Types.push_back(Row.MimeType);
  return Types;
}

std::string DesktopEntryText(const std::string& ProgramPath) {
  const std::string Exec = EntryValue(ExecArgument(ProgramPath)) + " %f";
  std::string MimeTypes;
  for (const std::string& Type : RegisteredMimeTypes())
    MimeTypes += Type + ";";
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Kerfa\n"
         "GenericName=Image slicer\n"
         "Comment=Cut a picture into slices along a grid of lines\n"
         "Exec=" +
         Exec +
         "\n"
         "Terminal=false\n"
         // Offered for its file types only, not in the application menu.
         "NoDisplay=true\n"
         "MimeType=" +
         MimeTypes +
         "\n"
         "Actions=open-in-kerfa;\n"
         "\n"
         "[Desktop Action open-in-kerfa]\n"
         "Name=Open in kerfa\n"
         "Exec=" +
         Exec + "\n";
}

void RegisterFileTypes(const std::string& ProgramPath) {
  const std::string Folder = DataHome() + "/applications";
  const std::string Entry = Folder + "/" + kDesktopEntryName;
  const std::string Text = DesktopEntryText(ProgramPath);
  std::string Old;
  bool Missing = false;
  const bool Same =
      ReadTextFile(Entry, Old, Missing) && !Missing && Old == Text;
  if (!Same && (!ForceFolder(Folder) || !ReplaceFile(Entry, Text)))
    throw ERegistryException(FormatMessage("Failed to create key %s", Entry));

  TRegIniFile Associations(ConfigHome() + "/mimeapps.list");
  for (const std::string& Type : RegisteredMimeTypes()) {
    // A type bound to another application keeps its binding.
    if (Associations.ReadString("Default Applications", Type, "").empty())
      Associations.WriteString("Default Applications", Type,
                               std::string(kDesktopEntryName) + ";");
    const std::string Added =
        Associations.ReadString("Added Associations", Type, "");
    Associations.WriteString("Added Associations", Type,
                             WithEntry(Added, kDesktopEntryName));
  }
  Associations.UpdateFile();
}

}  // namespace kerfa
