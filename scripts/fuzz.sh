#!/usr/bin/env bash
# Runs every fuzz target for SECONDS each (default 30), starting from its seeds in
# fuzz/corpus/TARGET/. New inputs go to a scratch folder outside the tree, removed at the end,
# so the committed seeds change only by hand. Exits non-zero when any target crashes or breaks a
# property; the input that did it and the target's log are kept in fuzz-out/ in the tree.
# Targets run side by side, one per core (FLIPBOOK_FUZZ_JOBS sets how many at once).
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

# Fuzzes one target; its log and a file holding "ok" or "failed" go to the scratch folder.
fuzz_target() {
  local target=$1 seeds=$root/fuzz/corpus/$1 log=$scratch/$1.log
  mkdir -p "$scratch/$target"
  local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
                 -artifact_prefix="$findings/$target-")
  [[ $target == fuzz_connection ]] && options+=(-dict="$root/fuzz/http.dict")
  if "$build/fuzz/$target" "${options[@]}" "$scratch/$target" "$seeds" > "$log" 2>&1; then
    echo ok > "$scratch/$target.outcome"
  else
    cp "$log" "$findings/$target.log"
    echo failed > "$scratch/$target.outcome"
  fi
}

targets=()
for source in "$root"/fuzz/fuzz_*.cpp; do
  target=$(basename "$source" .cpp)
  [[ -d $root/fuzz/corpus/$target ]] ||
    { echo "no seed corpus for $target in fuzz/corpus/$target" >&2; exit 2; }
  targets+=("$target")
done

# A target uses one core: as many run at once as there are cores.
parallel=${FLIPBOOK_FUZZ_JOBS:-$(nproc)}
for target in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= parallel)); do wait -n || true; done
  fuzz_target "$target" &
done
wait

failed=()
for target in "${targets[@]}"; do
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$scratch/$target.log" | tail -n 1)
  if [[ $(cat "$scratch/$target.outcome" 2> /dev/null) == ok ]]; then
    echo "$target: ${runs:-?} runs in ${seconds} s, ok"
  else
    echo "$target: ${runs:-?} runs in ${seconds} s, FAILED (see fuzz-out/$target.log)"
    failed+=("$target")
  fi
done

[[ -n ${FLIPBOOK_FUZZ_SCRATCH:-} ]] && echo "new inputs and logs: $scratch"
rmdir "$findings" 2> /dev/null || true
if ((${#failed[@]} > 0)); then
  echo "failing targets: ${failed[*]}; their inputs and logs are in fuzz-out/" >&2
  for target in "${failed[@]}"; do
    grep -h -E 'property broken|ERROR: |runtime error|Test unit written' \
      "$findings/$target.log" >&2 || true
  done
fi
# The last line is the stage's summary: it names what failed, and how.
reasons=()
for target in "${failed[@]}"; do
  reason=$(grep -m 1 -h -o -E 'property broken: .*|ERROR: [A-Za-z]+: [a-z-]+|runtime error: .*' \
    "$findings/$target.log" || true)
  reasons+=("$target (${reason:-see its log})")
done
echo "${#targets[@]} targets fuzzed for ${seconds} s each, ${#failed[@]} failed${reasons[*]:+: ${reasons[*]}}"
((${#failed[@]} == 0))
