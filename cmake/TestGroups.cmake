# Registers a GoogleTest runner's tests with CTest one test suite at a time.
#
# Each CTest test runs one suite's tests in one process: a process per test paid JUCE's start-up,
# the shared Host's factory document and, in the sanitizer builds, the shadow memory again for
# every test, which made up most of the tests' time. Tests that click into a real window or read
# it from the screen (their names end in "_RealWindow") form a group of their own within their
# suite, so only their process takes a screen of its own (an X server on Linux, a desktop on
# Windows; see TestMain.cpp). A group's time limit is the per-test limit times its number of tests,
# at most four times the per-test limit.
#
# The tests are listed when CTest runs (by the emulator, Wine, in a cross build), and the listing
# is kept until the runner is rebuilt.
set(PLEXA_TEST_GROUPS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TestGroupsDiscover.cmake)

# plexa_add_test_groups(TARGET TIMEOUT): the suites of TARGET as CTest tests.
function(plexa_add_test_groups target timeout)
    set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_groups")
    get_property(emulator TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR)
    file(GENERATE OUTPUT "${base}_include.cmake" CONTENT
"set(PLEXA_GROUPS_EXECUTABLE [==[$<TARGET_FILE:${target}>]==])
set(PLEXA_GROUPS_EMULATOR [==[${emulator}]==])
set(PLEXA_GROUPS_WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(PLEXA_GROUPS_TIMEOUT ${timeout})
set(PLEXA_GROUPS_LIST_FILE [==[${base}_list.cmake]==])
include([==[${PLEXA_TEST_GROUPS_SCRIPT}]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()
