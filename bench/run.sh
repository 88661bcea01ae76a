#!/usr/bin/env bash
# Measures one load against a server and prints one Markdown table row. The server runs in a
# private network namespace, so it never meets the host's port 8080, pinned to CPUs of its own;
# the load generator runs on others and reads the server's idle memory before it connects.
#
#   bench/run.sh [options] [-- SERVER COMMAND...]
#
#   --streams N          streams to hold (1000)
#   --path PATH          what each stream asks for (/parrot)
#   --port PORT          where the server listens (8080)
#   --label TEXT         the server's name in the row (the command's base name)
#   --server-cpus LIST   CPUs for the server, as taskset takes them (0-1)
#   --loadgen-cpus LIST  CPUs for the load generator, one loop each (2-7)
#   --floor              serve with flipbook-floor, one thread per server CPU
#   --build DIR          the build directory (build, under the repository)
#   --server-log FILE    keep the server's standard error (default: discarded)
#   --header             print the table's header first
#   Options with one dash go to flipbook-loadgen: -window 15, -warmup 5, -gzip, -inflate, ...
#   The server command defaults to the service, BUILD/flipbook.
set -euo pipefail

if [[ ${1:-} != --in-namespace ]]; then
  exec unshare --net -- bash "$0" --in-namespace "$@"
fi
shift

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
streams=1000
path=/parrot
port=8080
label=
server_cpus=0-1
loadgen_cpus=2-7
floor=false
server_log=/dev/null
header=false
loadgen_options=()
server=()
while (($#)); do
  case $1 in
    --streams) streams=$2; shift 2 ;;
    --path) path=$2; shift 2 ;;
    --port) port=$2; shift 2 ;;
    --label) label=$2; shift 2 ;;
    --server-cpus) server_cpus=$2; shift 2 ;;
    --loadgen-cpus) loadgen_cpus=$2; shift 2 ;;
    --floor) floor=true; shift ;;
    --build) build=$2; shift 2 ;;
    --server-log) server_log=$2; shift 2 ;;
    --header) header=true; shift ;;
    --) shift; server=("$@"); break ;;
    --*) echo "run.sh: unknown option $1" >&2; exit 2 ;;
    -*) loadgen_options+=("$1"); shift
        if (($#)) && [[ $1 != -* ]]; then loadgen_options+=("$1"); shift; fi ;;
    *) echo "run.sh: unexpected $1" >&2; exit 2 ;;
  esac
done
loadgen=$build/bench/flipbook-loadgen
if $floor; then
  server=("$build/bench/flipbook-floor" -port "$port" -threads "$(taskset -c "$server_cpus" nproc)")
fi
((${#server[@]})) || server=("$build/flipbook")
label=${label:-$(basename "${server[0]}")}

ip link set lo up
# The server holds a descriptor a stream; without the privilege to raise the hard limit, take it.
ulimit -n $((streams + 1024)) 2>/dev/null || ulimit -n "$(ulimit -Hn)"

taskset -c "$server_cpus" "${server[@]}" 2>"$server_log" &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; wait' EXIT

for ((tries = 0; ; ++tries)); do
  [[ -n $(ss -Hltn "sport = :$port") ]] && break
  if ((tries == 100)) || ! kill -0 "$server_pid" 2>/dev/null; then
    echo "run.sh: ${server[*]} is not listening on port $port" >&2
    exit 1
  fi
  sleep 0.1
done

$header && "$loadgen" -table-header
taskset -c "$loadgen_cpus" "$loadgen" -streams "$streams" -path "$path" -port "$port" \
  -label "$label" -server-pid "$server_pid" ${loadgen_options[@]+"${loadgen_options[@]}"}
