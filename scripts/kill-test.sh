#!/usr/bin/env bash
# The kill test by hand: N SIGKILLs (default 1000) of a busy `handset run` at random moments and
# during image creation, each followed by an integrity check of the store, a boot and a check that
# no acknowledged write was lost. Prints the figures and the seed; exits 1 on any damage or loss.
#
#   scripts/kill-test.sh [N] [SEED]
set -euo pipefail
cd "$(dirname "$0")/.."
kills=${1:-1000}
seed=${2:-}
scripts/install-packages.sh
build=${HANDSET_TEST_BUILD:-build-test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHANDSET_SANITIZE=ON >/dev/null
cmake --build "$build" --target kill_harness handset >/dev/null
arguments=(--kills "$kills")
if [ -n "$seed" ]; then
    arguments+=(--seed "$seed")
fi
exec "$build/bin/kill_harness" "$build/bin/handset" "${arguments[@]}"
