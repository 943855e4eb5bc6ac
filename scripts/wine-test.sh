#!/usr/bin/env bash
# Runs a Windows test program under Wine for CTest: wine-test.sh PROGRAM [ARGS...]
# The program's output goes through a file, printed once the program has ended. A test that starts a
# console program makes Wine start a console host, which inherits the test's output; now and then
# that host outlives the test, and CTest, reading the output straight, would wait for it until the
# test's time limit.
set -uo pipefail
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
wine "$@" >"$out" 2>&1 </dev/null
status=$?
cat "$out"
exit "$status"
