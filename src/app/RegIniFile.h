#pragma once
// The settings store: an INI file that stands in for a registry key of the
// current user. A section is a key below it, a value a named string in it.
// Every value is text: integers are decimal, Booleans "0" or "1". Names of
// sections and values match without regard to ASCII case. Values written
// are kept in memory until UpdateFile replaces the file at once (see
// AtomicFile.h), so the file is never left half-written.
#include <cstdint>
#include <string>
#include <vector>

namespace kerfa {

// The settings file of the program: $XDG_CONFIG_HOME/Nolvik/Kerfa.ini, with
// ~/.config in place of an unset or relative XDG_CONFIG_HOME.
std::string SettingsFileName();
// $XDG_CONFIG_HOME, or ~/.config.
std::string ConfigHome();
// $XDG_DATA_HOME, or ~/.local/share.
std::string DataHome();

// Reads an integer from settings text: decimal with an optional sign, or
// hexadecimal after "0x" or "0X" (up to eight digits, taken as a 32-bit
// pattern). Anything else, also a number out of range, gives Default.
int32_t StrToIntDef(const std::string& Text, int32_t Default);

class TRegIniFile {
 public:
  // A store of no file: every value reads as its default.
  TRegIniFile() = default;
  // Opens the store kept in FileName, creating its folder when missing:
  // "Failed to create key %s" (the file's name) when the folder cannot be
  // made or the file exists but cannot be read.
  explicit TRegIniFile(const std::string& FileName);

  const std::string& FileName() const { return FFileName; }

  // Missing sections and values give the default.
  std::string ReadString(const std::string& Section, const std::string& Name,
                         const std::string& Default) const;
  int32_t ReadInteger(const std::string& Section, const std::string& Name,
                      int32_t Default) const;
  // An integer that is true when not 0.
  bool ReadBool(const std::string& Section, const std::string& Name,
                bool Default) const;

  // Stores Value, creating the section when missing: "Failed to set data
  // for '%s'" (the value's name) when the text cannot be kept in a line of
  // its own.
  void WriteString(const std::string& Section, const std::string& Name,
                   const std::string& Value);
  void WriteInteger(const std::string& Section, const std::string& Name,
                    int32_t Value);
  void WriteBool(const std::string& Section, const std::string& Name,
                 bool Value);
  // Writes the file once with every value stored since it was read or last
  // written; nothing when no value changed. "Failed to set data for '%s'",
  // naming the first value changed, when the file cannot be replaced: the
  // old file then stays as it was.
  void UpdateFile();

 private:
  // Lines before the first section header sit in a section without a name.
  struct TSection {
    std::string Name;
    std::vector<std::string> Lines;
  };

  bool Find(const std::string& Section, const std::string& Name,
            std::string& Value) const;
  std::string Text() const;

  std::string FFileName;
  std::vector<TSection> FSections = std::vector<TSection>(1);
  // The first value changed since the file was read or written; empty
  // when the file holds every value.
  std::string FFirstChange;
};

}  // namespace kerfa
