#!/usr/bin/env bash
# Takes docs/main-window.png, the main window in a real X server (Xvfb) after a
# training run and the recognition of a character drawn with the mouse, and
# docs/context-menu.png, the same window with a Russian context menu open, and
# docs/weights-window.png, the weights window after the run and recognition,
# and docs/noise-window.png, the noise test of that network; then the learning
# window: docs/learning-curve.png (runs at 0.2 and 0.7), docs/learning-step.png
# (a correction step) and docs/learning-why.png (why the L was recognised);
# then docs/file-menu.png, the «Файл» menu with «Экспорт» open, and
# docs/manual-window.png, the manual opened with F1; then
# docs/examples-window.png, learning from examples, and docs/examples-curve.png,
# its learning curve with the training and the test examples; then
# docs/comparison.png, the same examples compared under every preparation,
# and docs/preparations.png, an L with a stray dot as the rule sees it
# under each preparation; then docs/played-run.png, the step tab of a
# training run played at five corrections a second, paused; then
# docs/zoomed-window.png, the main window zoomed to 150 % by Ctrl++.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup-debian.sh
cmake --preset release >/dev/null
cmake --build --preset release --target window_screenshot
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp templates/bitmaps/*.bmp "$work"/
mkdir -p docs
out="$PWD/docs/main-window.png"
menu="$PWD/docs/context-menu.png"
weights="$PWD/docs/weights-window.png"
noise="$PWD/docs/noise-window.png"
curve="$PWD/docs/learning-curve.png"
step="$PWD/docs/learning-step.png"
why="$PWD/docs/learning-why.png"
file_menu="$PWD/docs/file-menu.png"
manual="$PWD/docs/manual-window.png"
examples="$PWD/docs/examples-window.png"
examples_curve="$PWD/docs/examples-curve.png"
comparison="$PWD/docs/comparison.png"
preparations="$PWD/docs/preparations.png"
played="$PWD/docs/played-run.png"
zoomed="$PWD/docs/zoomed-window.png"
program="$PWD/build/release/tools/window_screenshot"
# A user data folder of its own: no examples kept by whoever takes them.
mkdir -p "$work/data"
(cd "$work" && XDG_DATA_HOME="$work/data" xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb "$program" "$out" "$menu" "$weights" "$noise" "$curve" "$step" "$why" "$file_menu" "$manual" "$examples" "$examples_curve" "$comparison" "$preparations" "$played" "$zoomed")
echo "screenshots: $out $menu $weights $noise $curve $step $why $file_menu $manual $examples $examples_curve $comparison $preparations $played $zoomed"
