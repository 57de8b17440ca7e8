#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) and runs each for a set
# time on its seed corpus in fuzz/corpus/NAME, printing its executions and crashes. A crash leaves
# its input in fuzz/crashes/NAME; keep it in the corpus once its fault is fixed, so that every
# later run replays it.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]     (default: 60 seconds each, every target)
#
# Found inputs that add coverage go to a scratch corpus in the build folder, so a run changes no
# file of the repository. Exits 1 when any target crashed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(tokenizer console rc_script pixel_art registry_import command_line link_file owner_card)
fi
scripts/install-packages.sh
build=${HANDSET_FUZZ_BUILD:-build-fuzz}
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# Light optimisation and no debug information: the tree builds quickly and the targets still run
# fast; a crash report names functions and lines all the same.
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" \
    -DCMAKE_C_FLAGS="-O1 -gline-tables-only" -DHANDSET_FUZZ=ON \
    -DHANDSET_TESTS=OFF -DHANDSET_BENCHMARKS=OFF "${launcher[@]}" >/dev/null
mkdir -p "$build"
cmake --build "$build" --target "${targets[@]/#/fuzz_}" >"$build/fuzz-build.log" 2>&1 || {
    grep -E -A8 "error|FAILED" "$build/fuzz-build.log" | head -60 >&2
    echo "fuzz: the fuzz targets do not build (log: $build/fuzz-build.log)" >&2
    exit 1
}

# The targets take the sanitizers' runtime as a shared library (so that the device modules they
# load share it); libFuzzer's own libraries come first in the link, so the runtime is preloaded.
runtime=$(clang -print-file-name=libclang_rt.asan-x86_64.so)

failed=0
printf '%-16s %10s %8s\n' target executions crashes
for target in "${targets[@]}"; do
    scratch="$build/fuzz-corpus/$target"
    crashes="fuzz/crashes/$target"
    mkdir -p "$scratch" "$crashes"
    log="$build/fuzz-$target.log"
    status=0
    # A crash stops the run; -max_total_time bounds the rest. Leaks count as crashes.
    LD_PRELOAD="$runtime" "$build/bin/fuzz_$target" "$scratch" "fuzz/corpus/$target" -max_total_time="$seconds" \
        -timeout=25 -rss_limit_mb=4096 -artifact_prefix="$crashes/" -print_final_stats=1 \
        >"$log" 2>&1 || status=$?
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    count=$(find "$crashes" -type f | wc -l)
    printf '%-16s %10s %8s\n' "$target" "${executions:-?}" "$count"
    if [ "$status" -ne 0 ] || [ "$count" -ne 0 ]; then
        failed=1
        echo "  $target failed (status $status); log: $log" >&2
        grep -m 5 -E "ERROR|SUMMARY|deadly signal|Test unit written" "$log" >&2 || true
    fi
done
rmdir fuzz/crashes/* fuzz/crashes 2>/dev/null || true
exit "$failed"
