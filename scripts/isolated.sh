#!/usr/bin/env bash
# Runs a command in a network namespace of its own with only loopback up, so a service it
# starts on port 8080 meets neither the host's port nor another run's. Without root, a user
# namespace makes the caller root inside.
#
#   scripts/isolated.sh COMMAND [ARGUMENT...]
set -euo pipefail
map_user=()
[[ $(id -u) -eq 0 ]] || map_user=(--map-root-user)
exec unshare --net "${map_user[@]}" sh -c 'ip link set lo up && exec "$@"' isolated "$@"
