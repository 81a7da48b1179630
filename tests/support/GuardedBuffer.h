#pragma once
// Bytes that end right where an inaccessible page begins, so that a read or
// write one byte past them faults at once, in an ordinary build as well as
// under the sanitizers: the edge tests of the word-at-a-time loops use it.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <stdexcept>

namespace kerfa::test {

class GuardedBuffer {
 public:
  explicit GuardedBuffer(size_t Size) : FSize(Size) {
    const size_t Page = size_t(sysconf(_SC_PAGESIZE));
    const size_t DataPages = (Size + Page - 1) / Page;
    FMapped = (DataPages + 1) * Page;
    void* Base = mmap(nullptr, FMapped, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (Base == MAP_FAILED) throw std::runtime_error("mmap failed");
    FBase = static_cast<uint8_t*>(Base);
    if (mprotect(FBase + DataPages * Page, Page, PROT_NONE) != 0)
      throw std::runtime_error("mprotect failed");
    FData = FBase + DataPages * Page - Size;
  }
  GuardedBuffer(std::span<const uint8_t> Bytes) : GuardedBuffer(Bytes.size()) {
    std::copy(Bytes.begin(), Bytes.end(), FData);
  }
  ~GuardedBuffer() { munmap(FBase, FMapped); }
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  uint8_t* data() { return FData; }
  size_t size() const { return FSize; }
  std::span<uint8_t> Span() { return {FData, FSize}; }
  std::span<const uint8_t> Span() const { return {FData, FSize}; }

 private:
  uint8_t* FBase = nullptr;
  size_t FMapped = 0;
  uint8_t* FData = nullptr;
  size_t FSize = 0;
};

}  // namespace kerfa::test
