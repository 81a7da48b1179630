#pragma once
// Replacing a small text file so that a crash, a full disk or a failed write
// never leaves it damaged or empty: the new content goes into a temporary
// file beside it, is flushed to the disk, and only then renamed over the old
// one.
#include <string>

namespace kerfa {

// Creates Folder and its missing parents; false when that fails or a part
// of the path is not a folder.
bool ForceFolder(const std::string& Folder);

// Writes Content as the whole of FileName; false (the old file untouched,
// no temporary file left) when any step fails.
bool ReplaceFile(const std::string& FileName, const std::string& Content);

// The whole content of FileName. Missing is set and the result empty when
// the file does not exist; false when it exists but cannot be read.
bool ReadTextFile(const std::string& FileName, std::string& Content,
                  bool& Missing);

}  // namespace kerfa
