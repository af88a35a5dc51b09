#!/usr/bin/env bash
# The windows with no font but those of fonts-dejavu-core, the first of the
# fonts that fontconfig itself depends on, so what every Qt desktop has when
# the package's recommended fonts are left out: every window test still
# passes, the vector texts' 30 digits fitting their memos among them.
#   core_fonts_test.sh <ui_tests>
set -euo pipefail
ui_tests=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/fonts"
dpkg -L fonts-dejavu-core | grep -E '\.ttf$' | xargs -I{} ln -s {} "$dir/fonts/"
cat >"$dir/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>$dir/fonts</dir>
  <cachedir>$dir/cache</cachedir>
</fontconfig>
CONF
export FONTCONFIG_FILE="$dir/fonts.conf" QT_QPA_PLATFORM=offscreen
families=$(fc-list : family | sort -u | tr '\n' ';')
echo "fonts: $families"
[[ $families == DejaVu* ]] && [[ $families != *Liberation* ]]
"$ui_tests" --gtest_brief=1 --gtest_filter='MainWindow.*:Dialogs.*:Weights.*:Drawings.*'
