#!/usr/bin/env bash
# Time from the program's start to the first paint of its window, with a stored user default and
# without one, under a private Xvfb. Each run starts the built program, waits until its window is
# mapped on the display and ends it. The stored default goes into the settings file the program
# reads (its common settings folder; an existing file there is put back afterwards).
# Usage: bench/first-paint.sh [program] [plexa_bench]    (runs: RUNS, default 5)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
program="${1:-$root/build/linux/bin/Taldo-M Plexa}"
bench="${2:-$root/build/linux/bin/plexa_bench}"
runs="${RUNS:-5}"

if [ -z "${FIRST_PAINT_DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" env FIRST_PAINT_DISPLAY=1 "$0" "$program" "$bench"
fi

settings="/var/Quorlax/TaldoM/TaldoM.conf"   # JUCE's common settings folder on Linux
work="$(mktemp -d)"
backup=""
if [ -e "$settings" ]; then backup="$work/backup.conf"; cp -p "$settings" "$backup"; fi
restore() {
    rm -f "$settings"
    if [ -n "$backup" ]; then cp -p "$backup" "$settings"; fi
    rm -rf "$work"
}
trap restore EXIT

PLEXA_BENCH_FOLDER="$work/default" "$bench" --benchmark_filter='^BM_SaveState$' --benchmark_min_time=0 >/dev/null
stored="$work/default/Quorlax/TaldoM/TaldoM.conf"

# Milliseconds from start until a window titled with the program's name is viewable.
time_to_window() {
    local start now pid
    start=$(date +%s%N)
    "$program" >/dev/null 2>&1 &
    pid=$!
    until xwininfo -root -tree 2>/dev/null | grep -q '"Taldo-M'; do
        if ! kill -0 "$pid" 2>/dev/null; then echo "program ended without a window" >&2; return 1; fi
        sleep 0.005
    done
    now=$(date +%s%N)
    kill "$pid"; wait "$pid" 2>/dev/null || true
    echo $(( (now - start) / 1000000 ))
}

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

mkdir -p "$(dirname "$settings")"
declare -A result
for case in with without; do
    times=()
    for ((i = 0; i < runs; i++)); do
        if [ "$case" = with ]; then cp "$stored" "$settings"; else rm -f "$settings"; fi
        times+=("$(time_to_window)")
    done
    result[$case]="$(printf '%s\n' "${times[@]}" | median)"
    echo "first paint $case a user default: median ${result[$case]} ms (${times[*]})"
done
awk -v a="${result[with]}" -v b="${result[without]}" 'BEGIN { printf "ratio with/without: %.2f\n", a / b }'
