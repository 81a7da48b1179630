#pragma once
// The program's failures: an exception carries the message that the default
// handler shows to the user.
#include <stdexcept>
#include <string>

namespace kerfa {

// Replaces the first "%s" of Format by Arg.
std::string FormatMessage(const std::string& Format, const std::string& Arg);

class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file that could not be made or written, with the system's reason
// ("Permission denied", "No space left on device").
class EFileError : public Exception {
 public:
  const std::string& FileName() const { return FFileName; }
  const std::string& Reason() const { return FReason; }

 protected:
  // Format holds the "%s" of the file's name; Error is an errno value.
  EFileError(const std::string& Format, const std::string& FileName, int Error);

 private:
  std::string FFileName;
  std::string FReason;
};

// "Cannot create file %s: <reason>"
class EFCreateError : public EFileError {
 public:
  EFCreateError(const std::string& FileName, int Error);
};

// "Cannot open file %s"
class EFOpenError : public Exception {
 public:
  explicit EFOpenError(const std::string& FileName);
};

// "Cannot write file %s: <reason>": a file could not be written to the end.
class EWriteError : public EFileError {
 public:
  EWriteError(const std::string& FileName, int Error);
};

// The invalid-graphic error of the codecs ("unrecognized GIF", ...).
class EInvalidGraphic : public Exception {
 public:
  using Exception::Exception;
};

// Settings store failures ("Failed to create key %s", ...).
class ERegistryException : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace kerfa
