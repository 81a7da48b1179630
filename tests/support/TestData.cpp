/*
 * Implements the shared test helpers. It finds the test data folder, reads its tab-separated
 * manifest, and turns PNG references and bitmaps into 8-bit RGBA so that pixels can be compared
 * within a tolerance. Scoped objects give a temporary folder and a lowered file size limit. An
 * offscreen Qt GUI application is started on demand, and shell commands run with their exit status
 * and output captured. TestDataPath and ManifestRows both go through TestDataDir, so they follow
 * the same environment variable; a 0 x 0 image from LoadRgba is how MatchesReference recognises a
 * failed load.
 */
#include "TestData.h"

#include <sys/resource.h>

#include <QGuiApplication>
#include <QImage>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kerfa::test {

namespace fs = std::filesystem;

std::string TestDataDir() {
  const char* Env = std::getenv("KERFA_TESTDATA");
  // An unset or empty KERFA_TESTDATA falls back to the built-in default; the folder comes back
  // canonical, so a relative setting or a symbolic link resolves to one absolute path.
  const std::string Dir = Env && *Env ? Env : KERFA_DEFAULT_TESTDATA;
  std::error_code Ec;
  if (!fs::is_directory(Dir, Ec)) return {};
  return fs::canonical(Dir, Ec).string();
}

std::string TestDataPath(const std::string& Relative) {
  return TestDataDir() + "/" + Relative;
}

std::vector<ManifestRow> ManifestRows(const std::string& Codec) {
  std::vector<ManifestRow> Rows;
  const std::string Dir = TestDataDir();
  if (Dir.empty()) return Rows;
  // A missing manifest yields no rows, since the first getline fails and the loop never runs.
  std::ifstream In(Dir + "/MANIFEST.tsv");
  std::string Line;
  std::getline(In, Line);  // column names
  while (std::getline(In, Line)) {
    std::vector<std::string> Cells;
    std::stringstream Ss(Line);
    std::string Cell;
    while (std::getline(Ss, Cell, '\t')) Cells.push_back(Cell);
    // Padding to twelve cells lets short rows be read: absent trailing fields become empty strings
    // instead of indexes out of range.
    Cells.resize(12);
    ManifestRow Row;
    Row.Path = Cells[0];
    Row.Codec = Cells[1];
    Row.Suite = Cells[2];
    Row.Variant = Cells[3];
    Row.Expect = Cells[4];
    Row.Ref = Cells[5];
    // An empty tolerance cell means 0, an exact match; an empty Codec argument keeps every row.
    Row.Tol = Cells[6].empty() ? 0 : std::atoi(Cells[6].c_str());
    Row.RefSource = Cells[7];
    Row.OracleCheck = Cells[8];
    Row.Note = Cells[9];
    if (Codec.empty() || Row.Codec == Codec) Rows.push_back(Row);
  }
  return Rows;
}

RgbaImage LoadRgba(const std::string& FileName) {
  RgbaImage Result;
  QImage Image(QString::fromStdString(FileName));
  // A file Qt cannot read leaves Result at 0 x 0 with no bytes, which MatchesReference reports as
  // not loaded.
  if (Image.isNull()) return Result;
  Image = Image.convertToFormat(QImage::Format_RGBA8888);
  Result.Width = Image.width();
  Result.Height = Image.height();
  Result.Rgba.resize(size_t(Result.Width) * Result.Height * 4);
  // Rows are copied one at a time because a QImage scanline may be padded past Width * 4 bytes; in
  // a 3 x 2 image, row 1 starts at Rgba offset 12.
  for (int Y = 0; Y < Result.Height; ++Y) {
    const uchar* Row = Image.constScanLine(Y);
    std::copy(Row, Row + Result.Width * 4,
              Result.Rgba.begin() + size_t(Y) * Result.Width * 4);
  }
  return Result;
}

RgbaImage ToRgba(const Bitmap& Source) {
  RgbaImage Result;
  Result.Width = Source.Width();
  Result.Height = Source.Height();
  Result.Rgba.resize(size_t(Result.Width) * Result.Height * 4);
  size_t At = 0;
  for (int Y = 0; Y < Result.Height; ++Y)
    for (int X = 0; X < Result.Width; ++X) {
      const TColor C = Source.Pixel(X, Y);
      Result.Rgba[At++] = GetRValue(C);
      Result.Rgba[At++] = GetGValue(C);
      Result.Rgba[At++] = GetBValue(C);
      Result.Rgba[At++] = 255;
    }
  return Result;
}

::testing::AssertionResult MatchesReference(const Bitmap& Actual,
                                            const RgbaImage& Reference,
                                            int Tol) {
  if (Reference.Width == 0 && Reference.Height == 0 && Reference.Rgba.empty())
    return ::testing::AssertionFailure() << "reference image not loaded";
  if (Actual.Width() != Reference.Width || Actual.Height() != Reference.Height)
    return ::testing::AssertionFailure()
           << "size " << Actual.Width() << "x" << Actual.Height()
           << ", reference " << Reference.Width << "x" << Reference.Height;
  // Pixels are checked top down and left to right, so the failure names the first differing pixel
  // in that order.
  for (int Y = 0; Y < Reference.Height; ++Y)
    for (int X = 0; X < Reference.Width; ++X) {
      const uint8_t* R =
          &Reference.Rgba[(size_t(Y) * Reference.Width + X) * 4];
      // Transparent reference pixels are skipped, and each colour channel is compared on its own:
      // with Tol 2, a channel of 100 against 103 differs by 3 and fails.
      if (R[3] == 0) continue;
      const TColor C = Actual.Pixel(X, Y);
      const int Got[3] = {GetRValue(C), GetGValue(C), GetBValue(C)};
      for (int I = 0; I < 3; ++I)
        if (std::abs(Got[I] - int(R[I])) > Tol)
          return ::testing::AssertionFailure()
                 << "pixel (" << X << ", " << Y << ") is RGB(" << Got[0]
                 << ", " << Got[1] << ", " << Got[2] << "), reference RGB("
                 << int(R[0]) << ", " << int(R[1]) << ", " << int(R[2])
                 << ")";
    }
  return ::testing::AssertionSuccess();
}

TempDir::TempDir() {
  std::string Templ = (fs::temp_directory_path() / "kerfa-test-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place and creates the folder; on failure FPath stays empty and
  // the destructor removes nothing.
  if (char* P = mkdtemp(Templ.data())) FPath = P;
}

TempDir::~TempDir() {
  std::error_code Ec;
  if (!FPath.empty()) fs::remove_all(FPath, Ec);
}

FileSizeLimit::FileSizeLimit(uint64_t Bytes) {
  rlimit Limit{};
  // Only the soft limit changes; the hard limit read here is passed back unchanged.
  getrlimit(RLIMIT_FSIZE, &Limit);
  FOld = Limit.rlim_cur;
  // SIGXFSZ is ignored before the limit drops, so an oversize write returns an error instead of
  // ending the process; the old handler is kept for the destructor.
  FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
  Limit.rlim_cur = Bytes;
  if (setrlimit(RLIMIT_FSIZE, &Limit) != 0)
    ADD_FAILURE() << "the file size limit cannot be set";
}

FileSizeLimit::~FileSizeLimit() {
  rlimit Limit{};
  getrlimit(RLIMIT_FSIZE, &Limit);
  Limit.rlim_cur = FOld;
  // The limit is restored before the handler, so no write in between can raise the signal under
  // the low limit.
  setrlimit(RLIMIT_FSIZE, &Limit);
  std::signal(SIGXFSZ, FOldHandler);
}

void UseGuiApplication() {
  if (QCoreApplication::instance()) return;
  // Argc and Argv are static because QGuiApplication keeps referring to them while it lives; the
  // application is never deleted.
  static int Argc = 1;
  static char Name[] = "kerfa-tests";
  static char* Argv[] = {Name, nullptr};
  // The offscreen platform is set only when none was chosen, and before construction reads it.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication* Application = new QGuiApplication(Argc, Argv);
  (void)Application;
}

std::string ShellQuote(const std::string& S) {
  std::string Q = "'";
  // Each single quote closes the quoting, adds an escaped quote and reopens, so it's becomes
  // 'it'\''s'.
  for (char C : S) Q += C == '\'' ? std::string("'\\''") : std::string(1, C);
  return Q + "'";
}

int RunCommand(const std::string& Command, std::string* Output) {
  FILE* Pipe = popen(Command.c_str(), "r");
  if (!Pipe) return -1;
  std::string Text;
  char Buffer[4096];
  size_t N;
  while ((N = fread(Buffer, 1, sizeof Buffer, Pipe)) > 0) Text.append(Buffer, N);
  const int Status = pclose(Pipe);
  if (Output) *Output = Text;
  // A command ended by a signal gives -1, as a failed popen does.
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

TCommandResult RunCapturing(const std::string& Command) {
  const TempDir Dir;
  // stderr goes to a file in a folder of its own, which is removed with Dir only after the file
  // has been read.
  const std::string ErrFile = Dir.File("stderr.txt");
  TCommandResult R;
  R.Status = RunCommand(Command + " 2>" + ShellQuote(ErrFile), &R.Out);
  std::ifstream In(ErrFile);
  std::stringstream Text;
  Text << In.rdbuf();
  R.Err = Text.str();
  return R;
}

bool HaveProgram(const std::string& Name) {
  // command -v exits 0 only when the shell finds the name; all its output is discarded.
  return RunCommand("command -v " + Name + " >/dev/null 2>&1") == 0;
}

}  // namespace kerfa::test
