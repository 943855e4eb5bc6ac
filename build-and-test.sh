#!/usr/bin/env bash
# Installs what is missing, builds the program and its tests, and runs the whole test suite:
# the Linux build, the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer,
# the unit-link and upgrader MIDI tests built with ThreadSanitizer, and the Windows build (MinGW-w64) with its
# tests run under Wine. Tests with windows run under Xvfb.
source "$(dirname "$0")/scripts/common.sh"

ensure_packages "${PLEXA_BUILD_PACKAGES[@]}" "${PLEXA_WINDOWS_PACKAGES[@]}"
ensure_curl

run_ctest() {
    local dir="$1"; shift
    (cd "$dir" && with_display ctest --output-on-failure -j "$PLEXA_JOBS" "$@")
}

echo "== Linux build"
configure_build "$PLEXA_ROOT/build/linux" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLEXA_WERROR=ON
cmake --build "$PLEXA_ROOT/build/linux" -j "$PLEXA_JOBS"
run_ctest "$PLEXA_ROOT/build/linux"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
configure_build "$PLEXA_ROOT/build/asan" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DPLEXA_WERROR=ON \
    -DPLEXA_SANITIZE=address,undefined -DPLEXA_BUILD_BENCH=OFF -DPLEXA_TEST_TIMEOUT=900
cmake --build "$PLEXA_ROOT/build/asan" -j "$PLEXA_JOBS"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 run_ctest "$PLEXA_ROOT/build/asan"

echo "== ThreadSanitizer build of the unit-link and upgrader MIDI tests"
configure_build "$PLEXA_ROOT/build/tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLEXA_WERROR=ON \
    -DPLEXA_SANITIZE=thread -DPLEXA_BUILD_BENCH=OFF -DPLEXA_BUILD_APP=OFF -DPLEXA_TEST_TIMEOUT=600
cmake --build "$PLEXA_ROOT/build/tsan" -j "$PLEXA_JOBS"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" run_ctest "$PLEXA_ROOT/build/tsan" -R '^(Link|UpgraderMidi)'

echo "== Windows build (MinGW-w64), tests under Wine"
"$PLEXA_ROOT/scripts/build-mingw-image-libs.sh" "$PLEXA_ROOT/build/win/deps"
configure_build "$PLEXA_ROOT/build/win" -DCMAKE_TOOLCHAIN_FILE="$PLEXA_ROOT/cmake/toolchain-mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DPLEXA_WERROR=ON -DPLEXA_BUILD_BENCH=OFF
cmake --build "$PLEXA_ROOT/build/win" -j "$PLEXA_JOBS"
with_display "$PLEXA_ROOT/scripts/run-wine-tests.sh" "$PLEXA_ROOT/build/win"
