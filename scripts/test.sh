#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build, the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, a ThreadSanitizer run of concurrent streams,
# the fuzz targets for a bounded time, and the formatting check.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh --tests
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-30}

step() { printf '\n== %s\n' "$*"; }

step "format"
git ls-files '*.cpp' '*.hpp' | tr '\n' '\0' |
  xargs -0 clang-format --dry-run --Werror

step "build and test"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 300

step "AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFLIPBOOK_SANITIZE=ON > /dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 300 -E '_regenerates$'

step "ThreadSanitizer"
# clang: GCC 12 refuses the atomic fences Asio uses under ThreadSanitizer.
CXX=clang++ cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLIPBOOK_TSAN=ON \
  > /dev/null
cmake --build build-tsan -j "$jobs" --target flipbook fault_test
TSAN_OPTIONS=halt_on_error=1:exitcode=66 \
  build-tsan/fault_test --gtest_filter='FaultTest.ManyStreamsAcrossThreads'

if [[ -x scripts/fuzz.sh ]] || [[ -f scripts/fuzz.sh ]]; then
  step "fuzzing, ${fuzz_seconds} s a target"
  bash scripts/fuzz.sh "$fuzz_seconds"
fi
