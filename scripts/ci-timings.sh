#!/usr/bin/env bash
# Wall times of the steps of a test run.
#
# Sourced by build-and-test.sh: `timed STEP COMMAND...` runs a command and records how long it took;
# when the run ends, passed or failed, the table of all steps is printed, so every CI log ends with
# it. Run on its own, `ci-timings.sh FILE` prints the table of a file recorded earlier.
#
# The file has one line per step: name, seconds, "ok" or the command's exit status, and "beside"
# for a step that ran beside the others.

# timings_print FILE: the table, with the total and what the machine had to work with.
timings_print() {
    local file="$1"
    [ -s "$file" ] || return 0
    echo
    echo "== Step times (wall clock; $(nproc) cores; load average $(cut -d' ' -f1-3 /proc/loadavg))"
    awk -F'\t' '
        { if ($4 != "beside") total += $2
          printf "  %-52s %4d:%02d  %s\n", $1, int($2 / 60), $2 % 60, $3 }
        END { printf "  %-52s %4d:%02d\n", "Total", int(total / 60), total % 60 }' "$file"
}

# timings_begin FILE: starts a new table in FILE and prints it when the shell exits.
timings_begin() {
    PLEXA_TIMINGS_FILE="$1"
    mkdir -p "$(dirname "$PLEXA_TIMINGS_FILE")"
    : >"$PLEXA_TIMINGS_FILE"
    trap 'timings_print "$PLEXA_TIMINGS_FILE"' EXIT
}

# timed STEP COMMAND...: runs COMMAND, records its wall time under STEP, returns its status.
timed() {
    local step="$1"; shift
    local start=$SECONDS status=0
    echo "== $step"
    # In a subshell of its own, so `set -e` still stops a step made of several commands at the
    # first that fails (it would not within `cmd || status=$?`).
    set +e
    (set -e; "$@")
    status=$?
    set -e
    timings_record "$step" $((SECONDS - start)) "$status"
    return "$status"
}

# timings_record STEP SECONDS STATUS [beside]: adds a step timed by the caller. A step marked
# "beside" ran beside the others: it is shown but not added to the total.
timings_record() {
    local outcome=ok
    [ "$3" -eq 0 ] || outcome="failed ($3)"
    printf '%s\t%d\t%s\t%s\n' "$1" "$2" "$outcome" "${4:-}" >>"$PLEXA_TIMINGS_FILE"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    [ $# -eq 1 ] || { echo "Usage: $0 TIMINGS_FILE" >&2; exit 2; }
    timings_print "$1"
fi
