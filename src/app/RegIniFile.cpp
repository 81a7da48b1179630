/*
 * Holds an INI settings file in memory as sections of raw lines, answers reads from those lines
 * and edits them in place on writes, then writes the whole text back in UpdateFile. The
 * constructor splits the file into sections, with section 0 holding the lines before any header;
 * Find and WriteString skip section 0, so values there are kept but never read or changed. Reads
 * and writes both act on the first matching section and line, ignoring ASCII case. A write that
 * changes something sets FFirstChange, and UpdateFile writes only when that is set.
 */
#include "RegIniFile.h"

#include <cstdlib>
#include <limits>

#include "common/AtomicFile.h"
#include "common/Exceptions.h"
#include "common/MyProc.h"

namespace kerfa {

namespace {

// With HOME unset too, the result is just UnderHome, e.g. "/.config".
std::string EnvFolder(const char* Variable, const char* UnderHome) {
  const char* Value = std::getenv(Variable);
  // Relative paths are invalid in these variables and are ignored.
  if (Value && Value[0] == '/') return Value;
  const char* Home = std::getenv("HOME");
  return std::string(Home ? Home : "") + UnderHome;
}

bool SameName(const std::string& A, const std::string& B) {
  return LowerCaseAscii(A) == LowerCaseAscii(B);
}

std::string TrimBlanks(const std::string& S) {
  const auto First = S.find_first_not_of(" \t");
  if (First == std::string::npos) return {};
  // Example: "  ab \t" gives First 2 and last non-blank 3, so the length is 2 and the result is
  // "ab".
  return S.substr(First, S.find_last_not_of(" \t") - First + 1);
}

// "Name=Value" lines; false for comments, blank lines and anything else.
bool SplitValue(const std::string& Line, std::string& Name,
                std::string& Value) {
  const auto Eq = Line.find('=');
  if (Eq == std::string::npos) return false;
  Name = TrimBlanks(Line.substr(0, Eq));
  // A line counts as a comment only if its name starts with ';' or '#'; such a line without '='
  // was already refused above.
  if (Name.empty() || Name[0] == ';' || Name[0] == '#') return false;
  Value = TrimBlanks(Line.substr(Eq + 1));
  return true;
}

bool SectionHeader(const std::string& Line, std::string& Name) {
  const std::string T = TrimBlanks(Line);
  if (T.size() < 2 || T.front() != '[' || T.back() != ']') return false;
  Name = TrimBlanks(T.substr(1, T.size() - 2));
  return true;
}

int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

}  // namespace

std::string ConfigHome() { return EnvFolder("XDG_CONFIG_HOME", "/.config"); }

std::string DataHome() { return EnvFolder("XDG_DATA_HOME", "/.local/share"); }

std::string SettingsFileName() { return ConfigHome() + "/Nolvik/Kerfa.ini"; }

int32_t StrToIntDef(const std::string& Text, int32_t Default) {
  size_t I = 0;
  bool Negative = false;
  if (I < Text.size() && (Text[I] == '+' || Text[I] == '-'))
    Negative = Text[I++] == '-';
  const bool Hex = Text.size() > I + 1 && Text[I] == '0' &&
                   (Text[I + 1] == 'x' || Text[I + 1] == 'X');
  if (Hex) I += 2;
  if (I == Text.size()) return Default;
  int64_t Value = 0;
  // The decimal limit is 2^31, not 2^31-1, so "-2147483648" fits; "2147483648" passes here but
  // fails the range check below.
  const int64_t Limit = Hex ? 0xFFFFFFFFll : int64_t(1) << 31;
  for (; I < Text.size(); ++I) {
    const int D = HexDigit(Text[I]);
    // Decimal text rejects the letters HexDigit accepts.
    if (D < 0 || (!Hex && D > 9)) return Default;
    Value = Value * (Hex ? 16 : 10) + D;
    if (Value > Limit) return Default;
  }
  // Example: "0xFFFFFFFF" is 4294967295, which as a 32-bit pattern is -1; a sign applies after
  // this, so "-0x1" gives -1.
  if (Hex) Value = int32_t(uint32_t(Value));
  if (Negative) Value = -Value;
  if (Value > std::numeric_limits<int32_t>::max() ||
      Value < std::numeric_limits<int32_t>::min())
    return Default;
  return int32_t(Value);
}

TRegIniFile::TRegIniFile(const std::string& FileName) : FFileName(FileName) {
  const auto Slash = FileName.rfind('/');
  std::string Content;
  bool Missing = false;
  // The folder is made before reading, and Slash > 0 skips a path directly under the root.
  if ((Slash != std::string::npos && Slash > 0 &&
       !ForceFolder(FileName.substr(0, Slash))) ||
      !ReadTextFile(FileName, Content, Missing))
    throw ERegistryException(
        FormatMessage("Failed to create key %s", FileName));
  size_t Start = 0;
  while (Start < Content.size()) {
    auto End = Content.find('\n', Start);
    // A last line without a newline is still taken, and a trailing newline adds no empty line, so
    // Text() gives the same lines back.
    if (End == std::string::npos) End = Content.size();
    std::string Line = Content.substr(Start, End - Start);
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    std::string Name;
    // Header lines are not kept, and Text() rebuilds them from the trimmed name.
    if (SectionHeader(Line, Name))
      FSections.push_back({Name, {}});
    else
      FSections.back().Lines.push_back(Line);
    Start = End + 1;
  }
}

bool TRegIniFile::Find(const std::string& Section, const std::string& Name,
                       std::string& Value) const {
  // When a section name appears twice, every copy is searched and the first matching line wins.
  for (size_t S = 1; S < FSections.size(); ++S) {
    if (!SameName(FSections[S].Name, Section)) continue;
    for (const std::string& Line : FSections[S].Lines) {
      std::string N;
      if (SplitValue(Line, N, Value) && SameName(N, Name)) return true;
    }
  }
  return false;
}

std::string TRegIniFile::ReadString(const std::string& Section,
                                    const std::string& Name,
                                    const std::string& Default) const {
  std::string Value;
  return Find(Section, Name, Value) ? Value : Default;
}

int32_t TRegIniFile::ReadInteger(const std::string& Section,
                                 const std::string& Name,
                                 int32_t Default) const {
  std::string Value;
  return Find(Section, Name, Value) ? StrToIntDef(Value, Default) : Default;
}

bool TRegIniFile::ReadBool(const std::string& Section, const std::string& Name,
                           bool Default) const {
  // Text that does not parse, such as "yes", gives Default.
  return ReadInteger(Section, Name, Default ? 1 : 0) != 0;
}

void TRegIniFile::WriteString(const std::string& Section,
                              const std::string& Name,
                              const std::string& Value) {
  const std::string Line = Name + "=" + Value;
  std::string N, V;
  // A name or value that would not read back as the same text is refused.
  if (Line.find_first_of("\r\n") != std::string::npos ||
      !SplitValue(Line, N, V) || N != Name || V != Value ||
      SectionHeader(Line, N))
    throw ERegistryException(
        FormatMessage("Failed to set data for '%s'", Name));
  std::string Old;
  // An unchanged value does not set FFirstChange, so UpdateFile writes nothing for it.
  if (Find(Section, Name, Old) && Old == Value) return;
  TSection* Target = nullptr;
  for (size_t S = 1; S < FSections.size() && !Target; ++S)
    if (SameName(FSections[S].Name, Section)) Target = &FSections[S];
  if (!Target) {
    // A new section is set apart from the one before by a blank line.
    std::vector<std::string>& Last = FSections.back().Lines;
    if (!Last.empty() && !TrimBlanks(Last.back()).empty()) Last.push_back("");
    FSections.push_back({Section, {}});
    Target = &FSections.back();
  }
  bool Replaced = false;
  // Only the first matching line changes, the same line Find reads.
  for (std::string& L : Target->Lines)
    if (SplitValue(L, N, V) && SameName(N, Name)) {
      L = Line;
      Replaced = true;
      break;
    }
  if (!Replaced) {
    // After the section's last value, before trailing blank lines.
    auto At = Target->Lines.end();
    while (At != Target->Lines.begin() && TrimBlanks(*(At - 1)).empty()) --At;
    Target->Lines.insert(At, Line);
  }
  // SplitValue above refused an empty Name, so a non-empty FFirstChange always marks a pending
  // change.
  if (FFirstChange.empty()) FFirstChange = Name;
}

void TRegIniFile::UpdateFile() {
  if (FFirstChange.empty()) return;
  // A store built without a file name throws here once anything has changed.
  if (FFileName.empty() || !ReplaceFile(FFileName, Text()))
    throw ERegistryException(
        FormatMessage("Failed to set data for '%s'", FFirstChange));
  // The mark is cleared only after the file is replaced, so a later call retries a failed write.
  FFirstChange.clear();
}

void TRegIniFile::WriteInteger(const std::string& Section,
                               const std::string& Name, int32_t Value) {
  WriteString(Section, Name, std::to_string(Value));
}

void TRegIniFile::WriteBool(const std::string& Section, const std::string& Name,
                            bool Value) {
  WriteString(Section, Name, Value ? "1" : "0");
}

std::string TRegIniFile::Text() const {
  std::string Result;
  for (size_t S = 0; S < FSections.size(); ++S) {
    if (S > 0) Result += "[" + FSections[S].Name + "]\n";
    for (const std::string& L : FSections[S].Lines) Result += L + "\n";
  }
  return Result;
}

}  // namespace kerfa
