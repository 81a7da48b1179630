#pragma once
// Shared test helpers: the third-party test data folder, its manifest,
// reference PNGs and pixel comparison against them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/Bitmap.h"

namespace kerfa::test {

// KERFA_TESTDATA, else ../shared/testdata beside the source tree; empty
// when that folder does not exist.
std::string TestDataDir();

// Skips the current test, saying so, when the test data folder is absent.
#define KERFA_REQUIRE_TESTDATA()                                        \
  do {                                                                  \
    if (::kerfa::test::TestDataDir().empty())                           \
      GTEST_SKIP() << "test data folder absent (set KERFA_TESTDATA)";   \
  } while (0)

struct ManifestRow {
  std::string Path;     // relative to TestDataDir()
  std::string Codec;    // bmp, tga, gif, pcx, tiff, jpeg
  std::string Suite;
  std::string Variant;
  std::string Expect;   // decode, either, fail, nocrash
  std::string Ref;      // reference PNG, relative; may be empty
  int Tol = 0;
  std::string RefSource;
  std::string OracleCheck;
  std::string Note;
};

// The manifest rows of one codec (all rows for an empty codec).
std::vector<ManifestRow> ManifestRows(const std::string& Codec);

// Absolute path of a file of the test data folder.
std::string TestDataPath(const std::string& Relative);

struct RgbaImage {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Rgba;  // 4 bytes a pixel, rows top down
};

// Loads any image Qt reads (PNG references) as 8-bit RGBA.
RgbaImage LoadRgba(const std::string& FileName);
// A bitmap's pixels as RGBA with alpha 255.
RgbaImage ToRgba(const Bitmap& Source);

// Same size, and every pixel whose reference alpha is above 0 within Tol of
// the reference in red, green and blue. The failure names the first pixel
// that differs.
::testing::AssertionResult MatchesReference(const Bitmap& Actual,
                                            const RgbaImage& Reference,
                                            int Tol);

// A fresh, empty temporary folder for one test; removed by the destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return FPath; }
  std::string File(const std::string& Name) const { return FPath + "/" + Name; }

 private:
  std::string FPath;
};

// While it lives, no file of this process may grow beyond Bytes: a write
// past that fails (EFBIG, "File too large") as on a full disk, and the
// signal such a write raises is ignored.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(uint64_t Bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  uint64_t FOld;
  void (*FOldHandler)(int);
};

// Makes sure a QGuiApplication exists (on the offscreen platform): Qt
// draws text only while one does.
void UseGuiApplication();

// S quoted for the shell.
std::string ShellQuote(const std::string& S);
// Runs a shell command; returns its exit status and fills Output with what
// it printed on stdout.
int RunCommand(const std::string& Command, std::string* Output = nullptr);
// Runs a shell command and collects its exit status and both outputs.
struct TCommandResult {
  int Status = -1;
  std::string Out;
  std::string Err;
};
TCommandResult RunCapturing(const std::string& Command);
// True when an external program is on PATH.
bool HaveProgram(const std::string& Name);

}  // namespace kerfa::test
