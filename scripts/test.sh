#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test stage, in the order listed at the end of
# this file. A failed stage does not stop the others; the output ends with one line per stage
# and then "N passed, M failed", counting the stages, and the exit status is non-zero when any
# stage failed.
#
# Each test build has a folder of its own (build-test, build-asan, build-tsan, build-fuzz), apart
# from scripts/run.sh's build/, so switching between the two commands rebuilds nothing.
set -uo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh --tests || exit 1
jobs=${FLIPBOOK_JOBS:-$(nproc)}
fuzz_seconds=${FUZZ_SECONDS:-30}
logs=$(mktemp -d "${TMPDIR:-/tmp}/flipbook-test.XXXXXX")
trap 'rm -rf "$logs"' EXIT

# The service tests bind port 8080, which the host may be using: they run in a network
# namespace of their own.
isolated() { scripts/isolated.sh "$@"; }

configure() {
  local folder=$1
  shift
  cmake -S . -B "$folder" -G Ninja -DFLIPBOOK_WERROR=ON "$@" > /dev/null
}

# A stage that runs no test fails: a test filter or a build option that matches nothing must
# not pass quietly.
run_ctest() {
  local folder=$1
  shift
  isolated ctest --test-dir "$folder" -j "$jobs" --output-on-failure --timeout 300 \
    --no-tests=error "$@"
}

stage_format() {
  local unformatted=()
  while IFS= read -r file; do
    clang-format --dry-run --Werror "$file" || unformatted+=("$file")
  done < <(git ls-files '*.cpp' '*.hpp')
  if ((${#unformatted[@]} > 0)); then
    echo "${#unformatted[@]} files need clang-format -i: ${unformatted[*]}"
    return 1
  fi
  echo "$(git ls-files '*.cpp' '*.hpp' | wc -l) files formatted"
}

stage_build_and_test() {
  configure build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLIPBOOK_TESTS=ON
  cmake --build build-test -j "$jobs"
  run_ctest build-test
}

stage_sanitizers() {
  configure build-asan -DCMAKE_BUILD_TYPE=Debug -DFLIPBOOK_TESTS=ON -DFLIPBOOK_SANITIZE=ON \
    -DFLIPBOOK_BENCH=OFF
  cmake --build build-asan -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run_ctest build-asan -E '_regenerates$'
}

stage_thread_sanitizer() {
  # clang: GCC 12 refuses the atomic fences Asio uses under ThreadSanitizer.
  CXX=clang++ configure build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLIPBOOK_TESTS=ON \
    -DFLIPBOOK_TSAN=ON -DFLIPBOOK_BENCH=OFF
  cmake --build build-tsan -j "$jobs" --target flipbook fault_test log_writer_test
  # The threads the service shares state between: its loops, and the log's writer.
  TSAN_OPTIONS=halt_on_error=1:exitcode=66 \
    run_ctest build-tsan -R '^FaultTest\.ManyStreamsAcrossThreads$|^LogWriter\.'
}

stage_package() {
  cmake --build build-test -j "$jobs" --target flipbook
  bash tests/deploy/package_test.sh build-test
}

# The package in a booted systemd, in a container: about a minute on two cores the first time
# (the Debian tree it boots stays in build-test/), 20 s after.
stage_systemd() {
  cmake --build build-test -j "$jobs" --target flipbook
  bash tests/deploy/systemd_test.sh build-test
}

stage_proxy() {
  cmake --build build-test -j "$jobs" --target flipbook
  bash tests/deploy/proxy_test.sh build-test/flipbook
}

# Bounded: on two cores it takes about 20 s, most of it nginx's 10 s before it tries a failed
# instance again.
stage_balance() {
  cmake --build build-test -j "$jobs" --target flipbook
  timeout 120 bash tests/deploy/balance_test.sh build-test/flipbook
}

stage_kubernetes() {
  bash tests/deploy/kubernetes_test.sh
}

stage_container() {
  bash tests/deploy/container_test.sh
}

stage_fuzzing() {
  CXX=clang++ configure build-fuzz -DFLIPBOOK_FUZZ=ON -DFLIPBOOK_TESTS=OFF -DFLIPBOOK_BENCH=OFF
  isolated bash scripts/fuzz.sh "$fuzz_seconds" build-fuzz
}

# What a stage's summary line says besides passed or failed: ctest's count, or the stage's
# last line.
outcome() {
  local log=$1 counts
  counts=$(sed -n 's/^.* tests passed, \([0-9]*\) tests failed out of \([0-9]*\)$/\1 \2/p' "$log" |
    tail -n 1)
  if [[ -n $counts ]]; then
    set -- $counts
    echo "$(($2 - $1)) of $2 tests passed"
  else
    grep -v '^\s*$' "$log" | tail -n 1
  fi
}

summary=()
passed=0
failed=0
stage() {
  local name=$1 function=$2 log=$logs/$2.log started=$SECONDS status detail
  printf '\n== %s\n' "$name"
  (set -e; "$function") 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  detail=$(outcome "$log")
  if ((status == 0)); then
    passed=$((passed + 1))
    summary+=("$(printf 'passed  %-22s %4d s  %s' "$name" $((SECONDS - started)) "$detail")")
  else
    failed=$((failed + 1))
    summary+=("$(printf 'FAILED  %-22s %4d s  %s' "$name" $((SECONDS - started)) "$detail")")
  fi
}

stage "format" stage_format
stage "build and test" stage_build_and_test
stage "ASan and UBSan" stage_sanitizers
stage "ThreadSanitizer" stage_thread_sanitizer
stage "fuzzing, ${fuzz_seconds} s a target" stage_fuzzing
stage "Debian package" stage_package
stage "under systemd" stage_systemd
stage "behind nginx" stage_proxy
stage "three behind nginx" stage_balance
stage "container recipe" stage_container
stage "Kubernetes manifests" stage_kubernetes

printf '\n== summary of the stages\n'
printf '%s\n' "${summary[@]}"
echo "$passed passed, $failed failed"
((failed == 0))
