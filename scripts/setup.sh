#!/usr/bin/env bash
# Installs the distribution packages Kerfa needs (when missing), then
# configures and builds it into build/. Shared by run.sh and test.sh.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${KERFA_BUILD_DIR:-$ROOT/build}"

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-svg-dev libgl-dev
  libjpeg62-turbo-dev libwmf-dev libemf2svg-dev libfontconfig-dev libspng-dev libwebp-dev libtiff-dev
  libgtest-dev libbenchmark-dev nlohmann-json3-dev
  imagemagick libtiff-tools giflib-tools netpbm libjpeg-turbo-progs python3-pil webp
  xvfb xauth xdotool x11-utils fonts-liberation2 libx11-dev
  # The file-association tests check the desktop entry and the MIME defaults.
  desktop-file-utils xdg-utils
  # kerfa-cut's HTML page is checked in a real browser.
  chromium
  # bench/compare.sh runs these beside kerfa-cut (time for peak memory).
  libvips-tools time
  # libwmf only recommends its fonts; without them it cannot start at all.
  fonts-urw-base35
  # The options dialog's captions are set in Liberation Sans Narrow, which
  # only the first Liberation package has.
  fonts-liberation
  # The man pages are made from the programs' --help at build time.
  python3
  # Installing and packaging: the install test validates the desktop entry
  # and the AppStream file, renders the man pages and loads the shell
  # completions; cpack's .deb computes its dependencies with dpkg-shlibdeps
  # (which asks file(1) which files are programs) and is checked by lintian.
  appstream man-db groff-base bash-completion zsh fish
  dpkg-dev file fakeroot lintian
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=()
  [[ $(id -u) -eq 0 ]] || SUDO=(sudo)
  "${SUDO[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [[ ! -f "$BUILD/build.ninja" ]]; then
  LAUNCHER=()
  # A compiler cache, when the machine has one, keeps rebuilds of several
  # checkouts cheap; nothing depends on it.
  command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S "$ROOT" -B "$BUILD" -G Ninja "${LAUNCHER[@]}"
fi
cmake --build "$BUILD" -j "$(nproc)"
