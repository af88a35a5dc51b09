#!/usr/bin/env bash
# Each command's manual page names every option its --help names, and its
# version:   manual_pages_test.sh <glyph-perceptron> <glyph-perceptron-cli> <man directory>
set -euo pipefail
man_dir=$3
passed=0
failed=0
for program in "$1" "$2"; do
  name=$(basename "$program")
  page=$(sed 's/\\-/-/g' "$man_dir/$name.1")
  for option in $("$program" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    if grep -qF -- "$option" <<<"$page"; then
      passed=$((passed + 1))
    else
      failed=$((failed + 1))
      echo "FAILED: $name.1 does not name $option"
    fi
  done
  version=$("$program" --version | awk '{print $2}')
  if grep -qF "glyph-perceptron $version" <<<"$page"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $name.1 is not of version $version"
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
