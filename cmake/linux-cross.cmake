# SPDX-License-Identifier: MIT
#
# What the Linux cross-builds share (cmake/s390x-linux-gnu.cmake,
# cmake/i686-linux-gnu.cmake): Debian's cross compilers, the target's
# libraries, and how the build machine runs the target's programs.  The
# toolchain file that includes this sets D88CUT_CROSS_TRIPLE (the compilers'
# prefix), D88CUT_CROSS_MULTIARCH (Debian's directory of the target's
# libraries), D88CUT_CROSS_QEMU (the qemu-user program of the target) and
# D88CUT_CROSS_LOADER (the target's dynamic loader, as its programs name
# it).
#
# The target's libraries (libarchive, whose header and soname the build
# takes, and which the programs load when they meet an archive) come from
# Debian's packages of that architecture: installed beside the build
# machine's own (dpkg --add-architecture), in /usr/lib/MULTIARCH, or
# unpacked into a root of their own, named by D88CUT_TARGET_ROOT, where the
# build looks for libraries and nothing else.  Headers and CMake packages of
# the build machine stay visible in either case: header-only libraries such
# as nlohmann-json come from /usr/include, which Debian's cross compilers
# search after their own.
#
# CMAKE_CROSSCOMPILING_EMULATOR, unless given, becomes qemu-user with the
# target's libraries as its prefix (-L): the root; none where the target's
# loader (D88CUT_CROSS_LOADER) is installed beside the build machine's own,
# which has the libraries in /usr/lib/MULTIARCH; else the cross compiler's
# own runtime in /usr/TRIPLE.  Where that loader runs on the build machine
# (a 32-bit x86 one on an x86-64 Linux whose kernel runs 32-bit programs),
# so do the programs: none is set, and D88CUT_TARGET_RUNS_HERE is ON.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${D88CUT_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${D88CUT_CROSS_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${D88CUT_CROSS_MULTIARCH})

# Passed on to the checks that compile a test project.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES D88CUT_TARGET_ROOT)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
if(D88CUT_TARGET_ROOT)
  set(CMAKE_FIND_ROOT_PATH ${D88CUT_TARGET_ROOT})
  set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
endif()

set(D88CUT_TARGET_RUNS_HERE OFF)
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  set(d88cut_qemu_prefix /usr/${D88CUT_CROSS_TRIPLE})
  if(D88CUT_TARGET_ROOT)
    set(d88cut_qemu_prefix ${D88CUT_TARGET_ROOT})
  elseif(EXISTS ${D88CUT_CROSS_LOADER})
    set(d88cut_qemu_prefix "")
    execute_process(COMMAND ${D88CUT_CROSS_LOADER} --version
                    RESULT_VARIABLE d88cut_loader_status
                    OUTPUT_QUIET ERROR_QUIET)
    if(d88cut_loader_status STREQUAL "0")
      set(D88CUT_TARGET_RUNS_HERE ON)
    endif()
  endif()
  if(NOT D88CUT_TARGET_RUNS_HERE)
    find_program(D88CUT_QEMU ${D88CUT_CROSS_QEMU})
    if(D88CUT_QEMU)
      set(CMAKE_CROSSCOMPILING_EMULATOR ${D88CUT_QEMU})
      if(d88cut_qemu_prefix)
        list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -L ${d88cut_qemu_prefix})
      endif()
    endif()
  endif()
endif()
