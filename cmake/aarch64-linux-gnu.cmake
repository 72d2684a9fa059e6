# Cross-building for 64-bit ARM Linux (Raspberry Pi OS 64-bit, Debian arm64) on an amd64 Debian
# with multiarch: Debian's aarch64-linux-gnu cross compiler, the :arm64 development packages
# installed beside the amd64 ones, and the arm64 programs of the build (build-time tools, tests)
# run by qemu-aarch64 in user mode, with no binfmt_misc registration. scripts/arm64 installs all
# of it and builds.
#
# The arm64 development files that do not install beside their amd64 twins (libftdi1-dev,
# libumockdev-dev) are unpacked into a folder of their own, found through UPDATER_ARM64_SYSROOT:
# its pkg-config files are searched before the installed arm64 ones.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(triple aarch64-linux-gnu)
find_program(CMAKE_C_COMPILER NAMES ${triple}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${triple}-g++ REQUIRED)
find_program(PKG_CONFIG_EXECUTABLE NAMES ${triple}-pkg-config REQUIRED)
set(CMAKE_LIBRARY_ARCHITECTURE ${triple})

# Try-compiles see the same folder.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES UPDATER_ARM64_SYSROOT)
if(UPDATER_ARM64_SYSROOT)
  set(ENV{PKG_CONFIG_PATH} "${UPDATER_ARM64_SYSROOT}/usr/lib/${triple}/pkgconfig")
endif()

# Qt's build-time tools (moc) are the build machine's own.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

# Programs of this build that the build or CTest runs, and those the tests start themselves
# (cmake/CrossEmulator.cmake passes it on to them), run under the emulator.
find_program(UPDATER_QEMU_AARCH64 NAMES qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${UPDATER_QEMU_AARCH64})
# The build-time tools too (tools/CMakeLists.txt): no build for this machine is needed.
set(UPDATER_TOOLS_UNDER_EMULATOR ON)

# The Debian package is for arm64, whatever machine packs it.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
