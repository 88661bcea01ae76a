#!/usr/bin/env bash
# Runs every fuzz target for SECONDS each (default 30), starting from its seeds in
# fuzz/corpus/TARGET/. New inputs go to a scratch folder outside the tree, removed at the end,
# so the committed seeds change only by hand. Exits non-zero when any target crashes or breaks a
# property; the input that did it and the target's log are kept in fuzz-out/ in the tree.
#
#   scripts/fuzz.sh [SECONDS] [BUILD_DIR]
#
# BUILD_DIR defaults to build-fuzz in the tree and is configured with clang when it is new.
# FLIPBOOK_FUZZ_SCRATCH names a scratch folder to keep, new inputs and logs included.
set -euo pipefail

seconds=${1:-30}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$root/build-fuzz}
findings=$root/fuzz-out
if [[ -n ${FLIPBOOK_FUZZ_SCRATCH:-} ]]; then
  scratch=$FLIPBOOK_FUZZ_SCRATCH
  mkdir -p "$scratch"
else
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/flipbook-fuzz.XXXXXX")
  trap 'rm -rf "$scratch"' EXIT
fi
mkdir -p "$findings"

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
           -artifact_prefix="$findings/$target-")
  [[ $target == fuzz_connection ]] && options+=(-dict="$root/fuzz/http.dict")
  log=$scratch/$target.log
  if "$build/fuzz/$target" "${options[@]}" "$scratch/$target" "$seeds" >"$log" 2>&1; then
    outcome=ok
  else
    cp "$log" "$findings/$target.log"
    outcome="FAILED (see fuzz-out/$target.log)"
    failed+=("$target")
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  echo "$target: ${runs:-?} runs in ${seconds} s, $outcome"
done

[[ -n ${FLIPBOOK_FUZZ_SCRATCH:-} ]] && echo "new inputs and logs: $scratch"
rmdir "$findings" 2>/dev/null || true
if ((${#failed[@]} > 0)); then
  echo "failing targets: ${failed[*]}; their inputs and logs are in fuzz-out/" >&2
  for target in "${failed[@]}"; do
    grep -h -E 'property broken|ERROR: |runtime error|Test unit written' \
      "$findings/$target.log" >&2 || true
  done
  exit 1
fi
