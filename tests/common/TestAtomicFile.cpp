// Files are written whole or not at all: a failure on the way leaves the old
// file as it was and nothing beside it, and the error says why; a file that
// is replaced keeps its permissions, and a link stays a link.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/AtomicFile.h"
#include "common/ByteStream.h"
#include "common/Exceptions.h"
#include "support/TestData.h"

namespace kerfa {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> FilesIn(const std::string& Folder) {
  std::vector<std::string> Names;
  for (const auto& E : fs::directory_iterator(Folder))
    Names.push_back(E.path().filename().string());
  std::sort(Names.begin(), Names.end());
  return Names;
}

std::string Text(const std::string& File) {
  const std::vector<uint8_t> Data = ReadFileBytes(File);
  return {Data.begin(), Data.end()};
}

mode_t Permissions(const std::string& File) {
  struct stat St {};
  stat(File.c_str(), &St);
  return St.st_mode & 07777;
}

const std::vector<uint8_t> kNew(5000, 'n');

// The two ways a file is written: whole, and piece by piece as a streaming
// encoder hands it over.
const std::pair<const char*, std::function<void(const std::string&)>>
    kWriters[] = {
        {"whole", [](const std::string& F) { WriteFileBytes(F, kNew); }},
        {"in pieces",
         [](const std::string& F) {
           WriteFileStreamed(F, [](const TByteSink& Put) {
             for (size_t At = 0; At < kNew.size(); At += 1000)
               Put(std::span(kNew).subspan(At, 1000));
           });
         }},
};

TEST(AtomicFile, AFailedWriteLeavesTheOldFileOrNoneAndNothingBeside) {
  for (const auto& [Name, Write] : kWriters)
    for (const bool HadOld : {true, false}) {
      SCOPED_TRACE(std::string(Name) + (HadOld ? ", old file" : ", new file"));
      test::TempDir Dir;
      const std::string File = Dir.File("s0000.bmp");
      if (HadOld) WriteFileBytes(File, std::vector<uint8_t>(10, 'o'));
      std::string Error = "(written)";
      try {
        // Room for 3000 bytes of a file, as on a disk that fills up.
        const test::FileSizeLimit Full(3000);
        Write(File);
      } catch (const EWriteError& E) {
        Error = E.what();
      }
      EXPECT_EQ(Error, "Cannot write file " + File + ": File too large");
      EXPECT_EQ(FilesIn(Dir.Path()), HadOld
                                         ? std::vector<std::string>{"s0000.bmp"}
                                         : std::vector<std::string>{});
      if (HadOld) {
        EXPECT_EQ(Text(File), std::string(10, 'o'));
      }
    }
}

TEST(AtomicFile, FilesThatCannotBeMadeSayWhy) {
  test::TempDir Dir;
  fs::create_directory(Dir.File("folder.bmp"));
  const std::pair<std::string, std::string> Cases[] = {
      {Dir.File("no/such/s.bmp"), "No such file or directory"},
      {Dir.File("folder.bmp"), "Is a directory"},
  };
  for (const auto& [File, Reason] : Cases)
    for (const auto& [Name, Write] : kWriters) {
      try {
        Write(File);
        ADD_FAILURE() << File << " written " << Name;
      } catch (const EFCreateError& E) {
        EXPECT_EQ(std::string(E.what()),
                  "Cannot create file " + File + ": " + Reason);
        EXPECT_EQ(E.Reason(), Reason);
      }
    }
  EXPECT_EQ(FilesIn(Dir.Path()), std::vector<std::string>{"folder.bmp"});
}

TEST(AtomicFile, AReplacedFileKeepsItsPermissionsAndALinkStaysALink) {
  test::TempDir Dir;
  const std::string Old = Dir.File("old.bmp");
  WriteFileBytes(Old, std::vector<uint8_t>(10, 'o'));
  chmod(Old.c_str(), 0640);
  const std::string Link = Dir.File("link.bmp");
  fs::create_symlink("old.bmp", Link);
  const mode_t Mask = umask(022);

  WriteFileBytes(Link, kNew);
  EXPECT_TRUE(fs::is_symlink(Link));
  EXPECT_EQ(Text(Old), std::string(kNew.begin(), kNew.end()));
  EXPECT_EQ(Permissions(Old), 0640u);
  // A new file gets what the umask leaves; the settings stay private.
  WriteFileBytes(Dir.File("new.bmp"), kNew);
  EXPECT_EQ(Permissions(Dir.File("new.bmp")), 0644u);
  ASSERT_TRUE(ReplaceFile(Dir.File("Kerfa.ini"), "[Options]\n"));
  EXPECT_EQ(Permissions(Dir.File("Kerfa.ini")), 0600u);
  umask(Mask);
  EXPECT_EQ(FilesIn(Dir.Path()),
            (std::vector<std::string>{"Kerfa.ini", "link.bmp", "new.bmp",
                                      "old.bmp"}));
  // A device is written as it is: there is nothing to replace.
  if (fs::exists("/dev/null")) WriteFileBytes("/dev/null", kNew);
}

}  // namespace
}  // namespace kerfa
