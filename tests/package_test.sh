#!/usr/bin/env bash
# Checks the Debian package's file list and declared dependencies:
#   package_test.sh <package.deb>
set -euo pipefail
deb=$1
files=$(dpkg-deb -c "$deb" | awk '{print $6}')
depends=$(dpkg-deb -f "$deb" Depends)
passed=0
failed=0
check() {
  if eval "$2"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $1"; fi
}
has() { grep -qxF "./usr/$1" <<<"$files"; }

check "the program, the launcher and the command-line companion" \
  'has bin/glyph-perceptron && has bin/glyph-perceptron-launch && has bin/glyph-perceptron-cli'
for f in O Q S L 5 4 3 Plus Ampersant Empty; do
  check "the template $f.bmp" "has share/glyph-perceptron/templates/$f.bmp"
done
check "the menu entry" 'has share/applications/net.glyphperceptron.GlyphPerceptron.desktop'
check "the metainfo" 'has share/metainfo/net.glyphperceptron.GlyphPerceptron.metainfo.xml'
check "the icons" 'has share/icons/hicolor/scalable/apps/net.glyphperceptron.GlyphPerceptron.svg &&
                   has share/icons/hicolor/256x256/apps/net.glyphperceptron.GlyphPerceptron.png'
check "nothing of the tests or the build" '! grep -qE "test|bench|screenshot|\.a$|include/" <<<"$files"'
check "depends on Qt Widgets, worked out from the binary" 'grep -q "libqt6widgets6" <<<"$depends"'
check "depends on the C++ runtime" 'grep -q "libstdc++6" <<<"$depends"'
check "depends on the fonts it asks for" 'grep -q "fonts-liberation" <<<"$depends"'

echo "files:"; sed 's/^/  /' <<<"$files" | grep -v '/$'
echo "Depends: $depends"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
