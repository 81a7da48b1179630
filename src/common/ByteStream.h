#pragma once
// Bounds-checked access to untrusted bytes, and a growing byte buffer for
// encoders. A read past the end throws ECodecFailure(cfTruncated).
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace kerfa {

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> Data) : FData(Data) {}

  size_t Size() const { return FData.size(); }
  size_t Position() const { return FPos; }
  size_t Remaining() const { return FData.size() - FPos; }
  bool AtEnd() const { return FPos >= FData.size(); }

  // Moves to an absolute offset; fails beyond the end.
  void Seek(size_t Offset);
  void Skip(size_t Count);

  uint8_t U8();
  uint16_t U16LE();
  uint16_t U16BE();
  uint32_t U32LE();
  uint32_t U32BE();
  uint16_t U16(bool BigEndian) { return BigEndian ? U16BE() : U16LE(); }
  uint32_t U32(bool BigEndian) { return BigEndian ? U32BE() : U32LE(); }
  // The next Count bytes, without copying.
  std::span<const uint8_t> Take(size_t Count);
  void Read(uint8_t* Dest, size_t Count);

 private:
  void Need(size_t Count) const;

  std::span<const uint8_t> FData;
  size_t FPos = 0;
};

class ByteWriter {
 public:
  void U8(uint8_t V) { FBytes.push_back(V); }
  void U16LE(uint16_t V);
  void U32LE(uint32_t V);
  void U16BE(uint16_t V);
  void U32BE(uint32_t V);
  void Bytes(std::span<const uint8_t> Data);
  void Fill(uint8_t V, size_t Count) { FBytes.insert(FBytes.end(), Count, V); }

  size_t Size() const { return FBytes.size(); }
  std::vector<uint8_t>& Data() { return FBytes; }
  const std::vector<uint8_t>& Data() const { return FBytes; }

 private:
  std::vector<uint8_t> FBytes;
};

// A file read piece by piece at positions of the caller's choosing.
// EFOpenError when it cannot be opened or read (a folder).
class FileReader {
 public:
  explicit FileReader(const std::string& FileName);
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // The size the file had when it was opened; 0 for a pipe or a device.
  int64_t Size() const { return FSize; }
  // A regular file, read at any position.
  bool Seekable() const { return FSeekable; }
  // Up to Count bytes from Position on into Dest: fewer where the file ends
  // first, none when it ends before Position. Gives the number read.
  size_t ReadAt(int64_t Position, uint8_t* Dest, size_t Count);
  std::vector<uint8_t> Read(int64_t Position, size_t Count);

 private:
  std::string FFileName;
  std::FILE* FFile = nullptr;
  int64_t FSize = 0;
  bool FSeekable = false;
};

// Whole-file helpers. ReadFileBytes throws EFOpenError when the file cannot
// be opened. The writers write the file whole or not at all (AtomicFile.h):
// EFCreateError when it cannot be created, EWriteError when a piece or its
// completion fails, each with the system's reason; the old file, if any,
// then stays as it was.
std::vector<uint8_t> ReadFileBytes(const std::string& FileName);

// A file's bytes for a reader that wants them all: a regular file is mapped
// (the system reads its pages as they are first looked at, and nothing is
// copied or cleared first); a pipe or a device is read whole, as
// ReadFileBytes reads it. EFOpenError as ReadFileBytes. The bytes are those
// of the file as it was opened: a file cut short by another program while
// it is being read is a fault of that program's making.
class TFileBytes {
 public:
  explicit TFileBytes(const std::string& FileName);
  ~TFileBytes();
  TFileBytes(const TFileBytes&) = delete;
  TFileBytes& operator=(const TFileBytes&) = delete;

  std::span<const uint8_t> Bytes() const { return {FData, FSize}; }

  // Tells that the reader is done with the bytes from From to To for now:
  // a mapped file's whole pages there stop counting against the program's
  // memory (they stay in the system's cache and read the same if looked at
  // again). A reader that goes through a large file calls it as it goes,
  // so that the file is not held whole beside the picture made from it.
  void Release(size_t From, size_t To);

  // Tells that the reader is about to go through every byte: a mapped
  // file's pages are mapped in at once, where touching them one by one
  // would stop the program at each (the pages already in the system's
  // cache are not read again). Nothing happens where the system cannot.
  void Prefetch();

 private:
  const uint8_t* FData = nullptr;
  size_t FSize = 0;
  void* FMapping = nullptr;
  std::vector<uint8_t> FRead;
};
void WriteFileBytes(const std::string& FileName, std::span<const uint8_t> Data);
// Where an encoder that streams hands its output, piece after piece.
using TByteSink = std::function<void(std::span<const uint8_t>)>;
// Lets Produce hand the file its bytes piece by piece, so a large file is
// never held whole.
void WriteFileStreamed(const std::string& FileName,
                       const std::function<void(const TByteSink&)>& Produce);
// Up to Count bytes of the file from Position on: fewer where the file ends
// first, none when it ends before Position. EFOpenError when it cannot be
// read.
std::vector<uint8_t> ReadFileRange(const std::string& FileName,
                                   int64_t Position, size_t Count);
bool FileExists(const std::string& FileName);
// The absolute folder that holds FileName (a relative name is taken from
// the current folder).
std::string FolderOf(const std::string& FileName);

}  // namespace kerfa
