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

"$cli" --seed 4 --json --dir "$bitmaps" --noisy-copies 3 --test-share 0.34 --passes 3 \
  >"$work/examples.json"
validate "learning from examples" "$docs/companion-examples.schema.json" "$work/examples.json"
"$cli" --seed 4 --json --dir "$bitmaps" --noisy-copies 3 --test-share 0.34 --passes 3 \
  --input mass --averaged >"$work/averaged.json"
validate "averaged under a preparation" "$docs/companion-examples.schema.json" "$work/averaged.json"
"$cli" --seed 4 --json --dir "$bitmaps" --noisy-copies 3 --test-share 0.34 --passes 3 \
  --compare >"$work/compared.json"
validate "a comparison" "$docs/companion-examples.schema.json" "$work/compared.json"
mkdir -p "$work/drawings/X"
cp "$bitmaps/O.bmp" "$work/drawings/X/"
"$cli" --seed 4 --json --dir "$bitmaps" --train-on "$work/drawings" --noisy-copies 0 \
  >"$work/no-examples.json" 2>/dev/null || [ $? -eq 3 ]
validate "no example to learn from" "$docs/companion-examples.schema.json" "$work/no-examples.json"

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

# The schema says exactly what the reader takes: each variant of a kept
# lesson is valid by the schema exactly when the companion loads it.
mkdir "$work/variants"
/usr/bin/python3 - "$work/state.json" "$work/variants" <<'PY'
import copy, json, os, sys
state = json.load(open(sys.argv[1], encoding="utf-8"))
def variant(name, edit, escaped=False):
    s = copy.deepcopy(state)
    edit(s)
    with open(os.path.join(sys.argv[2], name + ".json"), "w", encoding="utf-8") as out:
        json.dump(s, out, ensure_ascii=escaped)
def setter(*path_and_value):
    *path, key, value = path_and_value
    def edit(s):
        for part in path:
            s = s[part]
        s[key] = value
    return edit
def ten(name):
    def edit(s):
        s["afterTraining"]["outputCount"] = 10
        s["names"].append(name)
    return edit
variant("as-dumped", lambda s: None)
variant("format-1.0", setter("format", 1.0))
variant("format-2", setter("format", 2))
variant("output-count-9.0", setter("afterTraining", "outputCount", 9.0))
variant("pass-count-3.0", setter("afterTraining", "passCount", 3.0))
variant("iteration-count-5.0", setter("afterTraining", "iterationCount", 5.0))
variant("iteration-count-2.5", setter("afterTraining", "iterationCount", 2.5))
variant("iteration-count-at-bound", setter("afterTraining", "iterationCount", 2147483647))
variant("iteration-count-above", setter("afterTraining", "iterationCount", 2147483648))
variant("seed-3.0", setter("seed", 3.0))
variant("seed-negative", setter("seed", -1))
variant("rate-0.7-passes-3", setter("afterTraining", "learningRate", 0.7))
variant("rate-0.2-passes-6", setter("afterStartUp", "passCount", 6))
def both(rate, passes):
    def edit(s):
        for n in ("afterStartUp", "afterTraining"):
            s[n]["learningRate"] = rate
            s[n]["passCount"] = passes
    return edit
variant("rate-0.7-passes-6", both(0.7, 6))
variant("bias-at-bound", lambda s: s["afterTraining"]["biases"].__setitem__(0, -1000))
variant("bias-above", lambda s: s["afterTraining"]["biases"].__setitem__(0, -1e17))
variant("weight-above", lambda s: s["afterStartUp"]["weights"][3].__setitem__(5, 1000.0000000000002))
variant("name-empty", lambda s: s["names"].__setitem__(0, ""))
variant("name-ten", lambda s: s["names"].__setitem__(0, "Десятьбукв"))
variant("name-eleven", lambda s: s["names"].__setitem__(0, "Одиннадцать"))
variant("name-slash", lambda s: s["names"].__setitem__(0, "a/b"))
variant("names-duplicate", lambda s: s["names"].__setitem__(0, "Q"))
variant("tenth-name", ten("Мой"))
variant("tenth-slash", ten("../x"))
variant("tenth-dots", ten(".."))
variant("tenth-installed", ten("Plus"))
variant("tenth-tab", ten("a\tb"))
variant("tenth-c1", ten("a\u0085b"))
variant("tenth-too-long", ten("Одиннадцать"))
variant("tenth-six-emoji", ten("\U0001F600" * 6))
variant("name-ten-emoji", lambda s: s["names"].__setitem__(0, "\U0001F600" * 10))
variant("name-eleven-emoji", lambda s: s["names"].__setitem__(0, "\U0001F600" * 11))
variant("name-escaped-pair", lambda s: s["names"].__setitem__(0, "\U0001F600"), escaped=True)
variant("name-lone-surrogate", lambda s: s["names"].__setitem__(0, "\ud800"), escaped=True)
variant("tenth-lone-surrogate", ten("a\udc00"), escaped=True)
variant("ten-names-nine-outputs", lambda s: s["names"].append("Мой"))
variant("nine-names-ten-outputs", setter("afterTraining", "outputCount", 10))
PY
for variant in "$work"/variants/*.json; do
  name=$(basename "$variant" .json)
  if /usr/bin/python3 - "$docs/companion-state.schema.json" "$variant" <<'PY'; then schema=valid; else schema=invalid; fi
import json, sys
import jsonschema
schema = json.load(open(sys.argv[1], encoding="utf-8"))
try:
    jsonschema.validate(json.load(open(sys.argv[2], encoding="utf-8")), schema,
                        cls=jsonschema.Draft202012Validator)
except jsonschema.ValidationError:
    sys.exit(1)
PY
  if "$cli" --load-state "$variant" >/dev/null 2>&1; then reader=valid; else reader=invalid; fi
  if [ "$schema" = "$reader" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $name: the schema finds it $schema, the reader $reader"
  fi
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
