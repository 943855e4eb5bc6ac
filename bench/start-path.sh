#!/usr/bin/env bash
# The Host's start path with a stored user default against the same start without one, each run
# in a process of its own: whole-process time and peak memory through farm-bench (A: with the user
# default, B: without), then the start path's own time and peak as the benchmark counts them.
# Usage: bench/start-path.sh [path of plexa_bench]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bench="${1:-$root/build/linux/bin/plexa_bench}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/with" "$work/without"

# The user default as "SAVE AS USER DEFAULT" stores it: the factory document.
PLEXA_BENCH_FOLDER="$work/with" "$bench" --benchmark_filter='^BM_SaveState$' --benchmark_min_time=0 >/dev/null

run=(--benchmark_filter='^BM_HostStartPath$' --benchmark_min_time=0)
if command -v farm-bench >/dev/null; then
    farm-bench -n "${RUNS:-5}" --timeout 900 --vs "env PLEXA_BENCH_FOLDER=$work/without $bench ${run[*]}" \
        -- env PLEXA_BENCH_FOLDER="$work/with" "$bench" "${run[@]}"
fi

for case in with without; do
    echo "== start path $case a user default"
    PLEXA_BENCH_FOLDER="$work/$case" "$bench" "${run[@]}" 2>/dev/null | grep BM_HostStartPath
done
