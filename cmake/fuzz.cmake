# SPDX-License-Identifier: MIT
#
# The fuzz targets, included from CMakeLists.txt where D88CUT_FUZZ is on
# (clang only): three libFuzzer targets.  Two run over one model of the
# format (fuzz/d88_model.h): d88_fuzzer, end to end (the input as a file
# on disk, the reader and the d88cut command), and d88_reader_fuzzer (the
# input handed to the reader as an in-memory stream, no file written), and
# writes their seed corpus, made by the test builder, to fuzz_seeds/ in the
# build directory; and archive_fuzzer, the archive walk over the real
# libarchive, whose seeds are archives (CI makes them from the table of
# testutil/archive_table.sh).  The reader and the tool's code are compiled
# with the fuzzer's coverage instrumentation and the sanitizers, so the
# programs that link them need the sanitizers too.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "D88CUT_FUZZ needs clang (CMAKE_CXX_COMPILER=clang++)")
endif()
d88cut_require_nlohmann_json()
set(d88cut_fuzz_sanitizers -fsanitize=address,undefined
    -fno-sanitize-recover=all -fno-omit-frame-pointer)
foreach(lib diskimage d88cut_shift_jis d88cut_console d88cut_table d88cut_core d88cut_archive d88info_core)
  target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link
                         ${d88cut_fuzz_sanitizers})
  target_link_options(${lib} INTERFACE ${d88cut_fuzz_sanitizers})
endforeach()
# RapidJSON 1.1.0 (Debian's) adds to a null pointer at the first push on
# each of its stacks (internal/stack.h, Reserve), which clang's
# pointer-overflow check reports on every JSON report; the one file that
# writes with it is built without that check.
set_source_files_properties(d88info/json_report.cc PROPERTIES
                            COMPILE_OPTIONS -fno-sanitize=pointer-overflow)

# The harnesses and the model are left without coverage instrumentation:
# their checks would only add paths that say nothing about the code under
# test.
add_library(d88fuzz_check STATIC fuzz/d88_model.cc fuzz/hfe_check.cc
  fuzz/reader_check.cc
  fuzz/x1_model.cc fuzz/x1_check.cc)
target_include_directories(d88fuzz_check PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(d88fuzz_check PRIVATE ${d88cut_fuzz_sanitizers})
target_link_libraries(d88fuzz_check PUBLIC diskimage d88info_core
                      PRIVATE d88cut_warnings)

# End to end: the reader over a file on disk, and the d88cut command.
add_executable(d88_fuzzer fuzz/d88_fuzzer.cc)
target_compile_options(d88_fuzzer PRIVATE ${d88cut_fuzz_sanitizers})
target_link_options(d88_fuzzer PRIVATE -fsanitize=fuzzer
                    ${d88cut_fuzz_sanitizers})
target_link_libraries(d88_fuzzer PRIVATE d88fuzz_check d88cut_core
                      d88info_core d88cut_archive d88cut_json d88cut_warnings)

# The reader alone, over an in-memory stream.
add_executable(d88_reader_fuzzer fuzz/d88_reader_fuzzer.cc)
target_compile_options(d88_reader_fuzzer PRIVATE ${d88cut_fuzz_sanitizers})
target_link_options(d88_reader_fuzzer PRIVATE -fsanitize=fuzzer
                    ${d88cut_fuzz_sanitizers})
target_link_libraries(d88_reader_fuzzer PRIVATE d88fuzz_check d88cut_warnings)

# The archive walk over the real libarchive (the one this build loads).
if(D88CUT_ARCHIVES)
  add_executable(archive_fuzzer fuzz/archive_fuzzer.cc)
  target_compile_options(archive_fuzzer PRIVATE ${d88cut_fuzz_sanitizers})
  target_link_options(archive_fuzzer PRIVATE -fsanitize=fuzzer
                      ${d88cut_fuzz_sanitizers})
  target_link_libraries(archive_fuzzer PRIVATE d88fuzz_check d88cut_archive
                        d88cut_warnings)
endif()

add_executable(make_fuzz_seeds fuzz/make_seeds.cc)
target_link_libraries(make_fuzz_seeds PRIVATE d88test_builder
                      d88cut_warnings)
set(D88CUT_FUZZ_SEEDS ${CMAKE_BINARY_DIR}/fuzz_seeds)
add_custom_command(
  OUTPUT ${D88CUT_FUZZ_SEEDS}/sample.d88
  COMMAND ${CMAKE_COMMAND} -E make_directory ${D88CUT_FUZZ_SEEDS}
  COMMAND make_fuzz_seeds ${D88CUT_FUZZ_SEEDS}
  DEPENDS make_fuzz_seeds
  COMMENT "Generating the fuzz seed corpus fuzz_seeds/")
add_custom_target(fuzz_seeds ALL DEPENDS ${D88CUT_FUZZ_SEEDS}/sample.d88)
