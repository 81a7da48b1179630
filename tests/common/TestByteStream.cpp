// The bounded reader fails as a cut-short picture wherever it runs out; the
// file helpers report files they cannot open or create.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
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
  if (std::filesystem::exists("/dev/full"))
    EXPECT_THROW(WriteFileStreamed("/dev/full", OneByte), EWriteError);
}

}  // namespace
}  // namespace kerfa
