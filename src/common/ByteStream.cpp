/*
 * Reads and writes byte values for codecs and moves whole files in and out. ByteReader keeps a
 * position inside a span. Need checks each read against what is left before memory is touched and
 * throws the truncated failure when it runs short. ByteWriter appends to a vector. Files are read
 * with stdio or, in TFileBytes, mapped with mmap where possible. Writes go through TAtomicFile,
 * which is committed only after every piece is written.
 */
#include "ByteStream.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "AtomicFile.h"
#include "CodecFailure.h"
#include "Exceptions.h"

namespace kerfa {

namespace {
[[noreturn]] void Truncated() {
  throw ECodecFailure(TCodecFailure::cfTruncated);
}
}  // namespace

void ByteReader::Need(size_t Count) const {
  // Written as a subtraction so a huge Count cannot overflow; FPos never passes the size because
  // Seek and every read check first.
  if (Count > FData.size() - FPos) Truncated();
}

void ByteReader::Seek(size_t Offset) {
  // An offset equal to the size is allowed and leaves the reader at its end.
  if (Offset > FData.size()) Truncated();
  FPos = Offset;
}

void ByteReader::Skip(size_t Count) {
  Need(Count);
  FPos += Count;
}

uint8_t ByteReader::U8() {
  Need(1);
  return FData[FPos++];
}

uint16_t ByteReader::U16LE() {
  Need(2);
  // Low byte first: bytes 34 12 give 0x1234.
  const uint16_t V = uint16_t(FData[FPos] | (FData[FPos + 1] << 8));
  FPos += 2;
  return V;
}

uint16_t ByteReader::U16BE() {
  Need(2);
  const uint16_t V = uint16_t((FData[FPos] << 8) | FData[FPos + 1]);
  FPos += 2;
  return V;
}

uint32_t ByteReader::U32LE() {
  Need(4);
  const uint32_t V = uint32_t(FData[FPos]) | (uint32_t(FData[FPos + 1]) << 8) |
                     (uint32_t(FData[FPos + 2]) << 16) |
                     (uint32_t(FData[FPos + 3]) << 24);
  FPos += 4;
  return V;
}

uint32_t ByteReader::U32BE() {
  Need(4);
  const uint32_t V =
      (uint32_t(FData[FPos]) << 24) | (uint32_t(FData[FPos + 1]) << 16) |
      (uint32_t(FData[FPos + 2]) << 8) | uint32_t(FData[FPos + 3]);
  FPos += 4;
  return V;
}

std::span<const uint8_t> ByteReader::Take(size_t Count) {
  Need(Count);
  auto Result = FData.subspan(FPos, Count);
  FPos += Count;
  return Result;
}

void ByteReader::Read(uint8_t* Dest, size_t Count) {
  auto Src = Take(Count);
  // The guard keeps memcpy from being called with Count 0, where Dest may be null.
  if (Count) std::memcpy(Dest, Src.data(), Count);
}

void ByteWriter::U16LE(uint16_t V) {
  U8(uint8_t(V));
  U8(uint8_t(V >> 8));
}

void ByteWriter::U32LE(uint32_t V) {
  // Low half first puts each byte in little-endian order; the big-endian writers below put the
  // high half first.
  U16LE(uint16_t(V));
  U16LE(uint16_t(V >> 16));
}

void ByteWriter::U16BE(uint16_t V) {
  U8(uint8_t(V >> 8));
  U8(uint8_t(V));
}

void ByteWriter::U32BE(uint32_t V) {
  U16BE(uint16_t(V >> 16));
  U16BE(uint16_t(V));
}

void ByteWriter::Bytes(std::span<const uint8_t> Data) {
  FBytes.insert(FBytes.end(), Data.begin(), Data.end());
}

namespace {
struct FileCloser {
  void operator()(std::FILE* F) const { std::fclose(F); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;
}  // namespace

std::vector<uint8_t> ReadFileBytes(const std::string& FileName) {
  struct stat St {};
  // A folder is refused before fopen is tried.
  if (::stat(FileName.c_str(), &St) != 0 || S_ISDIR(St.st_mode))
    throw EFOpenError(FileName);
  FilePtr F(std::fopen(FileName.c_str(), "rb"));
  if (!F) throw EFOpenError(FileName);
  // A regular file is read in one go at the size it had; whatever else it
  // holds (it grew meanwhile, or it is a pipe or a device that reports no
  // size) is read in pieces after that.
  std::vector<uint8_t> Data;
  if (S_ISREG(St.st_mode) && St.st_size > 0) {
    Data.resize(size_t(St.st_size));
    // Trimmed to what fread returned, in case the file shrank after stat.
    Data.resize(std::fread(Data.data(), 1, Data.size(), F.get()));
  }
  uint8_t Buffer[65536];
  size_t N;
  while ((N = std::fread(Buffer, 1, sizeof Buffer, F.get())) > 0)
    Data.insert(Data.end(), Buffer, Buffer + N);
  // A read error, as opposed to the end of the file, fails the whole read.
  if (std::ferror(F.get())) throw EFOpenError(FileName);
  return Data;
}

TFileBytes::TFileBytes(const std::string& FileName) {
  // O_CLOEXEC keeps the descriptor out of child processes.
  const int Fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat St {};
  if (Fd < 0 || ::fstat(Fd, &St) != 0 || S_ISDIR(St.st_mode)) {
    if (Fd >= 0) ::close(Fd);
    throw EFOpenError(FileName);
  }
  // Only a non-empty regular file whose size fits size_t is mapped. The descriptor is closed right
  // after mmap, since the mapping stays valid without it.
  if (S_ISREG(St.st_mode) && St.st_size > 0 &&
      uint64_t(St.st_size) <= SIZE_MAX) {
    void* Map =
        ::mmap(nullptr, size_t(St.st_size), PROT_READ, MAP_PRIVATE, Fd, 0);
    ::close(Fd);
    if (Map != MAP_FAILED) {
      // Decoders read from the start to the end.
      ::madvise(Map, size_t(St.st_size), MADV_SEQUENTIAL);
      FMapping = Map;
      FData = static_cast<const uint8_t*>(Map);
      FSize = size_t(St.st_size);
      return;
    }
  } else {
    ::close(Fd);
  }
  // A failed mapping, an empty file, a pipe or a device ends here, and the file is opened again by
  // name.
  FRead = ReadFileBytes(FileName);
  FData = FRead.data();
  FSize = FRead.size();
}

void TFileBytes::Release(size_t From, size_t To) {
  if (!FMapping) return;
  const size_t Page = size_t(::sysconf(_SC_PAGESIZE));
  // Only whole pages inside the range are dropped, so From rounds up and To rounds down. With
  // 4096-byte pages, From 100 and To 10000 release one page, 4096 to 8192.
  const size_t First = (std::min(From, FSize) + Page - 1) / Page * Page;
  // The file's last page is released whole once the reader reaches its end.
  const size_t End = To >= FSize ? FSize : To / Page * Page;
  if (End > First)
    ::madvise(static_cast<uint8_t*>(FMapping) + First, End - First,
              MADV_DONTNEED);
}

void TFileBytes::Prefetch() {
#ifdef MADV_POPULATE_READ
  // Compiled in only where the system headers define the flag; elsewhere Prefetch does nothing.
  if (FMapping) ::madvise(FMapping, FSize, MADV_POPULATE_READ);
#endif
}

TFileBytes::~TFileBytes() {
  // The mapping was made with length FSize and is unmapped with the same length.
  if (FMapping) ::munmap(FMapping, FSize);
}

void WriteFileBytes(const std::string& FileName,
                    std::span<const uint8_t> Data) {
  TAtomicFile File(FileName);
  File.Write(Data);
  // Commit is reached only when Write returned without throwing.
  File.Commit();
}

void WriteFileStreamed(const std::string& FileName,
                       const std::function<void(const TByteSink&)>& Produce) {
  TAtomicFile File(FileName);
  // Each piece goes to the file as soon as Produce hands it over.
  Produce([&](std::span<const uint8_t> Piece) { File.Write(Piece); });
  File.Commit();
}

FileReader::FileReader(const std::string& FileName)
    : FFileName(FileName), FFile(std::fopen(FileName.c_str(), "rb")) {
  struct stat St {};
  if (!FFile || ::fstat(fileno(FFile), &St) != 0 || S_ISDIR(St.st_mode)) {
    if (FFile) std::fclose(FFile);
    throw EFOpenError(FileName);
  }
  // Only a regular file reports a size and is treated as seekable; anything else reports 0.
  FSeekable = S_ISREG(St.st_mode);
  FSize = FSeekable ? int64_t(St.st_size) : 0;
}

FileReader::~FileReader() { std::fclose(FFile); }

size_t FileReader::ReadAt(int64_t Position, uint8_t* Dest, size_t Count) {
  size_t Got = 0;
  // A failed seek skips the read, so 0 is returned unless the stream's error flag is set.
  if (fseeko(FFile, off_t(Position), SEEK_SET) == 0)
    Got = std::fread(Dest, 1, Count, FFile);
  if (std::ferror(FFile)) throw EFOpenError(FFileName);
  return Got;
}

std::vector<uint8_t> FileReader::Read(int64_t Position, size_t Count) {
  std::vector<uint8_t> Data(Count);
  // Allocated at Count, then trimmed to what was read.
  Data.resize(ReadAt(Position, Data.data(), Count));
  return Data;
}

std::vector<uint8_t> ReadFileRange(const std::string& FileName,
                                   int64_t Position, size_t Count) {
  // The temporary reader closes the file when the call returns.
  return FileReader(FileName).Read(Position, Count);
}

bool FileExists(const std::string& FileName) {
  struct stat St {};
  // A folder counts as not existing.
  return ::stat(FileName.c_str(), &St) == 0 && !S_ISDIR(St.st_mode);
}

std::string FolderOf(const std::string& FileName) {
  std::error_code Error;
  const std::filesystem::path Path = std::filesystem::absolute(FileName, Error);
  // Where the absolute path cannot be made, the parent of the name as given is used.
  return (Error ? std::filesystem::path(FileName) : Path)
      .parent_path()
      .string();
}

}  // namespace kerfa
