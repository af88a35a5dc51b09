#!/usr/bin/env bash
# The installed launcher, in a scratch installation with a stand-in program
# that records where it was started:
#   launcher_test.sh <installed launcher> <bitmaps directory>
set -euo pipefail
launcher=$1
bitmaps=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

prefix="$root/prefix"
mkdir -p "$prefix/bin" "$prefix/share/glyph-perceptron/templates" "$root/home"
cp "$launcher" "$prefix/bin/glyph-perceptron-launch"
cp "$bitmaps"/*.bmp "$prefix/share/glyph-perceptron/templates/"
printf '#!/bin/sh\npwd > "$HOME/started-in"\n' > "$prefix/bin/glyph-perceptron"
chmod +x "$prefix/bin/glyph-perceptron" "$prefix/bin/glyph-perceptron-launch"

export HOME="$root/home"
unset XDG_DATA_HOME
work="$HOME/.local/share/glyph-perceptron/templates"
passed=0
failed=0
check() {
  if eval "$2"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $1"; fi
}

"$prefix/bin/glyph-perceptron-launch"
check "starts the program in the per-user folder" '[ "$(cat "$HOME/started-in")" = "$work" ]'
check "first use copies every installed bitmap" \
  '[ "$(ls "$work" | wc -l)" = "$(ls "$bitmaps"/*.bmp | wc -l)" ] && cmp -s "$work/O.bmp" "$bitmaps/O.bmp"'

printf 'changed by the user' > "$work/O.bmp"
rm "$work/Q.bmp"
printf 'own' > "$work/Mine.bmp"
"$prefix/bin/glyph-perceptron-launch"
check "a changed template survives a second start" '[ "$(cat "$work/O.bmp")" = "changed by the user" ]'
check "a deleted template comes back" 'cmp -s "$work/Q.bmp" "$bitmaps/Q.bmp"'
check "the user's own template stays" '[ "$(cat "$work/Mine.bmp")" = "own" ]'
check "no part file is left" '! ls -A "$work" | grep -q "\.part$"'

export XDG_DATA_HOME="$root/xdg"
"$prefix/bin/glyph-perceptron-launch"
check "XDG_DATA_HOME is followed" '[ "$(cat "$HOME/started-in")" = "$XDG_DATA_HOME/glyph-perceptron/templates" ]'
export XDG_DATA_HOME="relative/dir"
"$prefix/bin/glyph-perceptron-launch"
check "a relative XDG_DATA_HOME is ignored" '[ "$(cat "$HOME/started-in")" = "$work" ]'

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
