#!/usr/bin/env bash
# Checks the Debian package as Debian's tools do, and its files, dependencies
# and hardening:   package_test.sh <package.deb>
set -euo pipefail
deb=$1
files=$(dpkg-deb -c "$deb" | awk '{print $6}')
depends=$(dpkg-deb -f "$deb" Depends)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
passed=0
failed=0
check() {
  if eval "$2"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $1"; fi
}
has() { grep -qxF "./usr/$1" <<<"$files"; }

lintian_output=$(lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>&1 |
                 grep -v "running with root privileges" || true)
check "lintian reports no error and no warning" \
  'lintian --fail-on error,warning "$deb" >/dev/null 2>&1'
check "the menu entry is valid" \
  'desktop-file-validate "$root/usr/share/applications/net.glyphperceptron.GlyphPerceptron.desktop"'
check "the metainfo is valid" \
  'appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/net.glyphperceptron.GlyphPerceptron.metainfo.xml" >/dev/null'

check "the program and the command-line companion, and nothing else on PATH" \
  'has bin/glyph-perceptron && has bin/glyph-perceptron-cli && [ "$(grep -c "^\./usr/bin/." <<<"$files")" = 2 ]'
for f in O Q S L 5 4 3 Plus Ampersant Empty; do
  check "the template $f.bmp" "has share/glyph-perceptron/templates/$f.bmp"
done
check "the menu entry" 'has share/applications/net.glyphperceptron.GlyphPerceptron.desktop'
check "the metainfo" 'has share/metainfo/net.glyphperceptron.GlyphPerceptron.metainfo.xml'
check "the icons" 'has share/icons/hicolor/scalable/apps/net.glyphperceptron.GlyphPerceptron.svg &&
                   has share/icons/hicolor/16x16/apps/net.glyphperceptron.GlyphPerceptron.png &&
                   has share/icons/hicolor/256x256/apps/net.glyphperceptron.GlyphPerceptron.png'
check "a manual page for each command" \
  'has share/man/man1/glyph-perceptron.1.gz && has share/man/man1/glyph-perceptron-cli.1.gz'
check "the copyright file, machine-readable" \
  'head -n 1 "$root/usr/share/doc/glyph-perceptron/copyright" | grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"'
check "the Debian changelog" 'has share/doc/glyph-perceptron/changelog.Debian.gz'
check "the JSON schemas" 'has share/doc/glyph-perceptron/companion-output.schema.json'
check "nothing of the tests or the build" '! grep -qE "test|bench|screenshot|\.a$|include/" <<<"$files"'
check "an extended description" '[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 3 ]'

check "depends on Qt Widgets, worked out from the binary" 'grep -q "libqt6widgets6" <<<"$depends"'
check "depends on the C++ runtime" 'grep -q "libstdc++6" <<<"$depends"'
check "depends on the fonts it asks for" 'grep -q "fonts-liberation" <<<"$depends"'
check "depends on Qt's Russian texts" 'grep -q "qt6-translations-l10n" <<<"$depends"'
check "depends on no platform plugin package" '! grep -q "qt6-qpa-plugins" <<<"$depends"'

# Debian's hardening, read off the binaries.
for program in glyph-perceptron glyph-perceptron-cli; do
  binary="$root/usr/bin/$program"
  check "$program is position-independent" 'readelf -h "$binary" | grep -q "Type:.*DYN"'
  check "$program has full RELRO" \
    'readelf -l "$binary" | grep -q GNU_RELRO && readelf -d "$binary" | grep -qE "BIND_NOW|FLAGS_1.*NOW"'
  symbols=$(readelf --dyn-syms -W "$binary")
  branch_targets=$(objdump -d "$binary" | grep -c endbr64 || true)
  check "$program has the stack protector" 'grep -q __stack_chk_fail <<<"$symbols"'
  check "$program is fortified" 'grep -qE "__[a-z_]+_chk@" <<<"$symbols"'
  # CET: its code marks the targets of indirect branches. (The ELF property
  # that asks the kernel to enforce it needs every linked object to carry
  # it, and Debian 12's C start files do not.)
  check "$program is built with control-flow protection" '[ "$branch_targets" -gt 100 ]'
done

echo "lintian:"; sed 's/^/  /' <<<"${lintian_output:-(nothing)}"
echo "files:"; sed 's/^/  /' <<<"$files" | grep -v '/$'
echo "Depends: $depends"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
