/*
 * Holds the installed host in a function-local static, swapped by installing and returning the
 * previous one.
 */
#include "common/Host.h"

#include <utility>

namespace kerfa {

namespace {

THost& Installed() {
  static THost Current;
  return Current;
}

}  // namespace

const THost& Host() { return Installed(); }

THost InstallHost(const THost& NewHost) {
  return std::exchange(Installed(), NewHost);
}

}  // namespace kerfa
