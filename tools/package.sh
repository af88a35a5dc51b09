#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds the release preset and makes the Debian
# package; prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup-debian.sh
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
(cd build/release && cpack -G DEB >/dev/null)
ls "$PWD"/build/release/glyph-perceptron_*.deb
