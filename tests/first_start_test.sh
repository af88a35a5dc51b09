#!/usr/bin/env bash
# The README's first command as a user meets it: tools/run.sh on a display
# of its own (Xvfb), with a home of its own. The main window must appear;
# it is then closed as a user closes it (the window manager's close
# message, a close event to the program, not a kill), and the program must
# exit cleanly, having kept nothing it was not asked to.
#   first_start_test.sh [SECONDS]   how long the build and start may take
set -euo pipefail
cd "$(dirname "$0")/.."
limit=${1:-1800}
title="Распознавание оптических образов (символов) с помощью однослойного персептрона"
work=$(mktemp -d)
xvfb=
program=
cleanup() {
  [[ -n $program ]] && kill "$program" 2>/dev/null || true
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display number no other server holds.
number=90
while [[ -e /tmp/.X11-unix/X$number || -e /tmp/.X$number-lock ]]; do number=$((number + 1)); done
Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do [[ -e /tmp/.X11-unix/X$number ]] && break; sleep 0.1; done
export DISPLAY=":$number"
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME"
unset QT_QPA_PLATFORM QT_SCALE_FACTOR

started=$(date +%s)
tools/run.sh >"$work/run.log" 2>&1 &
program=$!
if ! window=$(/usr/bin/python3 tools/x11_window.py wait "$title" "$limit"); then
  echo "FAILED: the main window did not appear; tools/run.sh said:" >&2
  tail -n 40 "$work/run.log" >&2
  exit 1
fi
echo "first start: the main window appeared $(($(date +%s) - started)) s after tools/run.sh"
/usr/bin/python3 tools/x11_window.py close "$window"
status=
for _ in $(seq 300); do
  if ! kill -0 "$program" 2>/dev/null; then
    wait "$program" && status=0 || status=$?
    break
  fi
  sleep 0.1
done
program_pid=$program
program=
if [[ -z $status ]]; then
  kill "$program_pid" 2>/dev/null || true
  echo "FAILED: the program did not end within 30 s of its window's close" >&2
  exit 1
fi
if [[ $status != 0 ]]; then
  echo "FAILED: the program exited with $status; tools/run.sh said:" >&2
  tail -n 40 "$work/run.log" >&2
  exit 1
fi
grep -q '^run.sh: starting' "$work/run.log" || {
  echo "FAILED: tools/run.sh did not say it was starting the program" >&2
  exit 1
}
if grep -qiE 'warning|error' "$work/run.log"; then
  echo "FAILED: tools/run.sh warned on the way:" >&2
  grep -iE 'warning|error' "$work/run.log" >&2
  exit 1
fi
[[ -d $XDG_DATA_HOME/glyph-perceptron/templates ]] || {
  echo "FAILED: the program made no template folder for its user" >&2
  exit 1
}
echo "first start: closed by its close button, exited cleanly"
echo "1 passed, 0 failed"
