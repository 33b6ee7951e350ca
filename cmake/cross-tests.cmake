# SPDX-License-Identifier: MIT
#
# The tests of a cross-build, which run through CMAKE_CROSSCOMPILING_EMULATOR.
#
# GoogleTest is built from source for the target, where the build machine's
# libgtest cannot be linked (cmake/googletest-source.cmake).
#
# D88CUT_TEST_PATH_PREFIX is put before the build machine's absolute paths
# that the tests are compiled with, so that the test programs see them as
# the same files: "Z:" under Wine, which maps drive Z: to the root of the
# build machine's file system.  Without it "/src/..." would name a file on
# whatever drive is current, and a test's scratch directory is on C:.

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(FATAL_ERROR "The cross-built tests run through "
          "CMAKE_CROSSCOMPILING_EMULATOR (Wine for Windows), and none is set; "
          "install it or build without tests (-DD88CUT_BUILD_TESTS=OFF)")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/googletest-source.cmake)

if(CMAKE_CROSSCOMPILING_EMULATOR MATCHES "wine")
  set(d88cut_default_prefix "Z:")
else()
  set(d88cut_default_prefix "")
endif()
set(D88CUT_TEST_PATH_PREFIX "${d88cut_default_prefix}" CACHE STRING
    "Prefix that makes the build machine's absolute paths valid for the tests")
