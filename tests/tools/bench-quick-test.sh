#!/usr/bin/env bash
# bench-quick-test.sh SCRIPT STANDIN: runs the quick benchmark run's script against the stand-in
# benchmark program (BenchStandIn.cpp), told to behave in each of its ways, and checks that the
# script passes the clean run and fails each other one, naming what was wrong.
set -u
script="$1"
standin="$2"
failed=0

# check NAME MODE WANTED TEXT: the script passes (WANTED "pass", status 0) or fails (WANTED "fail",
# any other status), and its output holds TEXT.
check() {
    local name="$1" mode="$2" wanted="$3" text="$4" output status
    output="$(PLEXA_STANDIN_BENCH="$mode" bash "$script" "$standin" 2>&1)"
    status=$?
    local got=pass
    [ "$status" -eq 0 ] || got=fail
    if [ "$got" != "$wanted" ] || ! grep -qF -- "$text" <<<"$output"; then
        echo "FAILED: $name: status $status (wanted a $wanted), output should hold \"$text\":" >&2
        sed 's/^/    /' <<<"$output" >&2
        failed=1
    else
        echo "ok: $name"
    fi
}

check "a clean run passes" "" pass "5 benchmarks ran without an error"
check "a benchmark that errors fails the run" error fail "reported an error or skipped: 1"
check "a listed benchmark that reports nothing fails the run" omit fail "omitted"
check "a failure status fails the run" status fail "ended with status 3"

exit "$failed"
