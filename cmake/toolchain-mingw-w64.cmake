# Cross-compiles the program for 64-bit Windows with Debian's MinGW-w64 (posix threads), with the
# C and C++ runtimes linked statically so the executables need no DLLs beside them. Tests and the
# other built programs run through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PLEXA_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${PLEXA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PLEXA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER  ${PLEXA_MINGW_TRIPLET}-windres)

# Libraries and headers come from the MinGW sysroot (and from prefixes added to this list);
# programs run during the build (juceaide) from the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${PLEXA_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

set(CMAKE_CROSSCOMPILING_EMULATOR wine)
