#!/usr/bin/env bash
# Resource-constrained width benchmark: for each size, generates a narrow network (layers of 50
# activities) and a wide one (100 layers) with rcs_network_gen and runs `qor` on both, the two
# shapes alternating, RUNS times each. Reports the median wall time of each shape and the ratio
# wide / narrow: a loop near-linear in the network's width keeps the ratio near 1.
#
# Usage: bench/rcs_width/run.sh [BUILD_DIR] [SIZE...]
#   BUILD_DIR  a configured build without sanitizers (default build/release, as `make build`)
#   SIZE       activity counts (default 10000 100000)
# Environment: RUNS (default 3). The networks are made in a temporary folder, removed at the end.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build/release}" && pwd)"  # absolute: the runs happen in other folders
shift || true
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(10000 100000)
runs="${RUNS:-3}"

bin="$build/bin"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
if ! cmake --build "$build" --target qor qorzep rcs_network_gen >"$scratch/build.txt" 2>&1; then
  tail -20 "$scratch/build.txt" >&2
  echo "run.sh: the build failed" >&2
  exit 1
fi

# Runs `qor` once in folder $1; prints the wall seconds.
run_once() {
  local dir="$1" start end
  start=$(date +%s.%N)
  (cd "$dir" && "$bin/qor" --work . schedule.qor >out.txt 2>log.txt) || {
    echo "run.sh: qor failed in $dir" >&2; tail -5 "$dir/log.txt" >&2; exit 1; }
  end=$(date +%s.%N)
  grep -q "STATUS=SUCCESSFUL" "$dir/log.txt" || { echo "run.sh: qor did not succeed in $dir" >&2; exit 1; }
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-10s | %10s %10s | %10s\n' activities "narrow s" "wide s" "wide/narrow"
for n in "${sizes[@]}"; do
  "$bin/rcs_network_gen" "$n" narrow "$scratch/narrow"
  "$bin/rcs_network_gen" "$n" wide "$scratch/wide"
  : >"$scratch/narrow.times"
  : >"$scratch/wide.times"
  for ((r = 0; r < runs; r++)); do
    run_once "$scratch/narrow" >>"$scratch/narrow.times"
    run_once "$scratch/wide" >>"$scratch/wide.times"
  done
  narrow=$(median <"$scratch/narrow.times")
  wide=$(median <"$scratch/wide.times")
  awk -v n="$n" -v a="$narrow" -v b="$wide" 'BEGIN { printf "%-10s | %10.3f %10.3f | %10.2f\n", n, a, b, b / a }'
  rm -rf "$scratch/narrow" "$scratch/wide"
done
