#!/usr/bin/env bash
# Builds the statement-parser fuzz target with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it for a bounded time over the seed corpus.
#
#   tests/lang/run_fuzz.sh [SECONDS] [BUILD_DIR]
#
# SECONDS defaults to 30, BUILD_DIR to build-fuzz in the repository. Needs clang++ and the
# libFuzzer runtime (Debian: clang, libclang-rt-14-dev). The seed corpus in
# tests/lang/fuzz/corpus is only read; new inputs go to a temporary folder. Exits non-zero when
# the fuzzer finds a crash, a hang or a sanitizer report; the input that caused it is left in
# BUILD_DIR (crash-*, timeout-*, leak-*).
set -euo pipefail

seconds="${1:-30}"
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${2:-$root/build-fuzz}"

if ! command -v clang++ > /dev/null; then
  echo "run_fuzz.sh: clang++ is not installed (the fuzz target needs clang and libFuzzer)" >&2
  exit 2
fi

generator=()
if command -v ninja > /dev/null; then generator=(-G Ninja); fi

mkdir -p "$build"
build="$(cd "$build" && pwd)"  # the fuzzer runs from inside the build folder
# Warnings are the gcc build's business; this build only looks for crashes.
if ! cmake -S "$root" -B "$build" "${generator[@]}" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQOR_FUZZ=ON -DQOR_SANITIZE=ON -DQOR_WERROR=OFF -DQOR_BENCH=OFF \
    > "$build/fuzz-configure.log" 2>&1; then
  tail -n 40 "$build/fuzz-configure.log" >&2
  exit 2
fi
if ! cmake --build "$build" --target statement_parser_fuzz -j "${QOR_FUZZ_JOBS:-4}" \
    > "$build/fuzz-build.log" 2>&1; then
  tail -n 40 "$build/fuzz-build.log" >&2
  exit 2
fi

corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
cd "$build"
"$build/bin/statement_parser_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$corpus" "$root/tests/lang/fuzz/corpus"
