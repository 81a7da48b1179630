#!/usr/bin/env bash
# Sets Kerfa up (packages, build) and runs the whole test suite through
# ctest, the end-to-end tests in Xvfb included.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$ROOT/scripts/setup.sh"
cd "${KERFA_BUILD_DIR:-$ROOT/build}"
ctest --output-on-failure -j "$(nproc)" "$@"
