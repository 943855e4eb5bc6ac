# Build-time settings: precompiled headers, unity batches and a faster linker. None of them changes
# what is compiled or tested; each can be switched off on the command line.
#
# Unity batches put several .cpp files of one target into one compilation. Loading the precompiled
# header costs a compilation several seconds, more than most of our files take themselves, so
# every folder of the program's library (src/document, src/editor, ...), of the test runner
# (tests/shell, tests/editor, ...) and of the benchmarks is one batch: always the same files, so a
# new file can clash only with the files of its own folder and never regroups the others. Rules:
# - Names at file level, the anonymous namespace included, differ between the files of a folder
#   (a second definition is an error). A helper that two files need goes once into a header
#   (for the tests, into tests/support).
# - A file-level `using namespace` reaches every file after it in the batch: open only the
#   project's namespaces that way (NsTaldo, quorlax, PlexaTest, a folder's fixture namespace) and
#   name no file-local helper or type like something they hold. A narrower one
#   (NsTaldo::UnitMessages, with `commit`, `store`, `status`) opens inside a namespace of the
#   file's own that holds its tests too, as tests/unitlink/UnitMessagesTest.cpp does.
# - Safe by construction for a test file: after the #includes, put the whole file in
#   `namespace <FileName> { }`, as tests/editor/SharedTestHostTest.cpp does.
# -DPLEXA_UNITY=OFF builds every file on its own, to tell a clash from a real error; a file that
# cannot follow the rules is left out of its batch with
# set_source_files_properties(FILE PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON) beside its target.
option(PLEXA_PCH "Precompile the JUCE, GoogleTest and standard headers" ON)
option(PLEXA_UNITY "Compile the library, the test runner and the benchmarks in unity batches" ON)
set(PLEXA_LINKER auto CACHE STRING
    "Linker of native builds: auto (mold, else gold, else the compiler's default), mold, gold or default")

# The headers nearly every file of the program includes. JUCE's GUI headers pull in juce_core,
# juce_events, juce_graphics and juce_data_structures; the modules used by only a few files
# (juce_opengl, juce_gui_extra, juce_audio_devices) stay out, so the header stays small to load.
set(PLEXA_PCH_HEADERS
    <algorithm> <array> <atomic> <cstddef> <cstring> <functional> <limits> <map> <memory>
    <mutex> <optional> <set> <string> <thread> <vector>
    <juce_core/juce_core.h>
    <juce_data_structures/juce_data_structures.h>
    <juce_events/juce_events.h>
    <juce_gui_basics/juce_gui_basics.h>
    <juce_audio_basics/juce_audio_basics.h>)

# plexa_use_pch(TARGET [EXTRA_HEADERS...]): gives TARGET its own precompiled header.
function(plexa_use_pch target)
    if(PLEXA_PCH)
        target_precompile_headers(${target} PRIVATE ${PLEXA_PCH_HEADERS} ${ARGN})
    endif()
endfunction()

# plexa_reuse_pch(TARGET FROM): TARGET compiles with the same flags as FROM and uses its header.
function(plexa_reuse_pch target from)
    if(PLEXA_PCH)
        target_precompile_headers(${target} REUSE_FROM ${from})
    endif()
endfunction()

# plexa_use_unity_by_folder(TARGET BASE_DIR): one batch per folder of TARGET's sources under
# BASE_DIR (see the rules above). In a batch the .cpp files are included files, so GCC takes a
# class deriving from a file-local class (a test fixture in an anonymous namespace) for a header's
# class: that warning is dropped.
function(plexa_use_unity_by_folder target base)
    if(PLEXA_UNITY)
        get_target_property(sources ${target} SOURCES)
        foreach(source IN LISTS sources)
            get_filename_component(folder "${source}" ABSOLUTE)
            get_filename_component(folder "${folder}" DIRECTORY)
            file(RELATIVE_PATH group "${base}" "${folder}")
            string(MAKE_C_IDENTIFIER "folder_${group}" group)
            string(REGEX REPLACE "_$" "" group "${group}")
            set_property(SOURCE "${source}" PROPERTY UNITY_GROUP ${group})
        endforeach()
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
        endif()
    endif()
endfunction()

# Linking the test runner and the program with their debug information takes the default linker
# several seconds each; mold (or gold) does it in a fraction. The MinGW build keeps its own linker.
if(NOT CMAKE_CROSSCOMPILING AND NOT PLEXA_LINKER STREQUAL "default")
    include(CheckLinkerFlag)
    if(PLEXA_LINKER STREQUAL "auto")
        set(plexa_linker_candidates mold gold)
    else()
        set(plexa_linker_candidates ${PLEXA_LINKER})
    endif()
    foreach(linker IN LISTS plexa_linker_candidates)
        check_linker_flag(CXX "-fuse-ld=${linker}" PLEXA_LINKER_${linker}_WORKS)
        if(PLEXA_LINKER_${linker}_WORKS)
            add_link_options(-fuse-ld=${linker})
            message(STATUS "Linking with ${linker}")
            break()
        endif()
    endforeach()
    if(NOT PLEXA_LINKER STREQUAL "auto" AND NOT PLEXA_LINKER_${PLEXA_LINKER}_WORKS)
        message(FATAL_ERROR "The linker '${PLEXA_LINKER}' does not work with ${CMAKE_CXX_COMPILER}")
    endif()
endif()
