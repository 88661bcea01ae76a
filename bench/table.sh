#!/usr/bin/env bash
# Builds what it needs and prints the table of docs/performance.md: the floor server at 20,000
# streams on CPUs of its own (the load generator's own ceiling) and at 10,000 and 15,000 on the
# service's CPUs (what the system calls alone cost there), the service at 1,000 to 15,000
# /parrot streams (10,000 three times, for the spread), and at 200 /dvd streams plain and
# compressed. Then it plots the rows into docs/performance.png (bench/plot.py).
#
#   bench/table.sh [--floor-cpus LIST] [run.sh options] > table.md
#
# The floor server gets CPUs of its own (8-11): serving 20,000 streams at the full rate takes
# about as much CPU as receiving them. Other options go to every run, e.g. --server-cpus 0-1
# --loadgen-cpus 2-7 -window 15 (see run.sh).
set -euo pipefail
here=$(dirname "$0")
build=$here/../build
floor_cpus=8-11
options=()
while (($#)); do
  case $1 in
    --floor-cpus) floor_cpus=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    *) options+=("$1"); shift ;;
  esac
done

[[ -f $build/build.ninja ]] ||
  cmake -S "$here/.." -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
cmake --build "$build" -j4 --target flipbook flipbook-loadgen flipbook-floor >&2

rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
run() { "$here/run.sh" --build "$build" "$@" | tee -a "$rows"; }
run --header --floor --label flipbook-floor --port 18080 --streams 20000 \
  ${options[@]+"${options[@]}"} --server-cpus "$floor_cpus"
for streams in 10000 15000; do
  run --floor --label flipbook-floor --port 18080 --streams "$streams" ${options[@]+"${options[@]}"}
done
for streams in 1000 5000 10000 10000 10000 15000; do
  run --streams "$streams" ${options[@]+"${options[@]}"}
done
run --streams 200 --path /dvd ${options[@]+"${options[@]}"}
run --streams 200 --path /dvd -gzip ${options[@]+"${options[@]}"}
"$here/plot.py" "$rows" "$here/../docs/performance.png" >&2
