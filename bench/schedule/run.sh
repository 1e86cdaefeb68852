#!/usr/bin/env bash
# Schedule benchmark: generates activity-on-node networks (network_gen) of growing size, runs
# `qor` on each, and runs the I/O-only baseline (io_baseline: reading DATA= and writing a data
# set of the same rows) on the same files. Reports wall time (best of RUNS), time per activity
# and peak memory (/usr/bin/time -v) of both, and the ratio of the two wall times.
#
# Usage: bench/schedule/run.sh [BUILD_DIR] [SIZE...]
#   BUILD_DIR  a configured build without sanitizers (default build/release, as `make build`)
#   SIZE       activity counts (default 10000 100000 1000000)
# Environment: RUNS (default 3). The networks are made in a temporary folder, removed at the end.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build/release}" && pwd)"  # absolute: the runs happen in other folders
shift || true
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(10000 100000 1000000)
runs="${RUNS:-3}"
[ -x /usr/bin/time ] || { echo "run.sh: /usr/bin/time is needed (Debian package time)" >&2; exit 2; }

bin="$build/bin"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
if ! cmake --build "$build" --target qor qorzep network_gen io_baseline >"$scratch/build.txt" 2>&1; then
  tail -20 "$scratch/build.txt" >&2
  echo "run.sh: the build failed" >&2
  exit 1
fi

# Runs a command RUNS times in folder $1; prints "best-wall-seconds peak-kilobytes".
measure() {
  local dir="$1"; shift
  local best="" peak=0 start end wall kb
  for ((r = 0; r < runs; r++)); do
    start=$(date +%s.%N)
    (cd "$dir" && /usr/bin/time -v "$@" >"$dir/out.txt" 2>"$dir/time.txt") || {
      echo "run.sh: failed in $dir: $*" >&2; tail -5 "$dir/time.txt" >&2; exit 1; }
    end=$(date +%s.%N)
    wall=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
    kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$dir/time.txt")
    best=$(awk -v w="$wall" -v b="$best" 'BEGIN { print (b == "" || w < b) ? w : b }')
    if (( kb > peak )); then peak=$kb; fi
  done
  echo "$best $peak"
}

printf '%-10s | %9s %9s %9s | %9s %9s %9s | %7s\n' activities "qor s" "us/act" "peak MB" \
  "I/O s" "us/row" "peak MB" "qor/I/O"
for n in "${sizes[@]}"; do
  dir="$scratch/n$n"
  "$bin/network_gen" "$n" "$dir"
  read -r q_wall q_kb < <(measure "$dir" "$bin/qor" --work . schedule.qor)
  grep -q "STATUS=SUCCESSFUL" "$dir/time.txt" || { echo "run.sh: qor did not succeed" >&2; exit 1; }
  read -r b_wall b_kb < <(measure "$dir" "$bin/io_baseline" .)
  awk -v n="$n" -v qw="$q_wall" -v qk="$q_kb" -v bw="$b_wall" -v bk="$b_kb" 'BEGIN {
    printf "%-10s | %9.3f %9.2f %9.1f | %9.3f %9.2f %9.1f | %7.1f\n", n, qw, qw * 1e6 / n,
      qk / 1024, bw, bw * 1e6 / n, bk / 1024, qw / bw }'
  rm -rf "$dir"
done
