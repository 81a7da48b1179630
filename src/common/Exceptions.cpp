#include "Exceptions.h"

namespace kerfa {

std::string FormatMessage(const std::string& Format, const std::string& Arg) {
  std::string Result = Format;
  const auto At = Result.find("%s");
  if (At != std::string::npos) Result.replace(At, 2, Arg);
  return Result;
}

EFCreateError::EFCreateError(const std::string& FileName)
    : Exception(FormatMessage("Cannot create file %s", FileName)) {}

EFOpenError::EFOpenError(const std::string& FileName)
    : Exception(FormatMessage("Cannot open file %s", FileName)) {}

EWriteError::EWriteError() : Exception("Stream write error") {}

}  // namespace kerfa
