#!/usr/bin/env bash
# Checks the Debian packages as Debian's tools do (lintian on the source and
# the binaries, autopkgtest on the installed package), their files,
# dependencies and hardening, and that two more builds from the same source,
# later and in other folders, give the same bytes:
#   package_test.sh <glyph-perceptron_VERSION_ARCH.changes>
set -euo pipefail
changes=$(realpath "$1")
out=$(dirname "$changes")
base=$(basename "$changes" .changes)
deb="$out/$base.deb"
dbgsym="$out/${base/glyph-perceptron_/glyph-perceptron-dbgsym_}.deb"
[ -f "$dbgsym" ] || dbgsym="${dbgsym%.deb}.ddeb"
files=$(dpkg-deb -c "$deb" | awk '{print $6}')
depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
passed=0
failed=0
check() {
  if eval "$2"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $1"; fi
}
has() { grep -qxF "./usr/$1" <<<"$files"; }

lintian_output=$(lintian --pedantic --info --tag-display-limit 0 "$changes" 2>&1 |
                 grep -v "running with root privileges" || true)
check "lintian reports no error and no warning on the sources and the binaries" \
  'lintian --fail-on error,warning "$changes" >/dev/null 2>&1'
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
check "a manual page for each command, in English and in Russian" \
  'has share/man/man1/glyph-perceptron.1.gz && has share/man/man1/glyph-perceptron-cli.1.gz &&
   has share/man/ru/man1/glyph-perceptron.1.gz && has share/man/ru/man1/glyph-perceptron-cli.1.gz'
check "the copyright file, machine-readable" \
  'head -n 1 "$root/usr/share/doc/glyph-perceptron/copyright" | grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"'
check "the Debian changelog" 'has share/doc/glyph-perceptron/changelog.gz'
check "a source package" '[ -f "$out/${base%_*}.dsc" ] && [ -f "$out/${base%_*}.tar.xz" ]'
check "a debug-symbols package with the programs' symbols" \
  '[ -f "$dbgsym" ] && [ "$(dpkg-deb -c "$dbgsym" | grep -c "/usr/lib/debug/.build-id/.*\.debug$")" -ge 2 ]'
check "the JSON schemas" 'has share/doc/glyph-perceptron/companion-output.schema.json && has share/doc/glyph-perceptron/companion-examples.schema.json'
check "nothing of the tests or the build" '! grep -qE "test|bench|screenshot|\.a$|include/" <<<"$files"'
check "an extended description" '[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 3 ]'

check "depends on Qt Widgets, worked out from the binary" 'grep -q "libqt6widgets6" <<<"$depends"'
check "depends on the C++ runtime" 'grep -q "libstdc++6" <<<"$depends"'
check "depends on the very Qt version whose private high-DPI API it uses" \
  'grep -qE "qt6-base-abi \(= [0-9]+\.[0-9]+\.[0-9]+\)" <<<"$depends"'
check "recommends the fonts it asks for, and needs none" \
  'grep -q "fonts-liberation" <<<"$recommends" && ! grep -q "fonts-" <<<"$depends"'
check "recommends Qt's Russian texts, and needs them not" \
  'grep -q "qt6-translations-l10n" <<<"$recommends" && ! grep -q "qt6-translations" <<<"$depends"'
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

# Reproducible: the source package built again, later, without the tests and
# in another folder, gives the same bytes.
again=$(mktemp -d)
trap 'rm -rf "$root" "$again"' EXIT
mkdir -p "$again/elsewhere"
dpkg-source -x "$out/${base%_*}.dsc" "$again/elsewhere/glyph-perceptron" >/dev/null 2>&1
(cd "$again/elsewhere/glyph-perceptron" &&
   DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -us -uc -b >"$again/build.log" 2>&1) ||
  tail -n 40 "$again/build.log"
reproducible="the same bytes"
for package in "$deb" "$dbgsym"; do
  rebuilt="$again/elsewhere/$(basename "$package")"
  if ! cmp -s "$package" "$rebuilt"; then
    reproducible="different: $(basename "$package")"
    first="$again/first/$(basename "$package")" second="$again/second/$(basename "$package")"
    mkdir -p "$(dirname "$first")" "$(dirname "$second")"
    dpkg-deb -R "$package" "$first" && dpkg-deb -R "$rebuilt" "$second" || true
    diff -rq "$first" "$second" | sed 's/^/  /' || true
  fi
done
check "a rebuild in another folder, later, gives the same packages" \
  '[ "$reproducible" = "the same bytes" ]'

# The installed package as a user meets it, with autopkgtest on this machine.
autopkgtest_output=$(autopkgtest "$changes" -- null 2>&1) && autopkgtest_status=0 ||
  autopkgtest_status=$?
check "autopkgtest passes" '[ "$autopkgtest_status" = 0 ]'

echo "lintian (--pedantic --info):"; sed 's/^/  /' <<<"${lintian_output:-(nothing)}"
echo "reproducibility: $reproducible"
# Its summary, or all it said when it ended before one.
summary=$(sed -n '/@@@@ summary/,$p' <<<"$autopkgtest_output" | grep -E ' (PASS|FAIL|SKIP|FLAKY)' || true)
echo "autopkgtest:"; sed 's/^/  /' <<<"${summary:-$autopkgtest_output}" | tail -n 40
echo "files:"; sed 's/^/  /' <<<"$files" | grep -v '/$'
echo "Depends: $depends"
echo "Recommends: $recommends"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
