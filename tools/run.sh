#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds the release preset and starts the
# program in the per-user template folder.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup-debian.sh
cmake --preset release >/dev/null
cmake --build --preset release
exec build/release/ui/glyph-perceptron
