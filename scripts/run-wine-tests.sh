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

status=0
(cd "$build" && ctest --output-on-failure -j "$PLEXA_JOBS" --timeout 120 "$@") || status=$?

# End this prefix's Wine server before the display goes away.
wineserver -k 2>/dev/null || true
exit "$status"
