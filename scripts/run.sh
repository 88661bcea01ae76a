#!/usr/bin/env bash
# Installs what is missing, builds the service and starts it on port 8080.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DFLIPBOOK_TESTS=OFF
cmake --build build --target flipbook
exec build/flipbook "$@"
