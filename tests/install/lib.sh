# Shared by the install tests: the build folder, the project's version and
# app id, and checks that count failures.
set -uo pipefail
export LC_ALL=C
BUILD="$(cd "$1" && pwd)"
SOURCE="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
VERSION="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")"
APP_ID=org.nolvik.Kerfa
FAILURES=0

fail() {
  echo "FAIL: $*"
  FAILURES=$((FAILURES + 1))
}

# check DESCRIPTION COMMAND...: the command must succeed.
check() {
  local what="$1"
  shift
  "$@" || fail "$what"
}

# The options kerfa-cut's --help lists, one a line, sorted.
help_options() {
  "$1" --help | grep -o -- '--[a-z][a-z=-]*' | sort -u
}

finish() {
  if ((FAILURES)); then
    echo "$FAILURES check(s) failed"
    exit 1
  fi
  echo "all checks passed"
}
