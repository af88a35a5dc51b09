#!/usr/bin/env bash
# Installs the build into a scratch prefix and starts the installed program
# as a user would, from a folder without templates, with a scratch HOME, in a
# real X server:
#   install_test.sh <build directory>
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix="$root/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

export HOME="$root/home"
mkdir -p "$HOME" "$root/elsewhere"
cd "$root/elsewhere"
unset XDG_DATA_HOME
work="$HOME/.local/share/glyph-perceptron/templates"
title="Распознавание оптических образов (символов) с помощью однослойного персептрона"
passed=0
failed=0
check() {
  if eval "$2"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $1"; fi
}

check "the program, the companion and the templates are installed" \
  '[ -x "$prefix/bin/glyph-perceptron" ] && [ -x "$prefix/bin/glyph-perceptron-cli" ] &&
   [ "$(ls "$prefix/share/glyph-perceptron/templates" | wc -l)" = 10 ]'
check "nothing else on PATH" '[ "$(ls "$prefix/bin")" = "$(printf "glyph-perceptron\nglyph-perceptron-cli")" ]'
check "the command-line companion is installed and grades a drawing" \
  '"$prefix/bin/glyph-perceptron-cli" --seed 1 --dir "$prefix/share/glyph-perceptron/templates" \
     "$prefix/share/glyph-perceptron/templates/Q.bmp" | grep -q "^Нарисованный символ: Q$"'
check "without --dir the companion takes the installed templates before the program ran, and says so" \
  'empty=$(mktemp -d) &&
   HOME=$empty XDG_DATA_HOME= "$prefix/bin/glyph-perceptron-cli" --seed 1 \
     "$prefix/share/glyph-perceptron/templates/Q.bmp" 2>"$empty/err" | grep -q "^Нарисованный символ: Q$" &&
   grep -qx "glyph-perceptron-cli: эталоны из папки $prefix/share/glyph-perceptron/templates" "$empty/err"; ok=$?; rm -rf "$empty"; [ $ok = 0 ]'
check "the menu entry, the metainfo and the icons are installed" \
  '[ -f "$prefix/share/applications/net.glyphperceptron.GlyphPerceptron.desktop" ] &&
   [ -f "$prefix/share/metainfo/net.glyphperceptron.GlyphPerceptron.metainfo.xml" ] &&
   [ -f "$prefix/share/icons/hicolor/scalable/apps/net.glyphperceptron.GlyphPerceptron.svg" ] &&
   [ -f "$prefix/share/icons/hicolor/48x48/apps/net.glyphperceptron.GlyphPerceptron.png" ]'
check "the program answers --version" \
  '[ "$(QT_QPA_PLATFORM=offscreen "$prefix/bin/glyph-perceptron" --version)" = "glyph-perceptron 0.1.1" ]'
check "the program answers --help in Russian" \
  'QT_QPA_PLATFORM=offscreen "$prefix/bin/glyph-perceptron" --help | grep -q "Показать"'
# Where no display can be opened, the command line still answers.
check "--help and --version work without a display" \
  'env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$prefix/bin/glyph-perceptron" --help | grep -q "Показать" &&
   [ "$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$prefix/bin/glyph-perceptron" --version)" = "glyph-perceptron 0.1.1" ]'

# Starts the installed program from the current folder in an X server of
# its own (Xvfb picks a free display itself, so tests run side by side never
# share or race for one); waits for a window whose name contains $1, up to a
# minute on a loaded machine, and prints the window's properties named in the
# rest; fails when no such window comes up.
start_and_look() {
  local name=$1
  shift
  local displayfile
  displayfile=$(mktemp "$root/display.XXXXXX")
  # -noreset: an X server resets when its last client leaves, and refuses
  # connections while it does; the probe below is such a client, and the
  # program would come in the middle of that reset.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$displayfile" 2>/dev/null &
  local server=$! status=1 id="" display="" i
  # The server has picked its display, and answers, before the program is
  # started on it.
  for ((i = 0; i < 600; i++)); do
    if [ -s "$displayfile" ]; then
      display=":$(head -n 1 "$displayfile")"
      DISPLAY=$display xwininfo -root >/dev/null 2>&1 && break
    fi
    display=""
    sleep 0.1
  done
  if [ -n "$display" ]; then
    DISPLAY=$display QT_QPA_PLATFORM=xcb "$prefix/bin/glyph-perceptron" >/dev/null 2>"$HOME/stderr" &
    local program=$!
    for ((i = 0; i < 600; i++)); do
      id=$(DISPLAY=$display xwininfo -root -tree 2>/dev/null | grep -F "$name" | awk '{print $1}' | head -n 1)
      [ -n "$id" ] && break
      kill -0 "$program" 2>/dev/null || break
      sleep 0.1
    done
    if [ -n "$id" ]; then
      if [ $# -gt 0 ]; then DISPLAY=$display xprop -id "$id" "$@"; fi
      status=0
    else
      # Why not, for whoever reads the test's log.
      {
        echo "no window named $name on $display after $i tries"
        kill -0 "$program" 2>/dev/null && echo "the program still runs" || echo "the program ended"
        kill -0 "$server" 2>/dev/null && echo "the X server still runs" || echo "the X server ended"
        sed 's/^/  stderr: /' "$HOME/stderr"
      } >&2
    fi
    kill "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
  fi
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  return $status
}

props=$(start_and_look "$title" _NET_WM_NAME WM_NAME WM_CLASS || echo "no window")
check "the main window comes up from a folder without templates" '! grep -q "no window" <<<"$props"'
# The caption as the window system has it: exactly the window's own.
check "the window system shows the caption exactly" \
  '[ "$(grep -c -F " = \"$title\"" <<<"$props")" = 2 ]'
wmclass=$(grep -F "WM_CLASS" <<<"$props" | sed 's/.*= //')
check "the window's class is the menu entry's StartupWMClass" \
  'grep -qxF "StartupWMClass=$(sed "s/.*, \"\(.*\)\"/\1/" <<<"$wmclass")" \
     "$prefix/share/applications/net.glyphperceptron.GlyphPerceptron.desktop"'
check "the per-user folder holds the templates" \
  '[ "$(ls "$work" | wc -l)" = 10 ] && cmp -s "$work/O.bmp" "$prefix/share/glyph-perceptron/templates/O.bmp"'
check "nothing was written where it was started" '[ -z "$(ls -A "$root/elsewhere")" ]'

cp "$work/Q.bmp" "$work/O.bmp"
rm "$work/S.bmp"
check "the window comes up again" 'start_and_look "$title" >/dev/null'
check "a changed template survives a second start" 'cmp -s "$work/O.bmp" "$work/Q.bmp"'
check "a deleted template comes back" 'cmp -s "$work/S.bmp" "$prefix/share/glyph-perceptron/templates/S.bmp"'

export XDG_DATA_HOME="$root/data"
check "XDG_DATA_HOME is followed" \
  'start_and_look "$title" >/dev/null && [ -f "$XDG_DATA_HOME/glyph-perceptron/templates/Empty.bmp" ]'

# A folder that cannot be made: the user sees why, in a box and on stderr.
printf 'a file, not a folder' > "$root/blocked"
export XDG_DATA_HOME="$root/blocked"
check "a folder that cannot be made is shown in an error box" 'start_and_look "Ошибка" >/dev/null'
check "and named on standard error with the reason" \
  'grep -qF "glyph-perceptron: $root/blocked: " "$HOME/stderr"'

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
