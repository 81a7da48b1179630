#!/usr/bin/env bash
# Runs the libFuzzer targets for a while each, starting from their corpus.
#
#   fuzz/run.sh [-m MINUTES] [NAME...]
#
# NAME is a target without its "Fuzz" prefix (Bmp, Gif, Grid, Jpeg, Metafile,
# Pcx, Png, Tga, Tiff, WebP); without names every target runs, MINUTES each (default
# 5; fractions such as 0.5 work). The targets are built with clang into
# build-fuzz/ (KERFA_FUZZ_BUILD_DIR sets another folder). New inputs go to
# build-fuzz/runs/NAME/corpus, never into the committed corpus; an input
# that crashes, leaks, hangs past 10 s or runs out of memory is written to
# build-fuzz/runs/NAME/ and the script ends with status 1. Clang and its
# sanitizer runtimes are installed first when they are missing.
#
# Pictures are bounded as in the program, by the pixel budget; here it is
# 4 M pixels unless KERFA_MAX_PIXELS says otherwise, so each input stays
# quick.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${KERFA_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
MINUTES=5
ALL=(Bmp Gif Grid Jpeg Metafile Pcx Png Tga Tiff WebP)

while getopts "m:h" Option; do
  case $Option in
    m) MINUTES=$OPTARG ;;
    *) sed -n '2,/^set /{/^#/p}' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
NAMES=("$@")
((${#NAMES[@]})) || NAMES=("${ALL[@]}")
SECONDS_EACH=$(awk -v m="$MINUTES" 'BEGIN { s = int(m * 60); print (s > 0 ? s : 1) }')

for Name in "${NAMES[@]}"; do
  [[ -d "$ROOT/fuzz/corpus/$Name" ]] || { echo "no target named $Name (${ALL[*]})" >&2; exit 2; }
done
if ! command -v clang++ >/dev/null; then
  SUDO=()
  [[ $(id -u) -eq 0 ]] || SUDO=(sudo)
  "${SUDO[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -qq --no-install-recommends clang libclang-rt-dev
fi

if [[ ! -f "$BUILD/build.ninja" ]]; then
  LAUNCHER=()
  command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKERFA_LIBFUZZER=ON \
    "${LAUNCHER[@]}"
fi
cmake --build "$BUILD" -j "$(nproc)" --target "${NAMES[@]/#/Fuzz}"

Failed=()
for Name in "${NAMES[@]}"; do
  Runs="$BUILD/runs/$Name"
  mkdir -p "$Runs/corpus"
  echo "== Fuzz$Name for $SECONDS_EACH s"
  if ! KERFA_MAX_PIXELS="${KERFA_MAX_PIXELS:-4000000}" QT_QPA_PLATFORM=offscreen \
      ASAN_OPTIONS=allocator_may_return_null=1 \
      LSAN_OPTIONS="suppressions=$ROOT/fuzz/lsan.supp:print_suppressions=0" \
      "$BUILD/Fuzz$Name" -max_total_time="$SECONDS_EACH" -timeout=10 \
      -rss_limit_mb=2560 -print_final_stats=1 -artifact_prefix="$Runs/" \
      "$Runs/corpus" "$ROOT/fuzz/corpus/$Name" >"$Runs/log.txt" 2>&1; then
    Failed+=("$Name")
    echo "   found a failure: see $Runs/log.txt and the crash-*, leak-*, timeout-*, oom-* files there"
  fi
  grep -E '^stat::(number_of_executed_units|new_units_added|peak_rss_mb)' "$Runs/log.txt" | sed 's/^/   /' || true
done

if ((${#Failed[@]})); then
  echo "failures in: ${Failed[*]}"
  exit 1
fi
echo "no failures"
