#!/usr/bin/env bash
# Sets up a Debian 12 machine and makes the Debian package as a packager
# builds it: the package preset (no -Werror) with the compiler and linker
# flags of dpkg-buildflags, hardening included; prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup-debian.sh
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
# Debian 12's dpkg-buildflags stops short of stack-clash protection and of
# CET (control-flow protection), which later dpkg versions add to
# hardening=+all on amd64: added here the same way.
CFLAGS="$CFLAGS -fstack-clash-protection -fcf-protection"
CXXFLAGS="$CXXFLAGS -fstack-clash-protection -fcf-protection"
export CFLAGS CPPFLAGS CXXFLAGS LDFLAGS
# CMake reads the flags at the first configure only: always configure afresh.
rm -rf build/package
cmake --preset package -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" >/dev/null
cmake --build --preset package >/dev/null
(cd build/package && cpack -G DEB >/dev/null)
ls "$PWD"/build/package/glyph-perceptron_*.deb
