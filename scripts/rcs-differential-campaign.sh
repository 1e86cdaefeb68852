#!/usr/bin/env bash
# Runs the random differential test of the resource-constrained scheduler (its fast paths
# against its literal loop, tests/engine/rcs_random_differential_test.cpp) over many seeds:
#   scripts/rcs-differential-campaign.sh BUILD_DIR FIRST LAST [CHUNK] [JOBS]
# in chunks of CHUNK seeds (200), JOBS at a time (2), each chunk within 4 GB of memory and 10
# minutes. Each chunk's output goes to $OUT (/tmp/rcs-differential) as seeds-FIRST-LAST.log; the
# seeds whose two ways part are listed at the end, each with its program in its chunk's log, and
# so are the chunks that ran out of time or memory, with the seed they were on. With
# QOR_RCS_DIFF_MINIMISE=1 in the environment each case that parts is cut down too. Build
# BUILD_DIR in Release for speed.
set -euo pipefail
build="$1"
first="$2"
last="$3"
chunk="${4:-200}"
jobs="${5:-2}"
out="${OUT:-/tmp/rcs-differential}"
mkdir -p "$out"
binary="$build/bin/engine_tests"
for ((from = first; from <= last; from += chunk)); do
  to=$((from + chunk - 1 < last ? from + chunk - 1 : last))
  echo "$from $to"
done | xargs -P "$jobs" -n 2 sh -c '
  log="'"$out"'/seeds-$1-$2.log"
  (ulimit -v 4000000; QOR_RCS_DIFF_SEEDS="$1-$2" timeout 600 "$0" --gtest_filter="RcsRandomDifferential.Small*" >"$log" 2>&1)
  code=$?
  [ $code -eq 0 ] || [ $code -eq 1 ] || echo "chunk $1-$2 ended with $code on $(grep "^running seed" "$log" | tail -1)"
  true' "$binary"
parted="$(grep -ho '^seed [0-9]* (rerun[^)]*): the fast paths part' "$out"/seeds-*.log | cut -d' ' -f2 | sort -n -u || true)"
echo "seeds $first to $last: $(echo "$parted" | grep -c . || true) parted"
[ -z "$parted" ] || echo "$parted"
