#!/usr/bin/env bash
# Runs the Windows build's tests under Wine: run-wine-tests.sh BUILD_DIR [ctest args...]
# Needs an X display (Wine loses messages posted from other threads without one, so timers would
# never fire): build-and-test.sh runs it inside Xvfb. The Wine prefix lives in the build folder.
source "$(dirname "$0")/common.sh"

build="$(cd "$1" && pwd)"; shift
wine_environment "$build/wineprefix"

# Make the prefix before the test runner is first started (ctest lists the tests through Wine).
wine_prepare_prefix

# One Wine server for the whole run: every test is a process of its own, and a server kept alive
# makes each start take well under a second instead of several.
wineserver -p

# Start Wine's own background processes (services, device and RPC hosts, the desktop process)
# away from ctest, and keep them running: started by a test they would inherit its output pipes
# and hold them open after the test ended, so ctest would wait for the pipe until its time limit.
# The desktop process ends whenever no program is attached to it, so a silent keeper stays attached
# for the whole run.
rm -f "$WINEPREFIX/drive_c/plexa-keeper-ready"
wine cmd /c "type nul > C:\plexa-keeper-ready & ping -n 100000 127.0.0.1 >nul" >/dev/null 2>&1 </dev/null &
for _ in $(seq 150); do
    [ -f "$WINEPREFIX/drive_c/plexa-keeper-ready" ] && break
    sleep 0.2
done

status=0
# Most of the time of a test under Wine is spent waiting on Wine.
# A test process that Wine itself fails to start (seen rarely on a loaded machine) gets one more
# run; a test that fails twice fails the run.
(cd "$build" && ctest --output-on-failure -j "$(waiting_test_jobs)" --repeat until-pass:2 "$@") || status=$?

# End this prefix's Wine server, the keeper with it, before the display goes away.
wineserver -k 2>/dev/null || true
wait
exit "$status"
