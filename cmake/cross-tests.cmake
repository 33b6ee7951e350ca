# SPDX-License-Identifier: MIT
#
# The tests of a cross-build, which run through CMAKE_CROSSCOMPILING_EMULATOR,
# or as they are where the build machine runs the target's programs itself
# (D88CUT_TARGET_RUNS_HERE, set by cmake/linux-cross.cmake).
#
# GoogleTest is built from source for the target, where the build machine's
# libgtest cannot be linked (cmake/googletest-source.cmake).
#
# D88CUT_TEST_PATH_PREFIX is put before the build machine's absolute paths
# that the tests are compiled with, so that the test programs see them as
# the same files: "Z:" under Wine, which maps drive Z: to the root of the
# build machine's file system.  Without it "/src/..." would name a file on
# whatever drive is current, and a test's scratch directory is on C:.

if(NOT CMAKE_CROSSCOMPILING_EMULATOR AND NOT D88CUT_TARGET_RUNS_HERE)
  message(FATAL_ERROR "The cross-built tests run through "
          "CMAKE_CROSSCOMPILING_EMULATOR (Wine for Windows, qemu-user for "
          "Linux), and none is set; install it or build without tests "
          "(-DD88CUT_BUILD_TESTS=OFF)")
endif()

if(CMAKE_CROSSCOMPILING_EMULATOR)
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " d88cut_emulator_line)
  message(STATUS "The tests run under: ${d88cut_emulator_line}")
else()
  message(STATUS "The tests run as they are, without an emulator")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/googletest-source.cmake)

if(CMAKE_CROSSCOMPILING_EMULATOR MATCHES "wine")
  set(d88cut_default_prefix "Z:")
else()
  set(d88cut_default_prefix "")
endif()
set(D88CUT_TEST_PATH_PREFIX "${d88cut_default_prefix}" CACHE STRING
    "Prefix that makes the build machine's absolute paths valid for the tests")

# d88cut_test_emulator: the words that start one of this build's programs
# from a test (d88test::Run), before the program and its arguments, as C
# string literals separated by commas: the emulator's, a qemu-user command,
# which takes the program's argv[0] as "-0 NAME".  Empty under Wine, where a
# Windows program starts the others itself, and where the programs run as
# they are.
set(d88cut_test_emulator "")
if(NOT CMAKE_CROSSCOMPILING_EMULATOR MATCHES "wine")
  set(d88cut_words)
  foreach(word IN LISTS CMAKE_CROSSCOMPILING_EMULATOR)
    string(REPLACE "\\" "\\\\" word "${word}")
    string(REPLACE "\"" "\\\"" word "${word}")
    list(APPEND d88cut_words "\"${word}\"")
  endforeach()
  list(JOIN d88cut_words "," d88cut_test_emulator)
endif()
