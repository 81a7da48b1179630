#pragma once
// The fuzzer's input as a file, for the readers that take a file name or a
// FileReader: one anonymous in-memory file per process, rewritten for each
// input and named through /proc.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace kerfa::fuzz {

inline std::string AsFile(const uint8_t* Data, size_t Size) {
  static const int Fd = memfd_create("kerfa-fuzz", 0);
  if (Fd < 0 || ftruncate(Fd, 0) != 0) __builtin_trap();
  size_t Done = 0;
  while (Done < Size) {
    const ssize_t N = pwrite(Fd, Data + Done, Size - Done, off_t(Done));
    if (N <= 0) __builtin_trap();
    Done += size_t(N);
  }
  return "/proc/self/fd/" + std::to_string(Fd);
}

}  // namespace kerfa::fuzz
