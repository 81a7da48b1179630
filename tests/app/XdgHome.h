#pragma once
// Points the user's configuration and data folders into a fresh temporary
// folder for the life of one test, so that no test reads or writes the
// real settings or file associations; and whole-text file helpers.
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "support/TestData.h"

namespace kerfa::test {

inline std::string ReadText(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

// Creates the missing folders on the way.
inline void WriteText(const std::string& Path, const std::string& Text) {
  std::filesystem::create_directories(
      std::filesystem::path(Path).parent_path());
  std::ofstream(Path, std::ios::binary) << Text;
}

class XdgHome {
 public:
  XdgHome() {
    for (size_t I = 0; I < kVariables.size(); ++I) {
      const char* Old = std::getenv(kVariables[I]);
      FOld[I] = Old ? std::optional<std::string>(Old) : std::nullopt;
    }
    ::setenv("XDG_CONFIG_HOME", Config().c_str(), 1);
    ::setenv("XDG_DATA_HOME", Data().c_str(), 1);
  }
  ~XdgHome() {
    for (size_t I = 0; I < kVariables.size(); ++I)
      if (FOld[I])
        ::setenv(kVariables[I], FOld[I]->c_str(), 1);
      else
        ::unsetenv(kVariables[I]);
  }
  XdgHome(const XdgHome&) = delete;
  XdgHome& operator=(const XdgHome&) = delete;

  std::string Config() const { return FDir.File("config"); }
  std::string Data() const { return FDir.File("data"); }
  std::string SettingsFile() const { return Config() + "/Nolvik/Kerfa.ini"; }
  const TempDir& Dir() const { return FDir; }

 private:
  static constexpr std::array<const char*, 2> kVariables{"XDG_CONFIG_HOME",
                                                         "XDG_DATA_HOME"};
  TempDir FDir;
  std::array<std::optional<std::string>, 2> FOld;
};

}  // namespace kerfa::test
