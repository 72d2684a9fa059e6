# Cross-building for Windows with Debian's MinGW-w64 (the -posix thread model, so std::thread
# and std::mutex work). Included by mingw-w64-x86_64.cmake and mingw-w64-i686.cmake, which set
# UPDATER_MINGW_ARCH. Everything below the window builds this way; the Qt window needs Qt for
# Windows (see CMakePresets.json).
#
# Programs are linked statically (C++ runtime and winpthreads included), so a test program or
# the stand-in ftd2xx.dll runs on any Windows, and under Wine, with nothing beside it.
# Test programs run under Wine through cmake/wine-run, with a Wine prefix in the build tree.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${UPDATER_MINGW_ARCH})

set(triple ${UPDATER_MINGW_ARCH}-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${triple}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${triple}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${triple}-windres REQUIRED)
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Release is -O2 as in the native build (RelWithDebInfo there), without the debug information
# that makes static links slow; GCC 12's -O3 also gives false -Wrestrict alarms inside
# std::string. Set in the cache: the platform's defaults would add -O3 to an _INIT value.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags for Release builds")
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags for Release builds")

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run ${CMAKE_BINARY_DIR}/wine-prefix)

# Debian ships GoogleTest for the build machine only: the tests build it from its sources.
set(UPDATER_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build")
# No Qt for Windows here: the core, the simulated bench, the vendor backend and their tests.
set(UPDATER_BUILD_WINDOW OFF CACHE BOOL "Build the Qt window")
set(UPDATER_BUILD_BENCHMARKS OFF CACHE BOOL "Build the benchmarks")
