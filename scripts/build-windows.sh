#!/usr/bin/env bash
# The Windows build (MinGW-w64) and its Wine prefix: build-windows.sh BUILD_DIR
# Fetches and builds the image libraries first (scripts/build-mingw-image-libs.sh), then configures
# and builds the program and its tests, then makes the Wine prefix the tests will run in.
# build-and-test.sh runs it beside the Linux builds and tests, at the lowest priority.
source "$(dirname "$0")/common.sh"

build="$(mkdir -p "$1" && cd "$1" && pwd)"

# Run beside other work at low priority (PLEXA_BESIDE=1, in a session of its own), where the kernel
# groups processes by session and shares the cores between the groups whatever their nice values,
# the session's group is made nice as well.
if [ "${PLEXA_BESIDE:-0}" = 1 ] && [ -w /proc/self/autogroup ]; then
    echo 19 >/proc/self/autogroup 2>/dev/null || true
fi

"$PLEXA_ROOT/scripts/build-mingw-image-libs.sh" "$build/deps"

# No debug information, and -O1: that compiles in two thirds of the time -O2 takes, and the tests
# under Wine run as fast (they wait on Wine, not on our code).
configure_build "$build" -DCMAKE_TOOLCHAIN_FILE="$PLEXA_ROOT/cmake/toolchain-mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O1 -DNDEBUG" \
    -DPLEXA_WERROR=ON -DPLEXA_BUILD_BENCH=OFF
# Beside other builds, a new compilation starts only while the machine's load leaves room for it
# (one always runs): that keeps the memory of several large compilations at once off the machine.
cmake --build "$build" -j "$PLEXA_JOBS" -- -l "$PLEXA_JOBS"

# The prefix needs a display; made now, the test step does not wait for it. A private X server
# looks for a free display number from 200 up, away from those of the tests running meanwhile.
PLEXA_FIRST_DISPLAY=200 with_display \
    bash -c 'source "$1/scripts/common.sh"; wine_environment "$2/wineprefix"; wine_prepare_prefix' \
    _ "$PLEXA_ROOT" "$build"
