# SPDX-License-Identifier: MIT
#
# GoogleTest built from its sources with this build's compiler and C++
# library: for a cross-build, and for a build against another C++ library
# than the one Debian's libgtest-dev was built with (libc++, for one), whose
# prebuilt libraries cannot be linked there.  D88CUT_GTEST_SOURCE_DIR names
# the source tree (Debian's googletest package installs it at
# /usr/src/googletest).  Defines GTest::gtest and GTest::gtest_main as
# find_package(GTest) does.

set(D88CUT_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest sources, built with this build's compiler")
if(NOT EXISTS ${D88CUT_GTEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${D88CUT_GTEST_SOURCE_DIR}; "
          "install googletest or set D88CUT_GTEST_SOURCE_DIR, "
          "or build without tests (-DD88CUT_BUILD_TESTS=OFF)")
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
