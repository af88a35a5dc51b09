#!/usr/bin/env bash
# The windows without the packages the program only recommends: no font but
# those of fonts-dejavu-core, the first of the fonts that fontconfig itself
# depends on, so what every Qt desktop has, and no Qt translations. Every
# window test still passes (the vector texts' 30 digits fitting their memos
# among them), and Qt's own texts are English.
#   without_recommends_test.sh <ui_tests>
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
mkdir "$dir/no-translations"
export FONTCONFIG_FILE="$dir/fonts.conf" QT_QPA_PLATFORM=offscreen
export GLYPH_QT_TEXTS="$dir/no-translations"
families=$(fc-list : family | sort -u | tr '\n' ';')
echo "fonts: $families"
[[ $families == DejaVu* ]] && [[ $families != *Liberation* ]]
"$ui_tests" --gtest_brief=1 \
  --gtest_filter='MainWindow.*:Dialogs.*:Weights.*:Drawings.*:-MainWindow.QtsOwnTextsAreRussian'
"$ui_tests" --gtest_brief=1 --gtest_filter=MainWindow.QtsOwnTextsAreRussian >"$dir/russian.txt" &&
  { echo "Qt's texts are Russian without the translations?"; exit 1; }
grep -q 'Copy' "$dir/russian.txt"
echo "without Qt's translations its own texts are English: $(grep -o 'Copy[^|]*' "$dir/russian.txt" | head -n 1)"
