# SPDX-License-Identifier: MIT
#
# d88cut_shift_jis: the decoder of names in Shift_JIS (tool/shift_jis.h) and
# the tables of Windows code page 932, which also give the messages their
# Shift_JIS form (tool/console_text.h).  The table is made at build time by
# tool/make_shift_jis_table.cc from the build machine's iconv(3), compiled and
# run on the build machine in every build, a cross-build (MinGW-w64,
# Emscripten) too, so that every build holds the same table.
#
# D88CUT_HOST_CXX is the build machine's C++ compiler: the build's own in a
# native build, `c++` from the PATH in a cross-build.  D88CUT_HOST_CXX_FLAGS
# are added to its command line (-liconv where iconv is a library of its own).

if(CMAKE_CROSSCOMPILING)
  find_program(D88CUT_HOST_CXX NAMES c++ g++ clang++ NO_CMAKE_FIND_ROOT_PATH
               DOC "The build machine's C++ compiler")
  if(NOT D88CUT_HOST_CXX)
    message(FATAL_ERROR "no C++ compiler for the build machine: set "
                        "D88CUT_HOST_CXX")
  endif()
else()
  set(D88CUT_HOST_CXX "${CMAKE_CXX_COMPILER}" CACHE FILEPATH
      "The build machine's C++ compiler")
endif()
set(D88CUT_HOST_CXX_FLAGS "" CACHE STRING
    "Flags added to the build machine's compiler command line")
separate_arguments(d88cut_host_flags UNIX_COMMAND "${D88CUT_HOST_CXX_FLAGS}")
# A variable, not a generator expression: one that is empty would still be
# an argument of its own, which the compiler takes for a file.
set(d88cut_host_werror "")
if(D88CUT_WERROR)
  set(d88cut_host_werror -Werror)
endif()

set(d88cut_table_source ${CMAKE_CURRENT_SOURCE_DIR}/tool/make_shift_jis_table.cc)
set(d88cut_table_maker
    ${CMAKE_BINARY_DIR}/host/make_shift_jis_table${CMAKE_HOST_EXECUTABLE_SUFFIX})
set(d88cut_table ${CMAKE_BINARY_DIR}/generated/tool/shift_jis_table.inc)
set(d88cut_codes ${CMAKE_BINARY_DIR}/generated/tool/shift_jis_codes.inc)
add_custom_command(
  OUTPUT ${d88cut_table_maker}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
  COMMAND ${D88CUT_HOST_CXX} -std=c++17 -O1 -Wall -Wextra -Wpedantic
          ${d88cut_host_werror} -o ${d88cut_table_maker}
          ${d88cut_table_source} ${d88cut_host_flags}
  DEPENDS ${d88cut_table_source}
  COMMENT "Building make_shift_jis_table for the build machine"
  VERBATIM)
add_custom_command(
  OUTPUT ${d88cut_table} ${d88cut_codes}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/tool
  COMMAND ${d88cut_table_maker} ${d88cut_table} ${d88cut_codes}
  DEPENDS ${d88cut_table_maker}
  COMMENT "Generating the code page 932 table from iconv"
  VERBATIM)

# The codes by code point serve the compile-time messages of
# tool/console_text.h: whatever includes it links d88cut_console, which links
# this library, and so sees the generated folder and is built after it.
add_library(d88cut_shift_jis STATIC tool/shift_jis.cc ${d88cut_table}
                                    ${d88cut_codes})
target_include_directories(d88cut_shift_jis
  PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(d88cut_shift_jis PRIVATE d88cut_warnings)
