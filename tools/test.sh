#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds the debug preset and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup-debian.sh
cmake --preset debug >/dev/null
cmake --build --preset debug
ctest --preset debug
