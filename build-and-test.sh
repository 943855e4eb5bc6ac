#!/usr/bin/env bash
# Installs what is missing, builds the program and its tests, and runs the whole test suite:
# the Linux build (with every benchmark run once, to catch one that errors), the same tests built
# with AddressSanitizer and UndefinedBehaviorSanitizer, the unit-link, upgrader MIDI and firmware
# server tests built with ThreadSanitizer, and the Windows build (MinGW-w64) with its tests run
# under Wine. Tests with windows run under Xvfb. Ends with the wall time of each step.
source "$(dirname "$0")/scripts/common.sh"
source "$PLEXA_ROOT/scripts/ci-timings.sh"

timings_begin "$PLEXA_ROOT/build/step-times.tsv"

install_packages() {
    ensure_packages "${PLEXA_BUILD_PACKAGES[@]}" "${PLEXA_WINDOWS_PACKAGES[@]}"
    ensure_curl
}
timed "Packages" install_packages
timed "Include floors" "$PLEXA_ROOT/scripts/include-floors.sh"

# The test builds carry line tables only (-g1): enough for the sanitizers' and debuggers' stack
# traces, and much less for the compiler and the linker to write than full debug information.
release_lines=("-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
debug_lines=("-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1")
tsan_lines=("-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG")

# The tests build documents of about a hundred thousand elements over and over; on virtual
# machines the page faults of that much fresh memory cost more than building it. Told to, glibc's
# malloc asks for transparent huge pages (granted where the kernel's setting is "madvise" or
# "always"), which took over a third off the tests' time here. The sanitizers' allocators ignore it.
#
# run_ctest DIR JOBS [ctest args...]: the build's tests, JOBS test processes at a time. Many of the
# plain build's tests wait on real time (a hanging tool, a slow server); the sanitizer builds'
# tests keep their cores busy and run one per core.
run_ctest() {
    local dir="$1" jobs="$2"; shift 2
    (cd "$dir" && GLIBC_TUNABLES="${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1" \
        with_display ctest --output-on-failure -j "$jobs" "$@")
}

# The Windows build runs beside the Linux builds and tests, at the lowest priority: it takes only
# what they leave idle (tests waiting on time, a link on one core, the download of the image
# libraries' sources), so it costs them next to nothing and is mostly done when they are.
windows_log="$PLEXA_ROOT/build/win/build.log"
mkdir -p "$(dirname "$windows_log")"
windows_start=$(date +%s)
# In a process group of its own (setsid), so a run that stops early can end all of it.
PLEXA_BESIDE=1 setsid nice -n 19 "$PLEXA_ROOT/scripts/build-windows.sh" "$PLEXA_ROOT/build/win" >"$windows_log" 2>&1 &
windows_pid=$!
on_exit() {
    [ -z "$windows_pid" ] || kill -- "-$windows_pid" 2>/dev/null || true
    timings_print "$PLEXA_TIMINGS_FILE"
}
trap on_exit EXIT

build_linux() {
    configure_build "$PLEXA_ROOT/build/linux" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLEXA_WERROR=ON \
        "${release_lines[@]}"
    cmake --build "$PLEXA_ROOT/build/linux" -j "$PLEXA_JOBS"
}
timed "Linux build" build_linux
timed "Linux tests" run_ctest "$PLEXA_ROOT/build/linux" "$(waiting_test_jobs)"
# Every benchmark once, quickly: a benchmark that errors or skips fails the run; its timings gate nothing.
timed "Benchmarks, quick run (errors only)" "$PLEXA_ROOT/scripts/bench-quick.sh" "$PLEXA_ROOT/build/linux/bin/plexa_bench"

build_asan() {
    configure_build "$PLEXA_ROOT/build/asan" -DCMAKE_BUILD_TYPE=Debug -DPLEXA_WERROR=ON \
        "${debug_lines[@]}" \
        -DPLEXA_SANITIZE=address,undefined -DPLEXA_BUILD_BENCH=OFF -DPLEXA_TEST_TIMEOUT=900
    cmake --build "$PLEXA_ROOT/build/asan" -j "$PLEXA_JOBS"
}
timed "AddressSanitizer + UBSan build" build_asan
seed_test_costs "$PLEXA_ROOT/build/linux" "$PLEXA_ROOT/build/asan"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    timed "AddressSanitizer + UBSan tests" run_ctest "$PLEXA_ROOT/build/asan" "$PLEXA_JOBS"

# Only the unit-link, upgrader MIDI and firmware server tests run under ThreadSanitizer (the threads
# of the MIDI callbacks, and of the requests to the server with their watchdogs and stops), so only
# their folders are compiled into its runner; the check below makes sure none of those tests lives
# elsewhere.
tsan_groups='^(Link|UpgraderMidi|FirmwareServer|FirmwareDownloadTest|FirmwareCatalogueFetch|SecureServer|ServerStop|RelativeRedirect|ServerNameLookup)'
tsan_filter='Link*:UpgraderMidi*:FirmwareServer.*:FirmwareDownloadTest.*:FirmwareCatalogueFetch.*:SecureServer*:ServerStop*:RelativeRedirect.*:ServerNameLookup.*'
build_tsan() {
    configure_build "$PLEXA_ROOT/build/tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLEXA_WERROR=ON \
        "${tsan_lines[@]}" \
        -DPLEXA_SANITIZE=thread -DPLEXA_BUILD_BENCH=OFF -DPLEXA_BUILD_APP=OFF -DPLEXA_TEST_TIMEOUT=600 \
        "-DPLEXA_TEST_FOLDERS=unitlink;upgrader"
    cmake --build "$PLEXA_ROOT/build/tsan" -j "$PLEXA_JOBS"
    "$PLEXA_ROOT/scripts/same-tests.sh" "$tsan_filter" "$PLEXA_ROOT/build/linux/bin/plexa_tests" \
        "$PLEXA_ROOT/build/tsan/bin/plexa_tests"
}
timed "ThreadSanitizer build (unit-link, upgrader MIDI, firmware server)" build_tsan
# The times of the other sanitizer build order these groups best.
seed_test_costs "$PLEXA_ROOT/build/asan" "$PLEXA_ROOT/build/tsan"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    timed "ThreadSanitizer tests" run_ctest "$PLEXA_ROOT/build/tsan" "$PLEXA_JOBS" -R "$tsan_groups"

# The Windows build: the wait for it is a step; how long it took beside the others is shown too.
echo "== Windows build (MinGW-w64)"
wait_start=$SECONDS
windows_status=0
wait "$windows_pid" || windows_status=$?
windows_pid=""
cat "$windows_log"
# It ended when it last wrote to its log.
timings_record "Windows build (MinGW-w64), beside the steps above" \
    $(($(stat -c %Y "$windows_log") - windows_start)) "$windows_status" beside
timings_record "Windows build (MinGW-w64), waited for" $((SECONDS - wait_start)) "$windows_status"
[ "$windows_status" -eq 0 ] || exit "$windows_status"

seed_test_costs "$PLEXA_ROOT/build/linux" "$PLEXA_ROOT/build/win"
timed "Windows tests under Wine" with_display "$PLEXA_ROOT/scripts/run-wine-tests.sh" "$PLEXA_ROOT/build/win"
