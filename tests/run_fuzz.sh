#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs each for a bounded time over its seed corpus:
#
#   statement_parser_fuzz  statement text through the ZEP and ZQ grammars  tests/host/lang/fuzz/corpus
#   program_fuzz           whole programs: macros, global statements,      tests/host/lang/fuzz/program_corpus
#                          binding of steps to data
#   data_set_reader_fuzz   CSV files, sidecars and data-set options        tests/host/data/fuzz/corpus
#
#   tests/run_fuzz.sh [SECONDS] [BUILD_DIR] [TARGET...]
#
# SECONDS (each target's time) defaults to 30, BUILD_DIR to build-fuzz in the repository, the
# targets to all three; `make test` runs each briefly, a longer run by hand looks deeper (for
# example `tests/run_fuzz.sh 3600 build/fuzz program_fuzz`). The build uses QOR_FUZZ_JOBS jobs
# (default: one per core); when there are at least as many cores as targets, the targets run at
# the same time, each on a core of its own for its whole time, and each one's output is shown
# when all have ended. Needs clang++ and the libFuzzer
# runtime (Debian: clang, libclang-rt-14-dev). The seed corpora are only read; new inputs go to
# a temporary folder (copy the interesting ones into the corpus by hand). Exits non-zero when a
# fuzzer finds a crash, a hang or a sanitizer report; the input that caused it is left in
# BUILD_DIR (crash-*, timeout-*, leak-*).
set -euo pipefail

seconds="${1:-30}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${2:-$root/build-fuzz}"
shift $(( $# < 2 ? $# : 2 ))
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(statement_parser_fuzz program_fuzz data_set_reader_fuzz)
fi

corpus_of() {
  case "$1" in
    statement_parser_fuzz) echo "$root/tests/host/lang/fuzz/corpus" ;;
    program_fuzz) echo "$root/tests/host/lang/fuzz/program_corpus" ;;
    data_set_reader_fuzz) echo "$root/tests/host/data/fuzz/corpus" ;;
    *) echo "run_fuzz.sh: unknown target $1" >&2; exit 2 ;;
  esac
}
for target in "${targets[@]}"; do corpus_of "$target" > /dev/null; done

if ! command -v clang++ > /dev/null; then
  echo "run_fuzz.sh: clang++ is not installed (the fuzz targets need clang and libFuzzer)" >&2
  exit 2
fi

generator=()
if command -v ninja > /dev/null; then generator=(-G Ninja); fi

mkdir -p "$build"
build="$(cd "$build" && pwd)"  # the fuzzers run from inside the build folder
# Warnings are the gcc build's business; this build only looks for crashes.
if ! cmake -S "$root" -B "$build" "${generator[@]}" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQOR_FUZZ=ON -DQOR_SANITIZE=ON -DQOR_WERROR=OFF -DQOR_BENCH=OFF \
    > "$build/fuzz-configure.log" 2>&1; then
  tail -n 40 "$build/fuzz-configure.log" >&2
  exit 2
fi
cores="$(nproc)"
if ! cmake --build "$build" --target "${targets[@]}" -j "${QOR_FUZZ_JOBS:-$cores}" \
    > "$build/fuzz-build.log" 2>&1; then
  tail -n 40 "$build/fuzz-build.log" >&2
  exit 2
fi

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cd "$build"
fuzz() {
  mkdir -p "$scratch/$1"
  "$build/bin/$1" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$scratch/$1" "$(corpus_of "$1")"
}
if [ "$cores" -lt "${#targets[@]}" ]; then
  for target in "${targets[@]}"; do
    echo "run_fuzz.sh: $target for $seconds seconds"
    fuzz "$target"
  done
  exit 0
fi
echo "run_fuzz.sh: ${targets[*]} at the same time for $seconds seconds"
pids=()
for target in "${targets[@]}"; do
  fuzz "$target" > "$build/$target.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  status=0
  wait "${pids[$i]}" || status=$?
  echo "run_fuzz.sh: ${targets[$i]} (output in $build/${targets[$i]}.log)"
  if [ "$status" -ne 0 ]; then
    cat "$build/${targets[$i]}.log"
    failed=1
  else
    grep '^stat::' "$build/${targets[$i]}.log" || true
  fi
done
exit "$failed"
