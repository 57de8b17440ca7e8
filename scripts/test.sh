#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs all tests, then
# the browser test of the web page.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-packages.sh
build=${HANDSET_TEST_BUILD:-build-test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHANDSET_SANITIZE=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
# Each fuzz target for a few seconds on its corpus (the inputs kept from earlier runs included),
# so that a parser that starts to crash fails the test command.
scripts/fuzz.sh "${HANDSET_FUZZ_SECONDS:-3}"
scripts/web-test.sh "$build"
