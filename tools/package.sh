#!/usr/bin/env bash
# Sets up a Debian 12 machine and builds the source and binary packages as
# Debian builds them (dpkg-buildpackage over debian/, unsigned), from a clean
# copy of the tree's files in build/deb/; prints the path of the .changes
# file, beside which the .dsc, the source tarball and the .deb files lie.
# DEB_BUILD_OPTIONS passes through (nocheck skips the tests).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup-debian.sh
version=$(dpkg-parsechangelog -S Version)
out="$PWD/build/deb"
src="$out/glyph-perceptron-$version"
rm -rf "$out"
mkdir -p "$src"
# The files git knows (committed or not), without the build trees.
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do
    [[ $file == build/* || ! -e $file ]] || printf '%s\0' "$file"
  done | xargs -0 cp -P --parents -t "$src"
(cd "$src" && dpkg-buildpackage -us -uc >"$out/build.log" 2>&1) || {
  tail -n 60 "$out/build.log" >&2
  exit 1
}
ls "$out"/glyph-perceptron_"$version"_*.changes
