// Replays every file of the given folders (or single files) through
// LLVMFuzzerTestOneInput, so a corpus runs under the sanitizers without
// libFuzzer. Exits non-zero only through a sanitizer report, a crash, or an
// input that runs past its time limit: a hang is a finding too.
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

namespace fs = std::filesystem;

// Seconds of processor time an input may take (under the sanitizers).
constexpr time_t kSecondsPerInput = 20;

static std::string GCurrent;

static void OnTimeout(int) {
  static const char Text[] = "input ran past its time limit: ";
  (void)!write(2, Text, sizeof Text - 1);
  (void)!write(2, GCurrent.data(), GCurrent.size());
  (void)!write(2, "\n", 1);
  _exit(1);
}

static void RunFile(const fs::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::vector<uint8_t> Data((std::istreambuf_iterator<char>(In)),
                            std::istreambuf_iterator<char>());
  GCurrent = Path.string();
  itimerval Limit{};
  Limit.it_value.tv_sec = kSecondsPerInput;
  setitimer(ITIMER_PROF, &Limit, nullptr);
  LLVMFuzzerTestOneInput(Data.data(), Data.size());
  Limit.it_value.tv_sec = 0;
  setitimer(ITIMER_PROF, &Limit, nullptr);
}

// The files of Folder whose extension is one of Extensions.
static int ReplayFindings(const fs::path& Folder,
                          const std::vector<std::string>& Extensions) {
  int Count = 0;
  for (const auto& Entry : fs::directory_iterator(Folder)) {
    if (!Entry.is_regular_file()) continue;
    for (const std::string& Ext : Extensions)
      if (Entry.path().extension() == Ext) {
        RunFile(Entry.path());
        ++Count;
      }
  }
  return Count;
}

// Arguments: folders or files to replay; or --findings FOLDER EXT...: the
// files of the fuzzers' findings folder (in $KERFA_TESTDATA/findings when
// that variable is set) with these extensions. Without that folder the run
// is skipped (status 77).
int main(int argc, char** argv) {
  std::signal(SIGPROF, OnTimeout);
  int Count = 0;
  if (argc >= 3 && std::string(argv[1]) == "--findings") {
    const char* TestData = std::getenv("KERFA_TESTDATA");
    const fs::path Folder =
        TestData ? fs::path(TestData) / "findings" : fs::path(argv[2]);
    if (!fs::is_directory(Folder)) {
      std::printf("skipped: no findings folder at %s\n", Folder.c_str());
      return 77;
    }
    Count =
        ReplayFindings(Folder, std::vector<std::string>(argv + 3, argv + argc));
    std::printf("replayed %d findings\n", Count);
    return 0;
  }
  for (int I = 1; I < argc; ++I) {
    const fs::path Arg(argv[I]);
    if (fs::is_directory(Arg)) {
      for (const auto& Entry : fs::recursive_directory_iterator(Arg))
        if (Entry.is_regular_file()) {
          RunFile(Entry.path());
          ++Count;
        }
    } else if (fs::is_regular_file(Arg)) {
      RunFile(Arg);
      ++Count;
    }
  }
  std::printf("replayed %d inputs\n", Count);
  return Count > 0 ? 0 : 1;
}
