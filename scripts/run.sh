#!/usr/bin/env bash
# Builds the handset and boots it with the system installed, in real time, reading console
# commands from standard input. Arguments go to `handset run` (for instance --image DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-packages.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
exec build/bin/handset run "$@"
