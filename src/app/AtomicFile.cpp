/*
 * Writes a whole file through a temporary file beside it, which is filled, flushed to disk and
 * then renamed over the target, so the file holds either the old content or the new. It also
 * creates folders and reads a file whole, telling a missing file apart from one that cannot be
 * read. The temporary file and the target share a folder, and FolderOf names that folder so the
 * rename can be flushed too.
 */
#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace kerfa {

namespace {

// Gives the folder part of a path: "a/b.txt" gives "a", "/b.txt" gives "/", and a bare "b.txt"
// gives ".".
std::string FolderOf(const std::string& FileName) {
  const auto Slash = FileName.rfind('/');
  if (Slash == std::string::npos) return ".";
  return Slash == 0 ? "/" : FileName.substr(0, Slash);
}

// Loops because write may take only part of the buffer. An interrupted call is retried, and any
// other failure or a zero-length write returns false.
bool WriteAll(int Fd, const std::string& Content) {
  size_t Done = 0;
  while (Done < Content.size()) {
    const ssize_t N = ::write(Fd, Content.data() + Done, Content.size() - Done);
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) return false;
    Done += size_t(N);
  }
  return true;
}

}  // namespace

bool ForceFolder(const std::string& Folder) {
  std::error_code Error;
  std::filesystem::create_directories(Folder, Error);
  return std::filesystem::is_directory(Folder, Error);
}

bool ReplaceFile(const std::string& FileName, const std::string& Content) {
  std::string Temp = FileName + ".XXXXXX";
  // mkstemp replaces the six X's in place, so it needs a writable, null-terminated copy of the
  // name.
  std::vector<char> Template(Temp.begin(), Temp.end());
  Template.push_back('\0');
  const int Fd = ::mkstemp(Template.data());
  if (Fd < 0) return false;
  Temp = Template.data();
  // A replaced file keeps the permissions of the one it replaces.
  struct stat Old {};
  // When there is no old file, the new one is readable and writable by its owner only.
  const mode_t Mode = ::stat(FileName.c_str(), &Old) == 0
                          ? (Old.st_mode & 07777)
                          : (S_IRUSR | S_IWUSR);
  bool Ok =
      ::fchmod(Fd, Mode) == 0 && WriteAll(Fd, Content) && ::fsync(Fd) == 0;
  // close runs even after a failed step, and a failed close also makes the result false.
  Ok = (::close(Fd) == 0) && Ok;
  if (Ok) Ok = std::rename(Temp.c_str(), FileName.c_str()) == 0;
  if (!Ok) {
    ::unlink(Temp.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  const int Dir = ::open(FolderOf(FileName).c_str(), O_RDONLY | O_DIRECTORY);
  if (Dir >= 0) {
    ::fsync(Dir);
    ::close(Dir);
  }
  return true;
}

bool ReadTextFile(const std::string& FileName, std::string& Content,
                  bool& Missing) {
  Content.clear();
  Missing = false;
  std::FILE* F = std::fopen(FileName.c_str(), "rb");
  if (!F) {
    // A missing file counts as success, with Missing set and Content empty. Any other open error
    // returns false.
    Missing = errno == ENOENT;
    return Missing;
  }
  char Buffer[4096];
  size_t N;
  while ((N = std::fread(Buffer, 1, sizeof Buffer, F)) > 0)
    Content.append(Buffer, N);
  const bool Ok = !std::ferror(F);
  std::fclose(F);
  return Ok;
}

}  // namespace kerfa
