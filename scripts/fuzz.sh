#!/usr/bin/env bash
# Runs every fuzz target for SECONDS each (default 30), starting from its seeds in
# fuzz/corpus/TARGET/. New inputs go to a scratch folder outside the tree, so the committed seeds
# change only by hand. Exits non-zero when any target crashes or breaks a property; the input
# that did it is written beside the scratch corpus.
#
#   scripts/fuzz.sh [SECONDS] [BUILD_DIR]
#
# BUILD_DIR defaults to build-fuzz in the tree and is configured with clang when it is new.
# FLIPBOOK_FUZZ_SCRATCH names the scratch folder (default: a new one under TMPDIR).
set -euo pipefail

seconds=${1:-30}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$root/build-fuzz}
scratch=${FLIPBOOK_FUZZ_SCRATCH:-$(mktemp -d "${TMPDIR:-/tmp}/flipbook-fuzz.XXXXXX")}

if [[ ! -f $build/build.ninja ]]; then
  CXX=${CXX:-clang++} cmake -S "$root" -B "$build" -G Ninja -DFLIPBOOK_FUZZ=ON -DFLIPBOOK_TESTS=OFF
fi
ninja -C "$build" fuzz

export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=()
for source in "$root"/fuzz/fuzz_*.cpp; do
  target=$(basename "$source" .cpp)
  seeds=$root/fuzz/corpus/$target
  [[ -d $seeds ]] || { echo "no seed corpus for $target in fuzz/corpus/$target" >&2; exit 2; }
  mkdir -p "$scratch/$target"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$scratch/$target-")
  [[ $target == fuzz_connection ]] && options+=(-dict="$root/fuzz/http.dict")
  log=$scratch/$target.log
  if "$build/fuzz/$target" "${options[@]}" "$scratch/$target" "$seeds" >"$log" 2>&1; then
    outcome=ok
  else
    outcome="FAILED (see $log)"
    failed+=("$target")
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  echo "$target: ${runs:-?} runs in ${seconds} s, $outcome"
done

echo "new inputs and logs: $scratch"
if ((${#failed[@]} > 0)); then
  echo "failing targets: ${failed[*]}" >&2
  grep -h -E 'property broken|ERROR: |runtime error|Test unit written' \
    "${failed[@]/#/$scratch/}"*.log >&2 || true
  exit 1
fi
