#!/usr/bin/env bash
# Installs what is missing, builds the service in build/ and runs it in the foreground on port
# 8080. The tests build in folders of their own (scripts/test.sh), so neither command undoes
# the other's build.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DFLIPBOOK_TESTS=OFF > /dev/null
cmake --build build --target flipbook

cat <<'EOF'

flipbook is starting on port 8080. In a second terminal:
    curl localhost:8080/parrot     plays an animation until Ctrl-C
    curl localhost:8080/list       names every animation
Press Ctrl-C here to stop the service.

EOF
exec build/flipbook "$@"
