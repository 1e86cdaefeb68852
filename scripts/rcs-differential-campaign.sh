#!/usr/bin/env bash
# Runs the random differential test of the resource-constrained scheduler (its fast paths
# against its literal loop, tests/engine/rcs_random_differential_test.cpp) over many seeds:
#   scripts/rcs-differential-campaign.sh BUILD_DIR FIRST LAST [CHUNK] [JOBS]
# in chunks of CHUNK seeds (500), JOBS at a time (2). Each chunk's output goes to
# $OUT (/tmp/rcs-differential) as seeds-FIRST-LAST.log; the seeds whose two ways part are listed
# at the end, each with its program in its chunk's log. With QOR_RCS_DIFF_MINIMISE=1 in the
# environment each such case is cut down too. Build BUILD_DIR in Release for speed.
set -euo pipefail
build="$1"
first="$2"
last="$3"
chunk="${4:-500}"
jobs="${5:-2}"
out="${OUT:-/tmp/rcs-differential}"
mkdir -p "$out"
binary="$build/bin/engine_tests"
for ((from = first; from <= last; from += chunk)); do
  to=$((from + chunk - 1 < last ? from + chunk - 1 : last))
  echo "$from $to"
done | xargs -P "$jobs" -n 2 sh -c \
  'QOR_RCS_DIFF_SEEDS="$1-$2" "$0" --gtest_filter="RcsRandomDifferential.*" >"'"$out"'/seeds-$1-$2.log" 2>&1 || true' \
  "$binary"
parted="$(grep -ho '^seed [0-9]* (rerun[^)]*): the fast paths part' "$out"/seeds-*.log | cut -d' ' -f2 | sort -n -u || true)"
echo "seeds $first to $last: $(echo "$parted" | grep -c . || true) parted"
[ -z "$parted" ] || echo "$parted"
