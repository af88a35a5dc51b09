#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds the release preset and runs the program.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup-debian.sh
cmake --preset release >/dev/null
cmake --build --preset release
exec build/release/tools/engine_demo templates/bitmaps
