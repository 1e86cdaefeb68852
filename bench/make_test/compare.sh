#!/usr/bin/env bash
# Times `make test` on fresh clones of two commits, phase by phase (install check, each configure,
# each build, each ctest, the fuzz build and run), alternating the commits for ROUNDS rounds, and
# prints each phase's wall seconds and CPU seconds (user + system of all its processes). No
# compiler cache is used: each round starts from a fresh clone, as CI does.
#
#   bench/make_test/compare.sh COMMIT_A COMMIT_B [ROUNDS] [WORK_DIR]
#
# ROUNDS defaults to 1, WORK_DIR (the clones, logs and times) to /tmp/qor-make-test. The commits'
# `make test` recipes are run line by line; both must have the same phases in the same order.
set -euo pipefail

a="$1"; b="$2"; rounds="${3:-1}"; work="${4:-/tmp/qor-make-test}"
repo="$(cd "$(dirname "$0")/../.." && pwd)"
mkdir -p "$work"

run_round() {  # COMMIT LABEL
  local clone="$work/$2"
  rm -rf "$clone"
  git clone -q "$repo" "$clone"
  git -C "$clone" checkout -q "$1"
  # The recipe with continued lines joined, one command a line.
  make -C "$clone" --no-print-directory -n test | sed -e :a -e '/\\$/N; s/\\\n//; ta' > "$work/$2.recipe"
  local phase=0
  while IFS= read -r command; do
    phase=$((phase + 1))
    (cd "$clone" && /usr/bin/time -f "%e %U %S" -o "$work/$2.$phase.time" \
      bash -c "$command" > "$work/$2.$phase.log" 2>&1) || {
      echo "compare.sh: $2 phase $phase failed: $command (log: $work/$2.$phase.log)" >&2
      exit 1
    }
    read -r wall user system < <(tail -n 1 "$work/$2.$phase.time")
    printf '%s\t%d\t%s\t%.1f\t%s\n' "$2" "$phase" "$wall" "$(echo "$user + $system" | bc)" \
      "${command:0:60}" >> "$work/times.tsv"
  done < "$work/$2.recipe"
}

: > "$work/times.tsv"
for round in $(seq "$rounds"); do
  run_round "$a" "A$round"
  run_round "$b" "B$round"
done
echo "run phase wall_s cpu_s command"
column -t -s $'\t' "$work/times.tsv"
