#!/usr/bin/env bash
# Sets Kerfa up (packages, build) and starts it, opening IMAGE when given.
# Usage: ./run.sh [IMAGE]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$ROOT/scripts/setup.sh"
exec "${KERFA_BUILD_DIR:-$ROOT/build}/kerfa" "$@"
