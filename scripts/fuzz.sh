#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# in build-fuzz/, then runs each for SECONDS (default 60), one after another, starting from its
# committed corpus. New inputs go to build-fuzz/corpus/<target>/; a crash, a sanitizer report or a
# failed check stops that target and leaves its input in build-fuzz/findings/<target>/. Add such an
# input to fuzz/corpus/<target>/ once fixed: the test suite runs every committed corpus.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail

ROOT_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${FUZZ_BUILD_DIR:-$ROOT_DIR/build-fuzz}"
SECONDS_EACH="${1:-60}"
shift || true

TARGETS=(ini_file settings command_line time_lists blocks_file encoder_list description_file
         event_log language_file version_file locale_dates wav_length wav_header wav_repair)
if [ $# -gt 0 ]; then
    TARGETS=("$@")
fi

# clang-14 and its libFuzzer runtime (libclang_rt.fuzzer comes with libclang-rt-14-dev on Debian 12).
source "$ROOT_DIR/scripts/setup.sh"
PACKAGES+=(clang-14 libclang-rt-14-dev)
install_missing_packages

LAUNCHER=()
if command -v ccache >/dev/null; then
    LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$ROOT_DIR" -B "$BUILD_DIR" -G Ninja "${LAUNCHER[@]}" \
    -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" \
    -DAURAVOX_ASAN=ON -DAURAVOX_FUZZ=ON -DAURAVOX_TESTS=OFF -DAURAVOX_BENCH=OFF
cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target "${TARGETS[@]/#/fuzz_}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
failed=()
for target in "${TARGETS[@]}"; do
    corpus="$BUILD_DIR/corpus/$target"
    findings="$BUILD_DIR/findings/$target"
    mkdir -p "$corpus" "$findings"
    echo "=== $target: ${SECONDS_EACH}s"
    # -timeout: an input taking over 10 s is reported as a hang; -rss_limit_mb: as too much memory.
    if ! "$BUILD_DIR/fuzz_$target" "$corpus" "$ROOT_DIR/fuzz/corpus/$target" \
            -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
            -print_final_stats=1 -artifact_prefix="$findings/" 2>"$BUILD_DIR/$target.log"; then
        failed+=("$target")
        tail -n 60 "$BUILD_DIR/$target.log"
    fi
    grep -E "^stat::number_of_executed_units|^stat::new_units_added" "$BUILD_DIR/$target.log" || true
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "Findings in: ${failed[*]} (inputs in $BUILD_DIR/findings/)"
    exit 1
fi
echo "No findings in ${#TARGETS[@]} targets."
