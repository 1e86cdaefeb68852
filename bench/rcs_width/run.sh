#!/usr/bin/env bash
# Resource-constrained width benchmark: for each size, generates a narrow network (layers of 50
# activities) and a wide one (100 layers) with rcs_network_gen and runs `qor` on both, the two
# shapes alternating, RUNS times each. Reports the median wall time of each shape and the ratio
# wide / narrow: a loop near-linear in the network's width keeps the ratio near 1.
# With OPTIONS, the same two networks also run with those RESOURCE options (the word "tree"
# adds a project tree of summary tasks instead, see rcs_network_gen.cpp), all four runs
# alternating, and three more ratios follow: wide / narrow with the options, and each shape with
# the options / without them.
#
# Usage: bench/rcs_width/run.sh [BUILD_DIR] [SIZE...]
#   BUILD_DIR  a configured build without sanitizers (default build/release, as `make build`)
#   SIZE       activity counts (default 10000 100000)
# Environment: RUNS (default 3); OPTIONS (for example "updtsched" or "reorder", default none);
# BASE, words of rcs_network_gen given to every run, those without OPTIONS too (for example
# "weekdays", so that a calendar with days off is not counted as the options' cost).
# The networks are made in a temporary folder, removed at the end.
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

options="${OPTIONS:-}"
base="${BASE:-}"
shapes=(narrow wide)
[ -n "$options" ] && shapes+=(narrow_opt wide_opt)
if [ -n "$options" ]; then
  printf '%-10s | %8s %8s | %6s | %8s %8s | %6s | %8s %8s\n' activities "narrow s" "wide s" "w/n" \
    "narrow+o" "wide+o" "w/n+o" "n o/p" "w o/p"
else
  printf '%-10s | %10s %10s | %10s\n' activities "narrow s" "wide s" "wide/narrow"
fi
for n in "${sizes[@]}"; do
  for shape in "${shapes[@]}"; do
    "$bin/rcs_network_gen" "$n" "${shape%_opt}" "$scratch/$shape" 1 "$base $([ "$shape" = "${shape%_opt}" ] || echo "$options")"
    : >"$scratch/$shape.times"
  done
  for ((r = 0; r < runs; r++)); do
    for shape in "${shapes[@]}"; do run_once "$scratch/$shape" >>"$scratch/$shape.times"; done
  done
  declare -A t=()
  for shape in "${shapes[@]}"; do t[$shape]=$(median <"$scratch/$shape.times"); done
  if [ -n "$options" ]; then
    awk -v n="$n" -v a="${t[narrow]}" -v b="${t[wide]}" -v c="${t[narrow_opt]}" -v d="${t[wide_opt]}" \
      'BEGIN { printf "%-10s | %8.3f %8.3f | %6.2f | %8.3f %8.3f | %6.2f | %8.2f %8.2f\n", n, a, b, b / a, c, d, d / c, c / a, d / b }'
  else
    awk -v n="$n" -v a="${t[narrow]}" -v b="${t[wide]}" 'BEGIN { printf "%-10s | %10.3f %10.3f | %10.2f\n", n, a, b, b / a }'
  fi
  for shape in "${shapes[@]}"; do rm -rf "${scratch:?}/$shape"; done
done
