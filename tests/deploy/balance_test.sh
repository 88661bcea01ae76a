#!/usr/bin/env bash
# Three instances behind nginx with least_conn, each in a network namespace of its own: streams
# spread over them, one is killed and restarted (see balance_test.py). Runs in a mount and
# network namespace of its own, so nothing it makes is seen outside and it meets none of the
# host's ports.
#
#   tests/deploy/balance_test.sh BINARY
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
binary=$(realpath "${1:?usage: balance_test.sh BINARY}")
exec unshare --mount --net python3 "$here/balance_test.py" "$binary"
