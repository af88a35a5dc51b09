#!/usr/bin/env bash
# The version is one: the build's, the Debian changelog's newest entry's, the
# metainfo's newest release's and the manual pages'.
#   versions_test.sh <version> <source directory>
set -euo pipefail
version=$1
cd "$2"
changelog=$(dpkg-parsechangelog -l debian/changelog -S Version)
release=$(grep -m1 -o '<release version="[^"]*"' data/*.metainfo.xml | cut -d'"' -f2)
echo "build $version, changelog $changelog, metainfo $release"
[ "$changelog" = "$version" ] && [ "$release" = "$version" ]
for page in data/man/*.1 data/man/ru/*.1; do
  grep -m1 '^\.TH' "$page" | grep -qF "\"glyph-perceptron $version\"" || { echo "$page"; exit 1; }
done
