#!/usr/bin/env bash
# The companion's JSON against its published schemas, for a run that grades,
# one whose drawing cannot be read, one that cannot train and a loaded state:
#   companion_schema_test.sh <glyph-perceptron-cli> <bitmaps directory> <docs directory>
set -euo pipefail
cli=$1
bitmaps=$2
docs=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
validate() {  # name, schema, json file
  if /usr/bin/python3 - "$2" "$3" <<'PY'; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $1"; fi
import json, sys
import jsonschema
schema = json.load(open(sys.argv[1], encoding="utf-8"))
jsonschema.Draft202012Validator.check_schema(schema)
jsonschema.validate(json.load(open(sys.argv[2], encoding="utf-8")), schema,
                    cls=jsonschema.Draft202012Validator)
PY
}

"$cli" --seed 3 --json --dir "$bitmaps" --dump-state "$work/state.json" \
  "$bitmaps/O.bmp" "$bitmaps/Empty.bmp" >"$work/graded.json"
validate "a graded run" "$docs/companion-output.schema.json" "$work/graded.json"
validate "the dumped state" "$docs/companion-state.schema.json" "$work/state.json"

cp "$bitmaps"/*.bmp "$work/"
cp "$work/Q.bmp" "$work/Мой.bmp"
"$cli" --rate 0.7 --json --dir "$work" --user-template "Мой" "$work/missing.bmp" \
  "$work/Мой.bmp" >"$work/ten.json" || [ $? -eq 1 ]
validate "ten outputs and an unreadable drawing" "$docs/companion-output.schema.json" "$work/ten.json"

rm "$work/Plus.bmp"
"$cli" --json --dir "$work" "$work/O.bmp" >"$work/untrained.json" 2>/dev/null || [ $? -eq 3 ]
validate "a run that could not train" "$docs/companion-output.schema.json" "$work/untrained.json"

"$cli" --json --load-state "$work/state.json" "$bitmaps/O.bmp" >"$work/loaded.json"
validate "a loaded state" "$docs/companion-output.schema.json" "$work/loaded.json"

mkdir -p "$work/drawings/L" "$work/drawings/Plus"
cp "$bitmaps/L.bmp" "$bitmaps/O.bmp" "$work/drawings/L/"
cp "$bitmaps/Plus.bmp" "$work/drawings/Plus/"
"$cli" --json --load-state "$work/state.json" "$work/drawings/L/L.bmp" "$work/drawings/L/O.bmp" \
  "$work/drawings/Plus/Plus.bmp" "$bitmaps/Q.bmp" "$work/drawings/L/missing.bmp" \
  >"$work/graded-meant.json" || [ $? -eq 1 ]
validate "drawings graded against what was meant" "$docs/companion-output.schema.json" \
  "$work/graded-meant.json"

"$cli" --json --noise --seed 3 --dir "$bitmaps" --load-state "$work/state.json" >"$work/noise.json"
validate "the noise test" "$docs/companion-output.schema.json" "$work/noise.json"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
