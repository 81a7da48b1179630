/*
 * Sends messages and exceptions to the standard error, answers every question No, and builds the
 * headless host around one shared service object.
 */
#include "platform/HeadlessServices.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace kerfa {

void THeadlessServices::ShowMessage(const std::string& Text) {
  std::fprintf(stderr, "%s\n", Text.c_str());
}

void THeadlessServices::ShowException(const std::string& Message) {
  std::fprintf(stderr, "%s\n", Message.c_str());
}

bool THeadlessServices::AskYesNo(const std::string& Question) {
  std::fprintf(stderr, "%s (answered No)\n", Question.c_str());
  return false;
}

std::string THeadlessServices::TempPath() {
  std::error_code Error;
  std::string Folder = std::filesystem::temp_directory_path(Error).string();
  // Falls back to /tmp when the library reports an error or an empty path; the empty check also
  // keeps back() below off an empty string.
  if (Error || Folder.empty()) Folder = "/tmp";
  if (Folder.back() != '/') Folder += '/';
  return Folder;
}

THost HeadlessHost() {
  // One object for the whole program, shared by every host returned.
  static THeadlessServices Services;
  return {&Services, nullptr, nullptr};
}

}  // namespace kerfa
