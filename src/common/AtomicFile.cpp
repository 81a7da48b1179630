#include "AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>

#include "Exceptions.h"

namespace kerfa {

namespace {

constexpr int kSuffixLength = 6;
constexpr char kSuffixCharacters[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string FolderOf(const std::string& FileName) {
  const auto Slash = FileName.rfind('/');
  if (Slash == std::string::npos) return ".";
  return Slash == 0 ? "/" : FileName.substr(0, Slash);
}

std::string RandomSuffix() {
  thread_local std::mt19937_64 Generator{std::random_device{}()};
  std::uniform_int_distribution<size_t> Pick(0, sizeof kSuffixCharacters - 2);
  std::string Suffix(kSuffixLength, ' ');
  for (char& C : Suffix) C = kSuffixCharacters[Pick(Generator)];
  return Suffix;
}

bool IsSuffixCharacter(char C) {
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') ||
         (C >= '0' && C <= '9');
}

// The file a name stands for: a symbolic link's target when it has one.
std::string ResolvedTarget(const std::string& FileName) {
  struct stat Link {};
  if (::lstat(FileName.c_str(), &Link) != 0 || !S_ISLNK(Link.st_mode))
    return FileName;
  std::error_code Error;
  const std::filesystem::path Real =
      std::filesystem::canonical(FileName, Error);
  return Error ? FileName : Real.string();
}

// A new file beside Target, named after it, open for writing; its name in
// Temp. -1 with errno set when none can be made.
int CreateTemporary(const std::string& Target, mode_t Mode, std::string& Temp) {
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    Temp = Target + "." + RandomSuffix();
    int Fd =
        ::open(Temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, Mode);
    // A name at the length limit leaves no room for the suffix: the
    // temporary file then takes a short name of its own.
    if (Fd < 0 && errno == ENAMETOOLONG) {
      Temp = FolderOf(Target) + "/.kerfa." + RandomSuffix();
      Fd = ::open(Temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, Mode);
    }
    if (Fd >= 0 || errno != EEXIST) return Fd;
  }
  return -1;
}

}  // namespace

TAtomicFile::TAtomicFile(const std::string& FileName, TFileUse Use)
    : FFileName(FileName), FTarget(ResolvedTarget(FileName)), FUse(Use) {
  struct stat Old {};
  const bool Exists = ::stat(FTarget.c_str(), &Old) == 0;
  if (Exists && S_ISDIR(Old.st_mode)) throw EFCreateError(FFileName, EISDIR);
  // NOTE: a file that may not be written is not replaced either, though
  // its folder would allow the rename.
  if (Exists && ::access(FTarget.c_str(), W_OK) != 0)
    throw EFCreateError(FFileName, errno);
  if (Exists && !S_ISREG(Old.st_mode)) {
    FFd = ::open(FTarget.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (FFd < 0) throw EFCreateError(FFileName, errno);
    return;
  }
  const mode_t NewMode =
      Use == TFileUse::fuSettings ? (S_IRUSR | S_IWUSR) : mode_t(0666);
  FFd = CreateTemporary(FTarget, NewMode, FTemp);
  if (FFd < 0) {
    const int Error = errno;
    FTemp.clear();
    throw EFCreateError(FFileName, Error);
  }
  // The lock tells a later start that this file is being written, not
  // left behind (RemoveStaleTemporaries).
  ::flock(FFd, LOCK_EX | LOCK_NB);
  // A replaced file keeps the permissions of the one it replaces.
  if (Exists && ::fchmod(FFd, Old.st_mode & 07777) != 0) {
    const int Error = errno;
    Discard();
    throw EFCreateError(FFileName, Error);
  }
}

TAtomicFile::~TAtomicFile() { Discard(); }

void TAtomicFile::Discard() {
  if (FFd >= 0) ::close(FFd);
  FFd = -1;
  if (!FTemp.empty()) ::unlink(FTemp.c_str());
  FTemp.clear();
}

void TAtomicFile::Write(std::span<const uint8_t> Data) {
  size_t Done = 0;
  while (Done < Data.size()) {
    const ssize_t N = ::write(FFd, Data.data() + Done, Data.size() - Done);
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) throw EWriteError(FFileName, N < 0 ? errno : ENOSPC);
    Done += size_t(N);
  }
}

void TAtomicFile::Commit() {
  auto Fail = [&](int Error) {
    Discard();
    throw EWriteError(FFileName, Error);
  };
  if (FUse == TFileUse::fuSettings && !FTemp.empty() && ::fsync(FFd) != 0)
    Fail(errno);
  // The lock is held through the rename on a second descriptor; the close
  // of the first is where a network file system reports a failed write.
  const int Lock = FTemp.empty() ? -1 : ::dup(FFd);
  const int Closed = ::close(FFd);
  const int CloseError = errno;
  FFd = Lock;
  if (Closed != 0) Fail(CloseError);
  if (FTemp.empty()) return;
  if (std::rename(FTemp.c_str(), FTarget.c_str()) != 0) Fail(errno);
  FTemp.clear();
  Discard();
  if (FUse != TFileUse::fuSettings) return;
  // The rename itself reaches the disk with the folder.
  const int Dir = ::open(FolderOf(FTarget).c_str(), O_RDONLY | O_DIRECTORY);
  if (Dir >= 0) {
    ::fsync(Dir);
    ::close(Dir);
  }
}

void RemoveStaleTemporaries(const std::string& FileName) {
  const std::string Folder = FolderOf(FileName);
  const std::string Prefix = FileName.substr(FileName.rfind('/') + 1) + ".";
  struct DirCloser {
    void operator()(DIR* D) const { ::closedir(D); }
  };
  const std::unique_ptr<DIR, DirCloser> Dir(::opendir(Folder.c_str()));
  if (!Dir) return;
  while (const dirent* Entry = ::readdir(Dir.get())) {
    const std::string Name = Entry->d_name;
    if (Name.size() != Prefix.size() + kSuffixLength ||
        Name.compare(0, Prefix.size(), Prefix) != 0)
      continue;
    bool Suffix = true;
    for (size_t I = Prefix.size(); I < Name.size(); ++I)
      Suffix = Suffix && IsSuffixCharacter(Name[I]);
    if (!Suffix) continue;
    const std::string Path = Folder + "/" + Name;
    const int Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (Fd < 0) continue;
    struct stat St {};
    if (::fstat(Fd, &St) == 0 && S_ISREG(St.st_mode) &&
        ::flock(Fd, LOCK_EX | LOCK_NB) == 0)
      ::unlink(Path.c_str());
    ::close(Fd);
  }
}

bool ForceFolder(const std::string& Folder) {
  std::error_code Error;
  std::filesystem::create_directories(Folder, Error);
  return std::filesystem::is_directory(Folder, Error);
}

bool ReplaceFile(const std::string& FileName, const std::string& Content) {
  try {
    TAtomicFile File(FileName, TFileUse::fuSettings);
    File.Write(
        {reinterpret_cast<const uint8_t*>(Content.data()), Content.size()});
    File.Commit();
    return true;
  } catch (const EFileError&) {
    return false;
  }
}

bool ReadTextFile(const std::string& FileName, std::string& Content,
                  bool& Missing) {
  Content.clear();
  Missing = false;
  std::FILE* F = std::fopen(FileName.c_str(), "rb");
  if (!F) {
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
