#!/usr/bin/env bash
# Side-by-side schedule benchmark: two builds of `qor` on the same generated network, run
# alternately (the order swapped every round), each followed by the I/O-only baseline of its own
# build, so that a load change on the shared machine reaches both alike. Prints per round the
# load average, the CPU seconds (user + system of /usr/bin/time) of each command and the ratios,
# then the medians; the peak resident set of each build is its largest over the rounds.
#
# Usage: bench/schedule/compare.sh BUILD_A BUILD_B SIZE [ROUNDS]
#   BUILD_A, BUILD_B  configured builds without sanitizers (BUILD_A the reference, e.g. main's)
#   SIZE              activity count of the network (network_gen of BUILD_B)
#   ROUNDS            rounds (default 11)
# Environment: QOR_ARGS, extra arguments given to both `qor` runs (e.g. "--memsize 16M").
# The network and the outputs live in a temporary folder, removed at the end; the two builds'
# OUT= data sets and logs are compared after the first round and a difference ends the run.
set -euo pipefail
[ $# -ge 3 ] || { echo "usage: compare.sh BUILD_A BUILD_B SIZE [ROUNDS]" >&2; exit 2; }
build_a="$(cd "$1" && pwd)"
build_b="$(cd "$2" && pwd)"
size="$3"
rounds="${4:-11}"
read -r -a qor_args <<<"${QOR_ARGS:-}"
[ -x /usr/bin/time ] || { echo "compare.sh: /usr/bin/time is needed (Debian package time)" >&2; exit 2; }

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
"$build_b/bin/network_gen" "$size" "$scratch/net"
for side in a b; do
  mkdir -p "$scratch/$side"
  cp "$scratch/net/"* "$scratch/$side/"
done
rm -rf "$scratch/net"

# Runs a command in folder $1; prints "cpu-seconds peak-kilobytes".
cpu_of() {
  local dir="$1"; shift
  (cd "$dir" && /usr/bin/time -f "%U %S %M" -o "$dir/time.txt" "$@" >"$dir/log.out" 2>"$dir/log.err") || {
    echo "compare.sh: failed in $dir: $*" >&2; tail -5 "$dir/log.err" >&2; exit 1; }
  awk '{ printf "%.2f %d\n", $1 + $2, $3 }' "$dir/time.txt"
}

same_outputs() {
  cmp -s "$scratch/a/schedule.csv" "$scratch/b/schedule.csv" && cmp -s "$scratch/a/log.out" "$scratch/b/log.out" &&
    cmp -s "$scratch/a/log.err" "$scratch/b/log.err"
}

printf '%5s %6s | %7s %7s | %7s %7s | %6s %6s %6s\n' round load "CPU A" "CPU B" "I/O A" "I/O B" "A/I/O" "B/I/O" "B/A"
results="$scratch/results.txt"
peak_a=0 peak_b=0
for ((r = 1; r <= rounds; r++)); do
  load=$(cut -d' ' -f1 /proc/loadavg)
  order=(a b)
  ((r % 2 == 0)) && order=(b a)
  for side in "${order[@]}"; do
    build="$build_a"
    [ "$side" = b ] && build="$build_b"
    read -r cpu kb < <(cpu_of "$scratch/$side" "$build/bin/qor" --work . "${qor_args[@]}" schedule.qor)
    read -r io _ < <(cpu_of "$scratch/$side" "$build/bin/io_baseline" .)
    declare "cpu_$side=$cpu" "io_$side=$io"
    if [ "$side" = a ] && ((kb > peak_a)); then peak_a=$kb; fi
    if [ "$side" = b ] && ((kb > peak_b)); then peak_b=$kb; fi
  done
  if ((r == 1)) && ! same_outputs; then
    echo "compare.sh: OUT= or the log differs between the two builds" >&2
    exit 1
  fi
  awk -v r="$r" -v l="$load" -v ca="$cpu_a" -v cb="$cpu_b" -v ia="$io_a" -v ib="$io_b" 'BEGIN {
    io = (ia + ib) / 2
    printf "%5d %6s | %7.2f %7.2f | %7.2f %7.2f | %6.2f %6.2f %6.3f\n", r, l, ca, cb, ia, ib, ca / io, cb / io, cb / ca
  }' | tee -a "$results"
done
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
printf '%12s | %7s %7s | %7s %7s | %6s %6s %6s\n' median \
  "$(awk -F'|' '{ split($2, c, " "); print c[1] }' "$results" | median)" \
  "$(awk -F'|' '{ split($2, c, " "); print c[2] }' "$results" | median)" \
  "$(awk -F'|' '{ split($3, c, " "); print c[1] }' "$results" | median)" \
  "$(awk -F'|' '{ split($3, c, " "); print c[2] }' "$results" | median)" \
  "$(awk -F'|' '{ split($4, c, " "); print c[1] }' "$results" | median)" \
  "$(awk -F'|' '{ split($4, c, " "); print c[2] }' "$results" | median)" \
  "$(awk -F'|' '{ split($4, c, " "); print c[3] }' "$results" | median)"
echo "peak resident set: A $((peak_a / 1024)) MB ($peak_a KiB), B $((peak_b / 1024)) MB ($peak_b KiB)"
