# SPDX-License-Identifier: MIT
#
# The test suite, included from CMakeLists.txt where D88CUT_BUILD_TESTS is
# on: the test helpers (d88test_files) and the one test binary,
# d88cut_tests, whose tests sit beside what they pin (*_test.cc), found by
# gtest_discover_tests.  GoogleTest comes from the system (libgtest-dev),
# from Debian's googletest sources (D88CUT_GTEST_FROM_SOURCE,
# cmake/googletest-source.cmake), or, in a cross-build, as
# cmake/cross-tests.cmake says.

enable_testing()
d88cut_require_nlohmann_json()
if(CMAKE_CROSSCOMPILING)
  include(cmake/cross-tests.cmake)
elseif(D88CUT_GTEST_FROM_SOURCE)
  include(cmake/googletest-source.cmake)
else()
  find_package(GTest REQUIRED)
endif()
# The real D88 files some tests read; those tests skip when it is absent
# (CI fails on a skipped test).  Beside the checkout by default, or where
# the environment's D88CUT_FIXTURES_DIR says at the first configure.
if(DEFINED ENV{D88CUT_FIXTURES_DIR})
  set(d88cut_fixtures_default "$ENV{D88CUT_FIXTURES_DIR}")
else()
  set(d88cut_fixtures_default "${CMAKE_CURRENT_SOURCE_DIR}/../shared/fixtures")
endif()
set(D88CUT_FIXTURES_DIR "${d88cut_fixtures_default}"
    CACHE PATH "Folder of the shared test fixtures (holds real/)")
include(GoogleTest)
# What the archive tests expect: archives read, or refused (no archive
# support, or the library not loaded); and whether they can make archives
# with Debian's archivers, which they run on the build machine (not in the
# Windows build, whose tests run under Wine: there CI runs the table of
# archives of testutil/ instead).
if(D88CUT_ARCHIVES AND NOT D88CUT_TEST_LIBARCHIVE_MISSING)
  set(d88cut_reads_archives ON)
else()
  set(d88cut_reads_archives OFF)
endif()

add_library(d88test_files STATIC testutil/test_files.cc)
target_include_directories(d88test_files PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(d88test_files PUBLIC GTest::gtest PRIVATE d88cut_warnings)
# How a cross-built test starts this build's programs (cmake/cross-tests.cmake).
if(d88cut_test_emulator)
  target_compile_definitions(d88test_files PRIVATE
    "D88CUT_TEST_EMULATOR=${d88cut_test_emulator}")
endif()
# openpty is in libutil before glibc 2.34.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  target_link_libraries(d88test_files PRIVATE util)
endif()

add_executable(d88cut_tests
  diskimage/d88_reader_accessors_test.cc
  diskimage/d88_reader_cost_test.cc
  diskimage/d88_reader_hfe_test.cc
  diskimage/d88_reader_hostile_test.cc
  diskimage/d88_reader_image_disk_test.cc
  diskimage/d88_reader_index_test.cc
  diskimage/d88_reader_large_file_test.cc
  diskimage/d88_reader_raw_test.cc
  diskimage/d88_reader_test.cc
  d88info/d88info_json_test.cc
  d88info/d88info_layout_test.cc
  d88info/d88info_test.cc
  d88info/d88info_x1_test.cc
  tool/command_line_test.cc
  tool/cut_table_test.cc
  tool/archive_input_test.cc
  tool/console_text_test.cc
  tool/shift_jis_test.cc
  tool/d88cut_test.cc
  tool/file_extract_test.cc
  tool/hostile_input_test.cc
  tool/input_formats_test.cc
  tool/japanese_names_test.cc
  tool/platform_test.cc
  tool/truncation_sweep_test.cc
  tool/wildcards_test.cc)
# Pseudo-terminals are POSIX (the path tests run on them too).
if(NOT WIN32)
  target_sources(d88cut_tests PRIVATE tool/path_text_test.cc
                                     tool/terminal_test.cc)
endif()
target_link_libraries(d88cut_tests PRIVATE
  d88cut_console d88cut_core d88info_core d88cut_archive d88cut_json d88cut_shift_jis d88test_builder d88test_files GTest::gtest_main d88cut_warnings)
target_compile_definitions(d88cut_tests PRIVATE
  D88CUT_BINARY="${D88CUT_TEST_PATH_PREFIX}$<TARGET_FILE:d88cut>"
  D88INFO_BINARY="${D88CUT_TEST_PATH_PREFIX}$<TARGET_FILE:d88info>"
  D88CUT_FIXTURES_DIR="${D88CUT_TEST_PATH_PREFIX}${D88CUT_FIXTURES_DIR}"
  D88CUT_READS_ARCHIVES=$<BOOL:${d88cut_reads_archives}>
  D88CUT_LIBARCHIVE_MISSING=$<BOOL:${D88CUT_TEST_LIBARCHIVE_MISSING}>
  D88CUT_MAKES_ARCHIVES=$<NOT:$<BOOL:${WIN32}>>)
add_dependencies(d88cut_tests d88cut d88info)
# ImageDisk and HFE files of other writers and readers: Debian's
# libdsk-utils and mame-tools, run natively, also by the tests of a Linux
# cross-build (their tests skip where a program is missing; CI installs
# both).
if(NOT WIN32)
  find_program(D88CUT_DSKTRANS dsktrans NO_CMAKE_FIND_ROOT_PATH)
  find_program(D88CUT_FLOPTOOL floptool NO_CMAKE_FIND_ROOT_PATH)
  target_sources(d88cut_tests PRIVATE tool/imagedisk_interop_test.cc
    tool/hfe_interop_test.cc)
  foreach(program DSKTRANS FLOPTOOL)
    set(path "${D88CUT_${program}}")
    if(NOT path)
      set(path "")
    endif()
    target_compile_definitions(d88cut_tests PRIVATE
      D88CUT_${program}="${path}")
  endforeach()
endif()
gtest_discover_tests(d88cut_tests DISCOVERY_TIMEOUT 60)
