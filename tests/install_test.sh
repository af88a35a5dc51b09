#!/usr/bin/env bash
# Installs the build into a scratch prefix and starts the installed launcher
# as a user would, with a scratch HOME, in a real X server:
#   install_test.sh <build directory>
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix="$root/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

export HOME="$root/home"
mkdir -p "$HOME"
unset XDG_DATA_HOME
work="$HOME/.local/share/glyph-perceptron/templates"
title="Распознавание оптических образов (символов) с помощью однослойного персептрона"
passed=0
failed=0
check() {
  if eval "$2"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $1"; fi
}

check "the program, the launcher and the templates are installed" \
  '[ -x "$prefix/bin/glyph-perceptron" ] && [ -x "$prefix/bin/glyph-perceptron-launch" ] &&
   [ "$(ls "$prefix/share/glyph-perceptron/templates" | wc -l)" = 10 ]'
check "the command-line companion is installed and grades a drawing" \
  '"$prefix/bin/glyph-perceptron-cli" --seed 1 --dir "$prefix/share/glyph-perceptron/templates" \
     "$prefix/share/glyph-perceptron/templates/Q.bmp" | grep -q "^Нарисованный символ: Q$"'
check "the menu entry, the metainfo and the icons are installed" \
  '[ -f "$prefix/share/applications/net.glyphperceptron.GlyphPerceptron.desktop" ] &&
   [ -f "$prefix/share/metainfo/net.glyphperceptron.GlyphPerceptron.metainfo.xml" ] &&
   [ -f "$prefix/share/icons/hicolor/scalable/apps/net.glyphperceptron.GlyphPerceptron.svg" ] &&
   [ -f "$prefix/share/icons/hicolor/48x48/apps/net.glyphperceptron.GlyphPerceptron.png" ]'

# Starts the launcher in Xvfb and reports whether the main window came up.
start_and_look() {
  xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
    QT_QPA_PLATFORM=xcb "$1" >/dev/null 2>&1 &
    pid=$!
    for i in $(seq 1 100); do
      if xwininfo -root -tree 2>/dev/null | grep -qF "$2"; then kill $pid; exit 0; fi
      sleep 0.1
    done
    kill $pid 2>/dev/null; exit 1' sh "$prefix/bin/glyph-perceptron-launch" "$title"
}

check "the main window comes up" start_and_look

# The caption as the window system has it: exactly the window's own, with
# nothing appended.
caption_on_screen() {
  xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
    QT_QPA_PLATFORM=xcb "$1" >/dev/null 2>&1 &
    pid=$!
    for i in $(seq 1 100); do
      id=$(xwininfo -root -tree 2>/dev/null | grep -F "$2" | awk "{print \$1}" | head -n 1)
      if [ -n "$id" ]; then
        xprop -id "$id" _NET_WM_NAME WM_NAME
        kill $pid; exit 0
      fi
      sleep 0.1
    done
    kill $pid 2>/dev/null; exit 1' sh "$prefix/bin/glyph-perceptron-launch" "$title"
}
names=$(caption_on_screen || true)
check "the window system shows the caption exactly" \
  '[ "$(printf "%s\n" "$names" | grep -c -F " = \"$title\"")" = 2 ]'
check "the per-user folder holds the templates" \
  '[ "$(ls "$work" | wc -l)" = 10 ] && cmp -s "$work/O.bmp" "$prefix/share/glyph-perceptron/templates/O.bmp"'

cp "$work/Q.bmp" "$work/O.bmp"
rm "$work/S.bmp"
check "the window comes up again" start_and_look
check "a changed template survives a second start" 'cmp -s "$work/O.bmp" "$work/Q.bmp"'
check "a deleted template comes back" 'cmp -s "$work/S.bmp" "$prefix/share/glyph-perceptron/templates/S.bmp"'

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
