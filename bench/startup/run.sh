#!/usr/bin/env bash
# Start-up benchmark: `qor` running only `%put hello;` side by side with /bin/true and with
# `qor_windows_linked` (the same command with the window system and GTK linked in, as `qor` was
# built before they moved to qorwindows.so), and `qor` on a six-task schedule; alternating,
# ROUNDS rounds (default 101). Prints medians and their ratios to /bin/true.
#
# Usage: bench/startup/run.sh [BUILD_DIR]
#   BUILD_DIR  a configured build without sanitizers (default build/release, as `make build`)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build/release}" && pwd)"
rounds="${ROUNDS:-101}"
cmake --build "$build" --target qor qorzep qorwindows qor_windows_linked startup_bench >/dev/null
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
echo '%put hello;' >"$scratch/hello.qor"
cp "$root/examples/first_project.qor" "$root/examples/tasks.csv" "$scratch/"
commands=(/bin/true "$build/bin/qor --work $scratch $scratch/hello.qor"
          "$build/bin/qor_windows_linked --work $scratch $scratch/hello.qor"
          "$build/bin/qor --work $scratch $scratch/first_project.qor")
cd "$scratch"
"$build/bin/startup_bench" "$rounds" "${commands[@]}"
