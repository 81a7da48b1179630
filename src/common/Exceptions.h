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

// "Cannot create file %s"
class EFCreateError : public Exception {
 public:
  explicit EFCreateError(const std::string& FileName);
};

// "Cannot open file %s"
class EFOpenError : public Exception {
 public:
  explicit EFOpenError(const std::string& FileName);
};

// A stream could not be written to the end.
class EWriteError : public Exception {
 public:
  EWriteError();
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
