#!/usr/bin/env bash
# bench-quick.sh BENCH_EXECUTABLE: runs every benchmark once in the quick mode (one repetition, a
# tiny minimum time, PLEXA_BENCH_QUICK=1 for the benchmarks that wait on the real clock) and fails
# when one of them reports an error or skips, or when one that is registered did not report at all.
# The timings of this run mean nothing and gate nothing: it only shows that every benchmark still
# runs its road to the end.
set -euo pipefail
bench="$1"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

PLEXA_BENCH_QUICK=1 "$bench" --benchmark_list_tests=true | sort >"$out/registered"

status=0
PLEXA_BENCH_QUICK=1 "$bench" --benchmark_min_time=0.001 --benchmark_repetitions=1 \
    --benchmark_format=console --benchmark_out_format=json --benchmark_out="$out/results.json" || status=$?
if [ "$status" -ne 0 ]; then
    echo "The benchmarks ended with status $status" >&2
    exit 1
fi

# One line per field in the library's JSON report.
sed -n 's/^ *"name": "\(.*\)",$/\1/p' "$out/results.json" | sort >"$out/reported"
errors="$(grep -c '"error_occurred": true' "$out/results.json" || true)"
missing="$(comm -23 "$out/registered" "$out/reported")"

if [ "$errors" -ne 0 ] || [ -n "$missing" ]; then
    [ "$errors" -eq 0 ] || echo "Benchmarks that reported an error or skipped: $errors (ERROR OCCURRED above)" >&2
    [ -z "$missing" ] || { echo "Benchmarks that reported nothing:" >&2; echo "$missing" >&2; }
    exit 1
fi
echo "$(wc -l <"$out/registered") benchmarks ran without an error"
