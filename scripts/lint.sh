#!/usr/bin/env bash
# Checks that every tracked C++ file is formatted with the committed .clang-format, and that the
# sources of the platform, the device, the handset, the tools and the service pass the committed
# .clang-tidy. Needs the compile_commands.json of a configured build (scripts/test.sh makes one).
# Fails on any difference or warning.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${HANDSET_TEST_BUILD:-build-test}

mapfile -t files < <(git ls-files '*.cpp' '*.h')
echo "lint: clang-format on ${#files[@]} files"
clang-format --dry-run -Werror "${files[@]}"

if [ ! -f "$build/compile_commands.json" ]; then
    echo "lint: $build/compile_commands.json is missing; configure the build first" >&2
    exit 1
fi
# The tests are left out: they ship nothing, and leaving them out keeps the lint well inside CI's
# time on a two-core machine.
echo "lint: clang-tidy on the sources of platform, device, handset, tools and service"
areas="$PWD/(platform|device|handset|tools|service)/"
run-clang-tidy-14 -p "$build" -j "$(nproc)" -quiet -header-filter="^$areas" "^$areas.*\\.cpp\$" >"$build/clang-tidy.log" 2>&1 || {
    sed 's/\x1b\[[0-9;]*m//g' "$build/clang-tidy.log" | grep -E "(warning|error):" | sort -u >&2 ||
        cat "$build/clang-tidy.log" >&2
    echo "lint: clang-tidy found faults (full log: $build/clang-tidy.log)" >&2
    exit 1
}
echo "lint: clean"
