#!/usr/bin/env bash
# ZQ window benchmark: opens the bench/schedule network in the headless project window and edits a
# duration, against the batch run of the same project. For each size it runs, alternately and
# RUNS times, with every build given:
#   batch  `qor` on the PROC ZEP program that network_gen writes;
#   open   the same statements as PROC ZQ in the headless window, closed at once (load, schedule,
#          first layout and paint of every pane, save of OUT=);
#   edit   as open, with EDITS duration edits typed into the table's first row before closing
#          (each one reschedules the project and repaints the window);
#   print  as open, with every row of the table and the shown part of the chart printed to a
#          PDF file, page by page at the screen's scale, before closing.
# It prints the median of each, open / batch, the cost of one edit ((edit - open) / EDITS), the
# cost of the print ((print - open) / 1000 rows) and the peak resident memory of the open run,
# and checks that every run saved the same OUT= as the first build's.
#
# Usage: bench/zq_window/run.sh BUILD_DIR[,BUILD_DIR...] [SIZE...]
#   BUILD_DIR  configured builds without sanitizers (for example build/release, as `make build`);
#              with two, the first is "before" and the second "after", run side by side
#   SIZE       task counts (default 1000 10000 100000)
# Environment: RUNS (default 3), EDITS (default 5), SKIP_FIRST_ABOVE (a size above which the
# first of several builds is left out, for a build too slow to run there).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
IFS=, read -r -a builds <<<"${1:-$root/build/release}"
shift || true
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(1000 10000 100000)
runs="${RUNS:-3}"
edits="${EDITS:-5}"
skip_first_above="${SKIP_FIRST_ABOVE:-0}"
[ -x /usr/bin/time ] || { echo "run.sh: /usr/bin/time is needed (Debian package time)" >&2; exit 2; }
for i in "${!builds[@]}"; do builds[$i]="$(cd "${builds[$i]}" && pwd)"; done

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
for build in "${builds[@]}"; do
  if ! cmake --build "$build" --target qor qorzep qorzq network_gen >"$scratch/build.txt" 2>&1; then
    tail -20 "$scratch/build.txt" >&2
    echo "run.sh: the build in $build failed" >&2
    exit 1
  fi
done

# The events scripts: the first row's duration cell lies at (195, 13) in the table pane (the key
# column "act" spans x 68 to 152, the duration column 153 to 238).
write_scripts() {
  local dir="$1"
  local header='{"display": {"rows": 40, "columns": 120}, "strict": true}'
  printf '%s\n{"close": true}\n' "$header" >"$dir/open.jsonl"
  # A print of more than a few dozen pages asks first: the answer is there for it, and the script
  # is not strict, so that a print that asks nothing passes the answer over.
  printf '%s\n%s\n%s\n%s\n%s\n%s\n' '{"display": {"rows": 40, "columns": 120}}' '{"print_to": "print.pdf"}' \
    '{"command": 7052, "args": ["a", "s", "p"]}' '{"command": 3045}' '{"answer": "yes"}' '{"close": true}' \
    >"$dir/print.jsonl"
  {
    echo "$header"
    for ((e = 0; e < edits; e++)); do
      printf '{"click": "table", "at": [195, 13]}\n{"type": "%d"}\n{"key": "Return"}\n' $((11 + e % 2))
    done
    echo '{"close": true}'
  } >"$dir/edit.jsonl"
  sed -e 's/proc zep/proc zq/' -e 's/out=schedule/out=saved/' "$dir/schedule.qor" >"$dir/window.qor"
}

# Runs one command in folder $1 with its log in $2; prints "wall-seconds peak-kilobytes
# cpu-seconds" (user plus system time, steadier than the wall time on a loaded machine).
measure() {
  local dir="$1" log="$2"; shift 2
  local start end
  start=$(date +%s.%N)
  (cd "$dir" && /usr/bin/time -v "$@" >"$log" 2>"$log.time") || {
    echo "run.sh: failed in $dir: $*" >&2; tail -5 "$log" "$log.time" >&2; exit 1; }
  end=$(date +%s.%N)
  local user sys
  user=$(sed -n 's/.*User time (seconds): //p' "$log.time")
  sys=$(sed -n 's/.*System time (seconds): //p' "$log.time")
  echo "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }') $(sed -n 's/.*Maximum resident set size (kbytes): //p' "$log.time")" \
    "$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One line per size and build for each clock (wall, cpu): medians of batch, open, edit and
# print, open / batch, seconds per edit, seconds of print per 1000 rows, and the open run's
# peak memory.
header() {
  printf '%-8s %-7s %-5s | %8s %8s %8s %8s | %10s %8s %8s | %8s %8s\n' tasks build clock "batch s" "open s" \
    "edit s" "print s" "open/batch" "s/edit" "s/1k pr" "open MB" "KB/task"
}
header
for n in "${sizes[@]}"; do
  dir="$scratch/n$n"
  "${builds[0]}/bin/network_gen" "$n" "$dir"
  write_scripts "$dir"
  chosen=()
  for i in "${!builds[@]}"; do
    if [ "$i" -eq 0 ] && [ ${#builds[@]} -gt 1 ] && [ "$skip_first_above" -gt 0 ] && [ "$n" -gt "$skip_first_above" ]; then
      continue
    fi
    chosen+=("$i")
  done
  for ((r = 0; r < runs; r++)); do
    for i in "${chosen[@]}"; do
      bin="${builds[$i]}/bin"
      for kind in batch open edit print; do
        case $kind in
          batch) set -- "$bin/qor" --work . schedule.qor ;;
          open) set -- "$bin/qor" --work . --display headless --events open.jsonl window.qor ;;
          edit) set -- "$bin/qor" --work . --display headless --events edit.jsonl window.qor ;;
          print) set -- "$bin/qor" --work . --display headless --events print.jsonl window.qor ;;
        esac
        read -r wall kb cpu < <(measure "$dir" "$scratch/log" "$@")
        echo "$wall" >>"$scratch/$n.$i.$kind.wall"
        echo "$cpu" >>"$scratch/$n.$i.$kind.cpu"
        echo "$kb" >>"$scratch/$n.$i.$kind.kb"
        if [ "$kind" != batch ]; then
          # every build saves the same project as the first one chosen
          rm -f "$dir/print.pdf"
          if [ -f "$scratch/$n.$kind.csv" ]; then
            cmp -s "$dir/saved.csv" "$scratch/$n.$kind.csv" || { echo "run.sh: OUT= of $kind differs at $n" >&2; exit 1; }
          else
            cp "$dir/saved.csv" "$scratch/$n.$kind.csv"
          fi
        fi
      done
    done
  done
  for i in "${chosen[@]}"; do
    name="$i"
    [ ${#builds[@]} -eq 2 ] && { [ "$i" -eq 0 ] && name=before || name=after; }
    kb=$(median <"$scratch/$n.$i.open.kb")
    for clock in wall cpu; do
      b=$(median <"$scratch/$n.$i.batch.$clock")
      o=$(median <"$scratch/$n.$i.open.$clock")
      e=$(median <"$scratch/$n.$i.edit.$clock")
      p=$(median <"$scratch/$n.$i.print.$clock")
      awk -v n="$n" -v name="$name" -v c="$clock" -v b="$b" -v o="$o" -v e="$e" -v p="$p" -v kb="$kb" -v k="$edits" 'BEGIN {
        printf "%-8s %-7s %-5s | %8.3f %8.3f %8.3f %8.3f | %10.1f %8.3f %8.3f | %8.1f %8.2f\n", n, name, c, b, o, e, p,
          o / (b > 0 ? b : 0.001), (e - o) / k, (p - o) / (n / 1000), kb / 1024, kb / n }'
    done
  done
  rm -rf "$dir"
done
