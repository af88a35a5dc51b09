#!/usr/bin/env bash
# A change's speed against another commit, on the same machine at the same
# time: builds engine_bench of both commits in release (each in a worktree
# of its own under build/side-by-side/), then runs the two in turns, round
# after round, so that the machine's moods fall on both alike, and prints
# each benchmark's median time on both sides and their ratio.
#   bench/side_by_side.sh BASE [CHANGE] [ROUNDS] [FILTER]
# CHANGE defaults to the work tree as it is (uncommitted changes included),
# ROUNDS to 6 and FILTER (a --benchmark_filter) to every benchmark but the
# long memory one.
set -euo pipefail
cd "$(dirname "$0")/.."
base=${1:?"usage: bench/side_by_side.sh BASE [CHANGE] [ROUNDS] [FILTER]"}
change=${2:-}
rounds=${3:-6}
filter=${4:--BM_PlayedRunMemory}
root="$PWD/build/side-by-side"
mkdir -p "$root"

# Builds engine_bench of a tree; prints its path.
build() {
  local source=$1 tree=$2
  cmake -S "$source" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGLYPH_BUILD_UI=OFF \
    -DBUILD_TESTING=OFF -DGLYPH_BUILD_BENCH=ON >/dev/null
  cmake --build "$tree" --target engine_bench >/dev/null
  echo "$tree/bench/engine_bench"
}

# A commit's own tree, checked out once.
checkout() {
  local commit
  commit=$(git rev-parse --verify "$1^{commit}")
  local tree="$root/$commit"
  if [[ ! -d $tree/src ]]; then
    git worktree add --detach "$tree/src" "$commit" >/dev/null 2>&1
  fi
  echo "$tree"
}

base_tree=$(checkout "$base")
echo "side by side: building $(git rev-parse --short "$base") ..." >&2
base_bench=$(build "$base_tree/src" "$base_tree/build")
if [[ -n $change ]]; then
  change_tree=$(checkout "$change")
  change_name=$(git rev-parse --short "$change")
  echo "side by side: building $change_name ..." >&2
  change_bench=$(build "$change_tree/src" "$change_tree/build")
else
  change_name="work tree"
  echo "side by side: building the work tree ..." >&2
  change_bench=$(build "$PWD" "$root/work-tree")
fi

results="$root/results-$$"
mkdir -p "$results"
trap 'rm -rf "$results"' EXIT
for round in $(seq "$rounds"); do
  echo "side by side: round $round of $rounds" >&2
  # Each round swaps who goes first.
  if ((round % 2)); then order=(base change); else order=(change base); fi
  for side in "${order[@]}"; do
    bench=$base_bench
    [[ $side == change ]] && bench=$change_bench
    "$bench" --benchmark_filter="$filter" --benchmark_format=json \
      --benchmark_out="$results/$side-$round.json" --benchmark_out_format=json >/dev/null
  done
done

/usr/bin/python3 - "$results" "$(git rev-parse --short "$base")" "$change_name" <<'EOF'
import glob, json, os, statistics, sys

folder, base_name, change_name = sys.argv[1:4]
times = {"base": {}, "change": {}}
units = {}
for path in glob.glob(os.path.join(folder, "*.json")):
    side = os.path.basename(path).split("-")[0]
    with open(path) as f:
        for b in json.load(f)["benchmarks"]:
            if b.get("run_type", "iteration") != "iteration":
                continue
            times[side].setdefault(b["name"], []).append(b["real_time"])
            units[b["name"]] = b.get("time_unit", "ns")
names = [n for n in times["base"] if n in times["change"]]
width = max(len(n) for n in names) if names else 10
print(f"{'benchmark':<{width}}  {base_name:>14}  {change_name:>14}  ratio")
for name in names:
    a = statistics.median(times["base"][name])
    b = statistics.median(times["change"][name])
    unit = units[name]
    print(f"{name:<{width}}  {a:>11.3f} {unit:<2}  {b:>11.3f} {unit:<2}  {b / a:.3f}")
only = sorted(set(times["base"]) ^ set(times["change"]))
if only:
    print("on one side only: " + ", ".join(only))
EOF
