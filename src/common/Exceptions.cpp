/*
 * Builds the messages of the file exceptions: the format's "%s" takes the file's name, and create
 * and write failures add ": " and the system's text for the errno value, which is also kept apart
 * as Reason.
 */
#include "Exceptions.h"

#include <system_error>

namespace kerfa {

std::string FormatMessage(const std::string& Format, const std::string& Arg) {
  std::string Result = Format;
  const auto At = Result.find("%s");
  // Only the first "%s" is replaced; a format without one comes back unchanged.
  if (At != std::string::npos) Result.replace(At, 2, Arg);
  return Result;
}

EFileError::EFileError(const std::string& Format, const std::string& FileName,
                       int Error)
    : Exception(FormatMessage(Format, FileName) + ": " +
                std::generic_category().message(Error)),
      FFileName(FileName),
      FReason(std::generic_category().message(Error)) {}

EFCreateError::EFCreateError(const std::string& FileName, int Error)
    : EFileError("Cannot create file %s", FileName, Error) {}

EFOpenError::EFOpenError(const std::string& FileName)
    : Exception(FormatMessage("Cannot open file %s", FileName)) {}

EWriteError::EWriteError(const std::string& FileName, int Error)
    : EFileError("Cannot write file %s", FileName, Error) {}

}  // namespace kerfa
