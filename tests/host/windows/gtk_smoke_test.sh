#!/bin/sh
# A whole run through `qor --display gtk` in a virtual X server: the program's project window
# opens, the ACTIONs (xdotool commands, such as a drag with mousedown and mousemove) run as real
# X input, Ctrl+Q and Return on the close question close it, and the run saves the same data
# sets as the run that the case folder expects (the headless run of its event script).
#
# Usage: gtk_smoke_test.sh QOR CASE_FOLDER WORK_FOLDER [ACTION...]
# Exits 77 (skipped) when xvfb-run or xdotool is missing. WORK_FOLDER keeps the run's log and
# a screenshot of the open window (window.png) when ImageMagick's import is there.
set -eu
qor=$(realpath "$1")
case_folder=$(realpath "$2")
work=$(realpath -m "$3")
shift 3
here=$(cd "$(dirname "$0")" && pwd)
for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is missing"; exit 77; }
done
# One run of the session in a fresh work folder; 0 when it saved what the case expects.
run_once() {
  rm -rf "$work"
  mkdir -p "$work"
  cp "$case_folder/program.qor" "$case_folder"/*.csv "$work/"
  cd "$work"
  xvfb-run -a -s "-screen 0 1280x1024x24" sh "$here/gtk_smoke_session.sh" "$qor" "$@"
  status=0
  expected_status=$(cat "$case_folder/expected/exit_status" 2>/dev/null || echo 0)
  actual_status=$(cat exit_status)
  if [ "$actual_status" != "$expected_status" ]; then
    echo "qor ended with $actual_status, expected $expected_status"; status=1
  fi
  for expected in "$case_folder"/expected/*.csv; do
    name=$(basename "$expected")
    if ! cmp -s "$expected" "$name"; then
      echo "data set $name differs from the headless run:"; diff "$expected" "$name" || true; status=1
    fi
  done
  [ "$status" = 0 ] || { echo "--- log"; cat run.log; }
  return "$status"
}
# QOR_TEST_TRIES runs the session again when it did not save what was expected: on a loaded
# machine xdotool's dead-key sequences sometimes reach the window without their dead key (the
# same keys pass on the next try); every try must save exactly the case's data sets.
tries=${QOR_TEST_TRIES:-1}
try=1
while :; do
  run_once "$@" && exit 0
  [ "$try" -ge "$tries" ] && exit 1
  try=$((try + 1))
  echo "--- try $try of $tries"
done
