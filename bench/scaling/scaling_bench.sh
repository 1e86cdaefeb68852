#!/usr/bin/env bash
# Benchmarks how three inputs scale that once took time growing with the square of their size:
#   successors  one activity on N observations, one successor per row (the free float of OUT=)
#   columns     a CSV of N columns read without a sidecar (the check for repeated names)
#   tokens      a step whose statement is a line of N bad tokens (the diagnostics)
# Each case runs at size N and 2N, alternating, five times each; the median processor times
# (user and system, so that a busy machine does not count) and their ratio are printed. A ratio
# near 2 is linear; near 4 is quadratic.
#
#   bench/scaling/scaling_bench.sh [QOR] [N]     (defaults: build/release/bin/qor, 20000)
#
# Build without sanitizers for meaningful numbers (`make build`).
set -euo pipefail

qor="$(realpath "${1:-build/release/bin/qor}")"
n="${2:-20000}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

make_successors() {  # $1 size, $2 folder
  mkdir -p "$2"
  { echo "act,succ,dur"; for ((i = 1; i <= $1; i++)); do echo "A,S$i,1"; done; } > "$2/acts.csv"
  printf 'proc zep data=acts out=sched;\n activity act; successor succ; duration dur;\nrun;\n' > "$2/program.qor"
}

make_columns() {
  mkdir -p "$2"
  { for ((i = 1; i <= $1; i++)); do printf 'c%d,' "$i"; done; echo "last";
    for ((i = 1; i <= $1; i++)); do printf '1,'; done; echo "1"; } > "$2/wide.csv"
  printf 'proc zep data=wide; activity c1; duration last;\nrun;\n' > "$2/program.qor"
}

make_tokens() {
  mkdir -p "$2"
  { printf 'proc zep data=acts;\n id '; for ((i = 1; i <= $1; i++)); do printf '@ '; done; printf ';\nrun;\n'; } \
    > "$2/program.qor"
}

seconds() {  # runs qor in folder $1 and prints its processor seconds
  local TIMEFORMAT='%3U + %3S' spent
  spent=$( { time (cd "$1" && "$qor" --work . program.qor > /dev/null 2>&1 || true); } 2>&1 )
  echo "$spent" | bc
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for case in successors columns tokens; do
  "make_$case" "$n" "$work/$case-1"
  "make_$case" "$((2 * n))" "$work/$case-2"
  small=(); large=()
  for _ in 1 2 3 4 5; do
    small+=("$(seconds "$work/$case-1")")
    large+=("$(seconds "$work/$case-2")")
  done
  a=$(printf '%s\n' "${small[@]}" | median)
  b=$(printf '%s\n' "${large[@]}" | median)
  printf '%-10s N=%-7s %8.3f s   2N %8.3f s   ratio %.2f\n' "$case" "$n" "$a" "$b" "$(echo "$b / $a" | bc -l)"
done
