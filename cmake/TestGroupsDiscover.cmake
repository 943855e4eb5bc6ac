# Run by CTest (see TestGroups.cmake): lists the runner's tests when the runner is newer than the
# kept listing, and adds one CTest test per group.
if(NOT EXISTS "${PLEXA_GROUPS_EXECUTABLE}")
    add_test(plexa_tests_NOT_BUILT "${PLEXA_GROUPS_EXECUTABLE}")
    return()
endif()

if(NOT EXISTS "${PLEXA_GROUPS_LIST_FILE}" OR "${PLEXA_GROUPS_EXECUTABLE}" IS_NEWER_THAN "${PLEXA_GROUPS_LIST_FILE}")
    execute_process(
        COMMAND ${PLEXA_GROUPS_EMULATOR} "${PLEXA_GROUPS_EXECUTABLE}" --gtest_list_tests
        WORKING_DIRECTORY "${PLEXA_GROUPS_WORKING_DIRECTORY}"
        TIMEOUT 120
        OUTPUT_VARIABLE listing
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "Listing the tests of ${PLEXA_GROUPS_EXECUTABLE} failed (${status}):\n${listing}")
    endif()

    # "Suite." lines, then "  Test" lines; parameterised ones carry a "# ..." comment.
    string(REPLACE ";" "\\;" listing "${listing}")
    string(REPLACE "\r" "" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    set(groups "")
    set(suite "")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE " *#.*$" "" line "${line}")
        if(line MATCHES "^([^ ]+)\\.$")
            set(suite "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^  ([^ ]+)$" AND NOT suite STREQUAL "")
            set(test "${CMAKE_MATCH_1}")
            if(test MATCHES "^DISABLED_" OR suite MATCHES "^DISABLED_")
                continue()
            endif()
            if(test MATCHES "_RealWindow$")
                set(group "${suite}_RealWindow")
            else()
                set(group "${suite}")
            endif()
            string(MAKE_C_IDENTIFIER "${group}" key)
            if(NOT DEFINED "members_${key}")
                list(APPEND groups "${group}")
                set("members_${key}" "")
            endif()
            list(APPEND "members_${key}" "${suite}.${test}")
        endif()
    endforeach()

    set(content "")
    foreach(group IN LISTS groups)
        string(MAKE_C_IDENTIFIER "${group}" key)
        list(LENGTH "members_${key}" count)
        if(count GREATER 4)
            set(count 4)
        endif()
        math(EXPR limit "${PLEXA_GROUPS_TIMEOUT} * ${count}")
        list(JOIN "members_${key}" ":" filter)
        string(APPEND content
            "add_test([==[${group}]==] ${PLEXA_GROUPS_EMULATOR} [==[${PLEXA_GROUPS_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
            "set_tests_properties([==[${group}]==] PROPERTIES WORKING_DIRECTORY [==[${PLEXA_GROUPS_WORKING_DIRECTORY}]==] TIMEOUT ${limit})\n")
    endforeach()
    file(WRITE "${PLEXA_GROUPS_LIST_FILE}" "${content}")
endif()

include("${PLEXA_GROUPS_LIST_FILE}")
