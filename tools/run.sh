#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds the program and its command-line
# companion (nothing else: no test, no benchmark) with the release preset,
# and starts the program in the per-user template folder. A second run
# finds nothing to build and starts it at once. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
say() { printf 'run.sh: %s\n' "$*" >&2; }

say "checking the packages the build needs"
tools/setup-debian.sh
say "configuring the release build in build/release"
cmake --preset release >/dev/null
say "building the program and its companion"
# Ninja's "[N/M] Building CXX object …" lines, told as "building N of M: file".
set +o pipefail
cmake --build --preset release --target glyph-perceptron glyph-perceptron-cli 2>&1 |
  sed -u -E \
    -e 's#^\[([0-9]+)/([0-9]+)\] Building CXX object .*/([^/]+)\.o$#run.sh: building \1 of \2: \3#' \
    -e 's#^\[([0-9]+)/([0-9]+)\] Linking CXX (executable|static library) (.*)$#run.sh: building \1 of \2: linking \4#' \
    -e 's#^\[([0-9]+)/([0-9]+)\] (.*)$#run.sh: building \1 of \2: \3#' \
    -e 's#^ninja: no work to do\.$#run.sh: nothing to build, the program is up to date#' >&2
status=${PIPESTATUS[0]}
set -o pipefail
if ((status != 0)); then
  say "the build failed (above); nothing was started"
  exit "$status"
fi
say "starting build/release/ui/glyph-perceptron"
exec build/release/ui/glyph-perceptron "$@"
