#!/usr/bin/env bash
# The long random-input run against the real window, under AddressSanitizer
# and UBSan: builds the driver (tests/app/RandomInput.cpp) and only what it
# needs into a build folder of its own, build-random/ (KERFA_RANDOM_BUILD_DIR
# sets another), then runs it.
#
#   fuzz/random_input.sh [--seed S] [--events N] [--verbose] [--keep]
#
# The defaults are seed 1 and 20000 events. The run ends with status 1 on the
# first sanitizer report, on a hang (the window does not answer for 10 s) or
# when resident memory grows past twice its size after the first 1000
# events; it prints the figures either way. It is not part of the suite.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${KERFA_RANDOM_BUILD_DIR:-$ROOT/build-random}"
ARGS=(--seed 1 --events 20000)
for Arg in "$@"; do
  case $Arg in
    -h | --help) sed -n '2,/^set /{/^#/p}' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
  esac
done
# Later options win: those given here replace the defaults.
ARGS+=("$@")

FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
if [[ ! -f "$BUILD/build.ninja" ]]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS="$FLAGS" -DCMAKE_CXX_FLAGS="$FLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DKERFA_SANITIZED_REPLAY=OFF
fi
nice cmake --build "$BUILD" --target kerfa_random_input

# Reports stop the run at once; leaks are reported at its end but for the
# one lsan.supp names. A small quarantine keeps the resident memory a
# measure of what the program holds rather than of freed blocks kept back
# for use-after-free checks.
export ASAN_OPTIONS="abort_on_error=0:halt_on_error=1:detect_leaks=1:quarantine_size_mb=32:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$ROOT/fuzz/lsan.supp:print_suppressions=0:${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
exec nice "$BUILD/kerfa_random_input" "${ARGS[@]}"
