# SPDX-License-Identifier: MIT
#
# The tests of a cross-build, which run through CMAKE_CROSSCOMPILING_EMULATOR.
#
# GoogleTest is built from source for the target, where the build machine's
# libgtest cannot be linked: D88CUT_GTEST_SOURCE_DIR names the source tree
# (Debian's googletest package installs it at /usr/src/googletest).  Defines
# GTest::gtest and GTest::gtest_main as find_package(GTest) does.
#
# D88CUT_TEST_PATH_PREFIX is put before the build machine's absolute paths
# that the tests are compiled with, so that the test programs see them as
# the same files: "Z:" under Wine, which maps drive Z: to the root of the
# build machine's file system.  Without it "/src/..." would name a file on
# whatever drive is current, and a test's scratch directory is on C:.

set(D88CUT_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest sources, built for the target of a cross-build")
if(NOT EXISTS ${D88CUT_GTEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${D88CUT_GTEST_SOURCE_DIR}; "
          "install googletest or set D88CUT_GTEST_SOURCE_DIR, "
          "or build without tests (-DD88CUT_BUILD_TESTS=OFF)")
endif()
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(FATAL_ERROR "The cross-built tests run through "
          "CMAKE_CROSSCOMPILING_EMULATOR (Wine for Windows), and none is set; "
          "install it or build without tests (-DD88CUT_BUILD_TESTS=OFF)")
endif()

set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${D88CUT_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest
                 EXCLUDE_FROM_ALL)
# GoogleTest 1.11 and later define the two names themselves.
if(NOT TARGET GTest::gtest)
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
endif()

if(CMAKE_CROSSCOMPILING_EMULATOR MATCHES "wine")
  set(d88cut_default_prefix "Z:")
else()
  set(d88cut_default_prefix "")
endif()
set(D88CUT_TEST_PATH_PREFIX "${d88cut_default_prefix}" CACHE STRING
    "Prefix that makes the build machine's absolute paths valid for the tests")
