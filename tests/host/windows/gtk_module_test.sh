#!/bin/sh
# The gtk display's module qorwindows_gtk.so is loaded only for the gtk display:
#  - a headless window run loads the window library but neither the gtk module nor GTK (the
#    dynamic loader's own record of the files it maps, LD_DEBUG=files);
#  - with the module missing, or present but not loadable, `--display gtk` logs which file and
#    why, warns as a build without the gtk display, and the run goes on without a display: it
#    saves what the case folder expects and ends as it does.
#
# Usage: gtk_module_test.sh QOR WINDOW_LIBRARY ZQ_MODULE CASE_FOLDER WORK_FOLDER
# CASE_FOLDER is a run case whose windowed run, closed at once, saves what its nodisplay run saves.
set -eu
qor=$(realpath "$1")
window_library=$(realpath "$2")
zq_module=$(realpath "$3")
case_folder=$(realpath "$4")
work=$(realpath -m "$5")
unset QOR_MODULE_PATH
status=0
fail() { echo "$1"; status=1; }

# Runs the command that follows the folder (`qor` and its options) in a fresh folder on the
# case's program; its output goes to run.log, the exit status to exit_status.
run_case() {
  folder=$1
  shift
  rm -rf "$folder"
  mkdir -p "$folder"
  cp "$case_folder/program.qor" "$case_folder"/*.csv "$case_folder"/*.jsonl "$folder/"
  (cd "$folder" && { "$@" program.qor >run.log 2>&1; echo $? >exit_status; })
}

# Checks a run's exit status and saved data sets against the case's expectations.
check_saved() {
  folder=$1
  expected_status=$(cat "$case_folder/expected/exit_status" 2>/dev/null || echo 0)
  [ "$(cat "$folder/exit_status")" = "$expected_status" ] ||
    fail "$folder: qor ended with $(cat "$folder/exit_status"), expected $expected_status"
  for expected in "$case_folder"/expected/*.csv; do
    cmp -s "$expected" "$folder/$(basename "$expected")" ||
      fail "$folder: data set $(basename "$expected") differs from the expected one"
  done
}

# Checks that the log of a run in `folder` has the line `text` (a fixed string).
check_log() {
  grep -qxF -- "$2" "$1/run.log" || fail "$1: the log has no line \"$2\""
}

# A headless run: the window library is mapped, the gtk module and GTK are not.
run_case "$work/headless" env LD_DEBUG=files LD_DEBUG_OUTPUT=loaded "$qor" --work . --display headless --events events.jsonl
check_saved "$work/headless"
cat "$work/headless"/loaded.* >"$work/headless/loaded"
grep -q "file=$window_library " "$work/headless/loaded" ||
  fail "headless: the window library $window_library was not loaded, so the check says nothing"
for unwanted in qorwindows_gtk.so libgtk-3.so libgdk-3.so libatk-1.0.so; do
  if grep -q "file=[^ ]*$unwanted" "$work/headless/loaded"; then fail "headless: $unwanted was loaded"; fi
done

# `qor` beside the window library and the ZQ module but no gtk module.
bin="$work/bin"
rm -rf "$bin"
mkdir -p "$bin"
cp "$qor" "$window_library" "$zq_module" "$bin/"
warning="WARNING: The gtk display is not part of this build of qor; the run goes on without a display."

run_case "$work/missing" "$bin/qor" --work . --display gtk
check_saved "$work/missing"
check_log "$work/missing" "NOTE: The gtk display module qorwindows_gtk.so is not found in $bin."
check_log "$work/missing" "$warning"

# A gtk module that is no shared library.
echo "not a shared library" >"$bin/qorwindows_gtk.so"
run_case "$work/unloadable" "$bin/qor" --work . --display gtk
check_saved "$work/unloadable"
grep -qF "NOTE: The gtk display module $bin/qorwindows_gtk.so cannot be loaded ($bin/qorwindows_gtk.so: " \
  "$work/unloadable/run.log" || fail "unloadable: the log does not say why the module cannot be loaded"
check_log "$work/unloadable" "$warning"

if [ "$status" != 0 ]; then
  for folder in headless missing unloadable; do echo "--- $folder log"; cat "$work/$folder/run.log"; done
fi
exit "$status"
