#!/usr/bin/env bash
# The manual pages: each command's English page (man1) and Russian page
# (ru/man1) names every option its --help names, and its version; each reads
# right under the C, C.UTF-8 and ru_RU.UTF-8 locales (English under the
# first two, Russian under the third and with -L ru), also when man-db shows
# it again from the pages it formatted before, and groff has nothing to warn
# about.
#   manual_pages_test.sh <glyph-perceptron> <glyph-perceptron-cli> <man directory>
set -euo pipefail
man_dir=$3
passed=0
failed=0
pass() { passed=$((passed + 1)); }
fail() {
  failed=$((failed + 1))
  echo "FAILED: $*"
}

for program in "$1" "$2"; do
  name=$(basename "$program")
  for page_file in "$man_dir/$name.1" "$man_dir/ru/$name.1"; do
    page=$(sed 's/\\-/-/g' "$page_file")
    for option in $("$program" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
      if grep -qF -- "$option" <<<"$page"; then pass; else fail "$page_file does not name $option"; fi
    done
    version=$("$program" --version | awk '{print $2}')
    if grep -qF "glyph-perceptron $version" <<<"$page"; then pass; else fail "$page_file is not of version $version"; fi
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page_file" 2>&1 >/dev/null || true)
    if [[ -z $warnings ]]; then pass; else fail "$page_file: $warnings"; fi
  done
done

# A manual tree as the package installs it, with room for man-db's
# formatted pages, and the Russian locale made here (no root needed).
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/man/man1" "$work/man/cat1" "$work/man/ru/man1" "$work/man/ru/cat1" "$work/locale"
for page_file in "$man_dir"/*.1; do gzip -9nc "$page_file" >"$work/man/man1/$(basename "$page_file").gz"; done
for page_file in "$man_dir"/ru/*.1; do gzip -9nc "$page_file" >"$work/man/ru/man1/$(basename "$page_file").gz"; done
localedef -i ru_RU -f UTF-8 "$work/locale/ru_RU.UTF-8"

shown() {  # shown <locale> <page> [man options]: the page as man shows it
  local locale=$1 page=$2
  shift 2
  env -u LANG -u LANGUAGE -u MANOPT LOCPATH="$work/locale" LC_ALL="$locale" MANPATH="$work/man" \
    MANWIDTH=80 man "$@" -P cat "$page" 2>"$work/stderr"
}

check_english() {  # check_english <what> <text>
  if LC_ALL=C grep -q '[^[:print:][:space:]]' <<<"$2"; then fail "$1: not plain ASCII"; else pass; fi
  if grep -q '^NAME' <<<"$2" && grep -q '^SYNOPSIS' <<<"$2"; then pass; else fail "$1: not the English page"; fi
}

check_russian() {  # check_russian <what> <text>
  if grep -q '^ИМЯ' <<<"$2" && grep -q '^ОПИСАНИЕ' <<<"$2" && grep -q 'персептрон' <<<"$2"; then
    pass
  else
    fail "$1: not the Russian page whole"
  fi
}

# Twice: the second time man-db shows what it formatted the first time. C
# comes first, as when root reads a page before anyone else.
for round in formatted cached; do
  for page in glyph-perceptron glyph-perceptron-cli; do
    for locale in C C.UTF-8; do
      text=$(shown "$locale" "$page")
      check_english "$page under $locale ($round)" "$text"
      if [[ -s $work/stderr ]]; then fail "$page under $locale: $(cat "$work/stderr")"; else pass; fi
    done
    text=$(shown ru_RU.UTF-8 "$page")
    check_russian "$page under ru_RU.UTF-8 ($round)" "$text"
    if [[ -s $work/stderr ]]; then fail "$page under ru_RU.UTF-8: $(cat "$work/stderr")"; else pass; fi
    text=$(shown C.UTF-8 "$page" -L ru)
    check_russian "$page with -L ru under C.UTF-8 ($round)" "$text"
  done
  if [[ $round == formatted ]]; then
    # Something for the second round to read.
    if [[ -n $(ls "$work/man/cat1") && -n $(ls "$work/man/ru/cat1") ]]; then
      pass
    else
      fail "man-db kept no formatted page"
    fi
  fi
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
