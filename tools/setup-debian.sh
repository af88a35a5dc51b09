#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test the
# program. Idempotent, and silent when everything is already there.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev python3-jsonschema
  libgraphicsmagick1-dev
  clang clang-format libclang-rt-14-dev
  qt6-base-dev qt6-base-private-dev qt6-svg-dev libgl-dev qt6-translations-l10n
  xvfb xauth x11-utils python3-xlib
  # The fonts of common Debian desktops, so that the tests see what users see.
  fonts-dejavu-core fonts-dejavu-extra fonts-liberation fonts-liberation2
  fonts-noto-core fonts-noto-mono fonts-noto-ui-core fonts-freefont-ttf
  librsvg2-bin desktop-file-utils appstream dpkg-dev file python3 lintian
  man-db groff-base locales
  debhelper autopkgtest
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
((${#missing[@]} == 0)) && exit 0

if [[ $(id -u) -ne 0 ]]; then
  echo "setup: these packages are missing; install them as root: ${missing[*]}" >&2
  exit 1
fi
echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq >/dev/null
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
