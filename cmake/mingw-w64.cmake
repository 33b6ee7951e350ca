# SPDX-License-Identifier: MIT
#
# Cross-build for 64-bit Windows with MinGW-w64 (Debian's
# g++-mingw-w64-x86-64-posix):
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
#
# The programs are linked statically (cmake/windows.cmake), so d88cut.exe
# and d88info.exe need no DLL beside them.  Where Wine is installed it
# becomes the emulator: the build runs its generators (the sample image, the
# fuzz seeds) and the test discovery through it, and ctest runs the test
# suite under it.  Without Wine the programs still build, and the sample is
# left out.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(D88CUT_MINGW_TRIPLE x86_64-w64-mingw32)
# The posix flavour: its libstdc++ has std::thread, which GoogleTest's build
# expects of a POSIX-threads toolchain.
set(CMAKE_C_COMPILER ${D88CUT_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${D88CUT_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${D88CUT_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${D88CUT_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(D88CUT_WINE NAMES wine64 wine)
  if(D88CUT_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${D88CUT_WINE})
  endif()
endif()
