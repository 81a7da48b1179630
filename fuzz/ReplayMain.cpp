// Replays every file of the given folders (or single files) through
// LLVMFuzzerTestOneInput, so a corpus runs under the sanitizers without
// libFuzzer. Exits non-zero only through a sanitizer report or a crash.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

namespace fs = std::filesystem;

static void RunFile(const fs::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::vector<uint8_t> Data((std::istreambuf_iterator<char>(In)),
                            std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(Data.data(), Data.size());
}

int main(int argc, char** argv) {
  int Count = 0;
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
