# Build-time settings: precompiled headers, unity batches and a faster linker. None of them changes
# what is compiled or tested; each can be switched off on the command line.
#
# Unity batches put several .cpp files of one target into one compilation, so names at file level
# (static functions, anonymous namespaces, file-local constants) must differ between the files of a
# folder: put helpers in a namespace named after the file, or make them static members. A clash
# shows as a redefinition error; -DPLEXA_UNITY=OFF builds every file on its own to confirm it.
option(PLEXA_PCH "Precompile the JUCE, GoogleTest and standard headers" ON)
option(PLEXA_UNITY "Compile the program's library and the test runner in unity batches" ON)
set(PLEXA_UNITY_BATCH_SIZE 12 CACHE STRING "Source files in one unity batch")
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

# plexa_use_unity(TARGET): compiles TARGET's sources in batches, in the order of its source list.
# In a batch the .cpp files are included files, so GCC takes a class deriving from a file-local
# class (a test fixture in an anonymous namespace) for a header's class: that warning is dropped.
function(plexa_use_unity target)
    if(PLEXA_UNITY)
        set_target_properties(${target} PROPERTIES
            UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE ${PLEXA_UNITY_BATCH_SIZE})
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
