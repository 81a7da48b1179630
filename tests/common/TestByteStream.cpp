// The bounded reader fails as a cut-short picture wherever it runs out; the
// file helpers report files they cannot open or create.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "common/ByteStream.h"
#include "common/CodecFailure.h"
#include "common/Exceptions.h"
#include "support/TestData.h"

namespace kerfa {
namespace {

TEST(ByteReader, RunningPastTheEndIsTruncation) {
  const std::vector<uint8_t> Three = {1, 2, 3};
  const std::pair<const char*, std::function<void(ByteReader&)>> Reads[] = {
      {"U32LE", [](ByteReader& R) { R.U32LE(); }},
      {"U16BE after two bytes",
       [](ByteReader& R) {
         R.Skip(2);
         R.U16BE();
       }},
      {"Take", [](ByteReader& R) { R.Take(4); }},
      {"Skip", [](ByteReader& R) { R.Skip(4); }},
      {"Seek", [](ByteReader& R) { R.Seek(4); }},
  };
  for (const auto& [Name, Read] : Reads) {
    ByteReader R(Three);
    try {
      Read(R);
      ADD_FAILURE() << Name << ": read past the end";
    } catch (const ECodecFailure& E) {
      EXPECT_EQ(E.Reason(), TCodecFailure::cfTruncated) << Name;
    }
  }
  ByteReader R(Three);
  R.Seek(3);
  EXPECT_TRUE(R.AtEnd());
  EXPECT_EQ(R.Take(0).size(), 0u);
}

TEST(FileHelpers, FileErrors) {
  test::TempDir Dir;
  EXPECT_THROW(ReadFileBytes(Dir.File("missing.bmp")), EFOpenError);
  EXPECT_THROW(FileReader(Dir.File("missing.bmp")), EFOpenError);
  EXPECT_THROW(
      WriteFileBytes(Dir.File("no/such/dir.bmp"), std::vector<uint8_t>{1}),
      EFCreateError);
  const auto OneByte = [](const TByteSink& Put) {
    Put(std::vector<uint8_t>{1});
  };
  EXPECT_THROW(WriteFileStreamed(Dir.File("no/such/dir.bmp"), OneByte),
               EFCreateError);
  // A device that is always full: the write (or the flush at the close)
  // fails and says so.
  if (std::filesystem::exists("/dev/full")) {
    EXPECT_THROW(WriteFileStreamed("/dev/full", OneByte), EWriteError);
  }
}

// A mapped file's pages let go read the same afterwards: at the start, in
// the middle (not on page edges), at the end, and on a file that was read
// rather than mapped.
TEST(FileHelpers, ReleasedBytesReadTheSame) {
  test::TempDir Dir;
  std::vector<uint8_t> Data(3 * 4096 * 100 + 123);
  for (size_t I = 0; I < Data.size(); ++I) Data[I] = uint8_t(I * 31 + I / 7);
  const std::string File = Dir.File("data.bin");
  WriteFileBytes(File, Data);
  TFileBytes Bytes(File);
  const std::pair<size_t, size_t> Ranges[] = {
      {0, 4096 * 10}, {5000, 700000}, {1000000, Data.size()}, {0, 1}};
  for (const auto& [From, To] : Ranges) {
    Bytes.Release(From, To);
    const std::span<const uint8_t> Read = Bytes.Bytes();
    ASSERT_EQ(Read.size(), Data.size());
    EXPECT_TRUE(std::equal(Read.begin(), Read.end(), Data.begin()))
        << From << " to " << To;
  }
}

}  // namespace
}  // namespace kerfa
