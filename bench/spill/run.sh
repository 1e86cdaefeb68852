#!/usr/bin/env bash
# Spill benchmark: runs `qor` on one generated network in memory (the default memory figure) and
# with a small --memsize, the two alternating, RUNS times each; reports the median wall time and
# the median user + system time of both and their ratios (spill / in memory), the largest
# resident set of each (MiB), and checks that the two runs wrote byte-identical OUT= (and
# RESOURCESCHED=) data sets.
#
# Usage: bench/spill/run.sh [BUILD_DIR] [CASE...]
#   BUILD_DIR  a configured build without sanitizers (default build/release, as `make build`)
#   CASE       KIND:SIZE:MEMSIZE, KIND cp (bench/schedule's critical-path network) or rcs
#              (bench/rcs_width's wide resource-constrained network), rcs followed by words joined
#              with "+" for that network with rcs_network_gen's words (for example
#              rcs+weekdays+updtsched) and the word sslags, which gives 30 % of the links a
#              start-to-start lag of 0 to 3 days (SS_0 .. SS_3, LAG variables lag1 .. lag3); default:
#              cp:100000:16M cp:100000:64M rcs:3000:1M cp:100000:1M cp:1000000:256M
# Environment: RUNS (default 5). The networks are made in a temporary folder, removed at the end.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build/release}" && pwd)"  # absolute: the runs happen in other folders
shift || true
cases=("$@")
[ ${#cases[@]} -eq 0 ] && cases=(cp:100000:16M cp:100000:64M rcs:3000:1M cp:100000:1M cp:1000000:256M)
runs="${RUNS:-5}"
[ -x /usr/bin/time ] || { echo "run.sh: /usr/bin/time is needed (Debian package time)" >&2; exit 2; }

bin="$build/bin"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
if ! cmake --build "$build" --target qor qorzep network_gen rcs_network_gen >"$scratch/build.txt" 2>&1; then
  tail -20 "$scratch/build.txt" >&2
  echo "run.sh: the build failed" >&2
  exit 1
fi

# Runs `qor` once in folder $1 with the options that follow; appends "wall cpu peak-KiB" to
# $1/times and keeps the data sets written in $1/kept.
run_once() {
  local dir="$1"; shift
  local start end
  start=$(date +%s.%N)
  (cd "$dir" && /usr/bin/time -f '%U %S %M' -o time.txt "$bin/qor" --work . "$@" schedule.qor >log.txt 2>&1) || {
    echo "run.sh: qor failed in $dir ($*)" >&2; tail -5 "$dir/log.txt" >&2; exit 1; }
  end=$(date +%s.%N)
  grep -q "STATUS=SUCCESSFUL" "$dir/log.txt" || { echo "run.sh: qor did not succeed in $dir ($*)" >&2; exit 1; }
  awk -v a="$start" -v b="$end" '{ print b - a, $1 + $2, $3 }' "$dir/time.txt" >>"$dir/times"
  mkdir -p "$dir/kept"
  cp "$dir"/schedule.csv "$dir/kept/"
  if [ -f "$dir/rsched.csv" ]; then cp "$dir/rsched.csv" "$dir/kept/"; fi
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Gives 30 % of the links of the network in folder $1 a start-to-start lag of 0 to 3 days: LAG
# variables lag1 .. lag3 beside succ1 .. succ3, named in the SUCCESSOR statement (fixed seed).
add_ss_lags() {
  awk -F, 'BEGIN { OFS = ","; srand(7) }
    NR == 1 { print $0, "lag1", "lag2", "lag3"; next }
    { for (i = 1; i <= 3; i++) l[i] = ($(2 + i) != "" && rand() < 0.3) ? "SS_" int(rand() * 4) : ""
      print $0, l[1], l[2], l[3] }' "$1/network.csv" >"$1/lagged.csv"
  mv "$1/lagged.csv" "$1/network.csv"
  sed -i 's|successor succ1 succ2 succ3;|successor succ1 succ2 succ3 / lag=(lag1 lag2 lag3);|' "$1/schedule.qor"
}

printf '%-5s %8s %7s | %9s %9s %6s | %9s %9s %6s | %8s %8s | %s\n' kind size memsize "mem wall" "spill wall" ratio \
  "mem cpu" "spill cpu" ratio "mem MiB" "spill MiB" output
for entry in "${cases[@]}"; do
  IFS=: read -r kind n memsize <<<"$entry"
  net="$scratch/net"
  rm -rf "$net" "$scratch/mem" "$scratch/spill"
  IFS=+ read -r -a words <<<"$kind"
  generator_words=()
  lagged=false
  for word in "${words[@]:1}"; do
    if [ "$word" = sslags ]; then lagged=true; else generator_words+=("$word"); fi
  done
  case "${words[0]}" in
    cp) "$bin/network_gen" "$n" "$net" >/dev/null ;;
    rcs) "$bin/rcs_network_gen" "$n" wide "$net" 1 "${generator_words[*]}" >/dev/null ;;
    *) echo "run.sh: unknown kind $kind" >&2; exit 2 ;;
  esac
  if $lagged; then add_ss_lags "$net"; fi
  cp -r "$net" "$scratch/mem"
  cp -r "$net" "$scratch/spill"
  for ((r = 0; r < runs; r++)); do
    run_once "$scratch/mem"
    run_once "$scratch/spill" --memsize "$memsize"
  done
  same=identical
  for f in "$scratch"/mem/kept/*; do
    cmp -s "$f" "$scratch/spill/kept/$(basename "$f")" || same=DIFFERENT
  done
  mw=$(cut -d' ' -f1 "$scratch/mem/times" | median)
  sw=$(cut -d' ' -f1 "$scratch/spill/times" | median)
  mc=$(cut -d' ' -f2 "$scratch/mem/times" | median)
  sc=$(cut -d' ' -f2 "$scratch/spill/times" | median)
  mp=$(cut -d' ' -f3 "$scratch/mem/times" | sort -g | tail -1)
  sp=$(cut -d' ' -f3 "$scratch/spill/times" | sort -g | tail -1)
  awk -v k="$kind" -v n="$n" -v m="$memsize" -v mw="$mw" -v sw="$sw" -v mc="$mc" -v sc="$sc" -v mp="$mp" -v sp="$sp" \
    -v same="$same" 'BEGIN {
    printf "%-5s %8s %7s | %9.3f %9.3f %6.2f | %9.3f %9.3f %6.2f | %8.1f %8.1f | %s\n", k, n, m, mw, sw, sw / mw, mc,
      sc, (mc > 0 ? sc / mc : 0), mp / 1024, sp / 1024, same }'
done
