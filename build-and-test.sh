#!/usr/bin/env bash
# Installs what is missing, builds the program and its tests, and runs the whole test suite:
# the Linux build, the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer,
# the unit-link and upgrader MIDI tests built with ThreadSanitizer, and the Windows build
# (MinGW-w64) with its tests run under Wine. Tests with windows run under Xvfb. Ends with the wall
# time of each step.
source "$(dirname "$0")/scripts/common.sh"
source "$PLEXA_ROOT/scripts/ci-timings.sh"

timings_begin "$PLEXA_ROOT/build/step-times.tsv"

install_packages() {
    ensure_packages "${PLEXA_BUILD_PACKAGES[@]}" "${PLEXA_WINDOWS_PACKAGES[@]}"
    ensure_curl
}
timed "Packages" install_packages

# The test builds carry line tables only (-g1): enough for the sanitizers' and debuggers' stack
# traces, and much less for the compiler and the linker to write than full debug information.
release_lines=("-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
debug_lines=("-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1")
tsan_lines=("-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG")
# The Windows build, which has no debug information, is optimised as much as the Linux one (-O2).
windows_release=("-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG")

run_ctest() {
    local dir="$1"; shift
    (cd "$dir" && with_display ctest --output-on-failure -j "$PLEXA_JOBS" "$@")
}

# The Windows build's image libraries are fetched and built meanwhile: most of that time is spent
# waiting on Debian's archive, not on the cores.
image_libs_log="$PLEXA_ROOT/build/win/image-libs.log"
mkdir -p "$(dirname "$image_libs_log")"
image_libs_start=$SECONDS
# In a process group of its own (setsid), so a run that stops early can end all of it.
setsid "$PLEXA_ROOT/scripts/build-mingw-image-libs.sh" "$PLEXA_ROOT/build/win/deps" >"$image_libs_log" 2>&1 &
image_libs_pid=$!
on_exit() {
    [ -z "$image_libs_pid" ] || kill -- "-$image_libs_pid" 2>/dev/null || true
    timings_print "$PLEXA_TIMINGS_FILE"
}
trap on_exit EXIT

build_linux() {
    configure_build "$PLEXA_ROOT/build/linux" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLEXA_WERROR=ON \
        "${release_lines[@]}"
    cmake --build "$PLEXA_ROOT/build/linux" -j "$PLEXA_JOBS"
}
timed "Linux build" build_linux
timed "Linux tests" run_ctest "$PLEXA_ROOT/build/linux"

build_asan() {
    configure_build "$PLEXA_ROOT/build/asan" -DCMAKE_BUILD_TYPE=Debug -DPLEXA_WERROR=ON \
        "${debug_lines[@]}" \
        -DPLEXA_SANITIZE=address,undefined -DPLEXA_BUILD_BENCH=OFF -DPLEXA_TEST_TIMEOUT=900
    cmake --build "$PLEXA_ROOT/build/asan" -j "$PLEXA_JOBS"
}
timed "AddressSanitizer + UBSan build" build_asan
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    timed "AddressSanitizer + UBSan tests" run_ctest "$PLEXA_ROOT/build/asan"

# Only the unit-link and upgrader MIDI tests run under ThreadSanitizer, so only their folders are
# compiled into its runner; the check below makes sure none of those tests lives elsewhere.
build_tsan() {
    configure_build "$PLEXA_ROOT/build/tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLEXA_WERROR=ON \
        "${tsan_lines[@]}" \
        -DPLEXA_SANITIZE=thread -DPLEXA_BUILD_BENCH=OFF -DPLEXA_BUILD_APP=OFF -DPLEXA_TEST_TIMEOUT=600 \
        "-DPLEXA_TEST_FOLDERS=unitlink;upgrader"
    cmake --build "$PLEXA_ROOT/build/tsan" -j "$PLEXA_JOBS"
    "$PLEXA_ROOT/scripts/same-tests.sh" 'Link*:UpgraderMidi*' "$PLEXA_ROOT/build/linux/bin/plexa_tests" \
        "$PLEXA_ROOT/build/tsan/bin/plexa_tests"
}
timed "ThreadSanitizer build (unit-link, upgrader MIDI)" build_tsan
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    timed "ThreadSanitizer tests" run_ctest "$PLEXA_ROOT/build/tsan" -R '^(Link|UpgraderMidi)'

# The image libraries: the wait for them is a step; how long they took beside the others is shown.
echo "== Windows image libraries"
wait_start=$SECONDS
image_libs_status=0
wait "$image_libs_pid" || image_libs_status=$?
image_libs_pid=""
timings_record "Windows image libraries (waited for)" $((SECONDS - wait_start)) "$image_libs_status"
echo "Image libraries ready $((SECONDS - image_libs_start)) s after they were started"
if [ "$image_libs_status" -ne 0 ]; then cat "$image_libs_log" >&2; exit "$image_libs_status"; fi
tail -n 1 "$image_libs_log"

build_windows() {
    configure_build "$PLEXA_ROOT/build/win" -DCMAKE_TOOLCHAIN_FILE="$PLEXA_ROOT/cmake/toolchain-mingw-w64.cmake" \
        -DCMAKE_BUILD_TYPE=Release "${windows_release[@]}" -DPLEXA_WERROR=ON -DPLEXA_BUILD_BENCH=OFF
    cmake --build "$PLEXA_ROOT/build/win" -j "$PLEXA_JOBS"
}
timed "Windows build (MinGW-w64)" build_windows
timed "Windows tests under Wine" with_display "$PLEXA_ROOT/scripts/run-wine-tests.sh" "$PLEXA_ROOT/build/win"
