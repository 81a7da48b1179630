#pragma once
// Running the real kerfa-cut from a test.
#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "common/Geometry.h"
#include "support/TestData.h"

namespace kerfa {
inline void PrintTo(const TRect& R, std::ostream* O) {
  *O << "(" << R.Left << ", " << R.Top << ", " << R.Right << ", " << R.Bottom
     << ")";
}
}  // namespace kerfa

namespace kerfa::test {

using TRun = TCommandResult;

// Runs kerfa-cut with Args. A non-empty Shell runs first in the same shell
// (a limit the tool then runs under).
inline TCommandResult RunCut(const std::vector<std::string>& Args,
                             const std::string& Shell = "") {
  std::string Command = Shell + ShellQuote(KERFA_CUT);
  for (const std::string& A : Args) Command += " " + ShellQuote(A);
  return RunCapturing(Command);
}

// The system's Python, which has Pillow (another python3 earlier on PATH may
// lack it).
constexpr const char* kPillowPython = "/usr/bin/python3";

// Runs Body, Python with Pillow's Image imported and the picture's file name
// in File, which it saves; the exit status.
inline int SaveWithPillow(const std::string& Body, const std::string& File) {
  const std::string Script =
      "import sys\nfrom PIL import Image\nFile = sys.argv[1]\n" + Body;
  return RunCommand(std::string(kPillowPython) + " -c " + ShellQuote(Script) +
                    " " + ShellQuote(File));
}

// The names of the files in Folder, sorted.
inline std::vector<std::string> FilesIn(const std::string& Folder) {
  std::vector<std::string> Names;
  for (const auto& E : std::filesystem::directory_iterator(Folder))
    Names.push_back(E.path().filename().string());
  std::sort(Names.begin(), Names.end());
  return Names;
}

}  // namespace kerfa::test
