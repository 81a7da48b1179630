#pragma once
// Files written whole or not at all. The content goes into a temporary file
// beside the file it is meant for, named after it (Kerfa.ini.X7fQ2a), and
// only once every byte is written is it renamed over the old one. A full
// disk, a failed write or a killed process thus never leaves a file under
// its final name that lacks its end: the old file stays as it was, or there
// is none.
#include <cstdint>
#include <span>
#include <string>

namespace kerfa {

// What a file written whole is.
enum class TFileUse {
  // What the user makes (slices, grid files, pages): a new file gets the
  // permissions the umask gives.
  fuDocument,
  // The program's own settings: a new file is readable by the user alone,
  // and the content reaches the disk before it replaces the old file.
  fuSettings,
};

// One file being written whole. Write hands it its bytes in pieces; Commit
// puts it in place. Destroyed without Commit (a failure on the way), it
// leaves no trace. A file replaced keeps its permissions, and one that may
// not be written is refused; a symbolic link is followed and the file it
// names replaced. A device or a pipe (/dev/null,
// /dev/stdout) has nothing to replace and is written as it is.
class TAtomicFile {
 public:
  // EFCreateError, with the system's reason, when the file cannot be made.
  explicit TAtomicFile(const std::string& FileName,
                       TFileUse Use = TFileUse::fuDocument);
  ~TAtomicFile();
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  // EWriteError, with the system's reason ("No space left on device"), when
  // a piece cannot be written.
  void Write(std::span<const uint8_t> Data);
  // EWriteError when the file cannot be completed or put in place.
  void Commit();

 private:
  void Discard();

  std::string FFileName;  // as the caller named it, for the messages
  std::string FTarget;    // the file replaced
  std::string FTemp;      // empty when the target is written as it is
  TFileUse FUse;
  int FFd = -1;
};

// Removes the temporary files that writers of FileName killed while writing
// left beside it. A file some other process is writing at this moment is
// left alone: each writer holds a lock on its file until it is in place.
void RemoveStaleTemporaries(const std::string& FileName);

// Creates Folder and its missing parents; false when that fails or a part
// of the path is not a folder.
bool ForceFolder(const std::string& Folder);

// Writes Content as the whole of the settings file FileName; false (the old
// file untouched, no temporary file left) when any step fails.
bool ReplaceFile(const std::string& FileName, const std::string& Content);

// The whole content of FileName. Missing is set and the result empty when
// the file does not exist; false when it exists but cannot be read.
bool ReadTextFile(const std::string& FileName, std::string& Content,
                  bool& Missing);

}  // namespace kerfa
