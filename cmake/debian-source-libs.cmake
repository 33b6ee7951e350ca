# SPDX-License-Identifier: MIT
#
# libarchive, with the compression libraries its readers use (zlib, bzip2
# and liblzma), built as static libraries from Debian 12's source packages,
# for the targets Debian ships no build of them for: MinGW-w64 and
# Emscripten.  Included from CMakeLists.txt; defines d88cut_libarchive, which
# gives a target that links it <archive.h> and the four libraries.
#
# The sources.  At the first configure, cmake/debian-source.sh unpacks each
# source package, Debian's patches applied, into D88CUT_DEBIAN_SOURCE_DIR
# (debian-sources/ in the build tree unless set), fetching it there with
# `apt-get source`, which checks it against apt's signed lists; nothing else
# is fetched.  A second configure, or a build tree of the other target given
# the same folder, finds them unpacked.
#
# The copyright files of the four packages, one after the other, go out with
# the programs that hold the libraries: D88CUT_LIBRARIES_COPYRIGHT names the
# file.
#
# The builds, in the build tree, each done once (a second configure builds
# nothing again):
# - liblzma by xz-utils' own CMake build, its liblzma target alone, as an
#   external project;
# - zlib and bzip2, a handful of C files each, as libraries of this build:
#   zlib's inflating half, which is all libarchive's readers call;
# - libarchive's files of the zip, LZH, 7z and tar readers, of the gzip, xz
#   and bzip2 filters and of what they call, as a library of this build: no
#   writer, no other format, no filter that runs an outside program, and no
#   crypto library, so that an encrypted member is told apart by its flags
#   and never decrypted.  libarchive's own configure (some 250 checks, seven
#   minutes under Emscripten) is not run: cmake/libarchive-config.h holds
#   what it finds on the two targets that those files use, and libarchive
#   reads it through its PLATFORM_CONFIG_H hook.

include_guard(GLOBAL)
include(ExternalProject)
enable_language(C)

set(D88CUT_DEBIAN_SOURCE_DIR "${CMAKE_BINARY_DIR}/debian-sources" CACHE PATH
    "Folder where Debian's source packages of the libraries are unpacked")

set(d88cut_debian_packages zlib bzip2 xz-utils libarchive)
foreach(package IN LISTS d88cut_debian_packages)
  set(dir "${D88CUT_DEBIAN_SOURCE_DIR}/${package}")
  if(NOT EXISTS "${dir}/debian/changelog")
    message(STATUS "Fetching Debian's source package ${package}")
    execute_process(
      COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/debian-source.sh ${package}
              ${D88CUT_DEBIAN_SOURCE_DIR}
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "Debian's source package ${package} could not be "
              "fetched into ${D88CUT_DEBIAN_SOURCE_DIR} (see above)")
    endif()
  endif()
  # The first line of debian/changelog: "libarchive (3.6.2-1+deb12u5) ...".
  file(STRINGS "${dir}/debian/changelog" line LIMIT_COUNT 1)
  string(REGEX MATCH "\\(([^)]*)\\)" version "${line}")
  message(STATUS "${package} ${CMAKE_MATCH_1}: Debian's source package, "
          "in ${dir}")
  string(MAKE_C_IDENTIFIER "${package}" id)
  set(d88cut_${id}_source "${dir}")
endforeach()

set(D88CUT_LIBRARIES_COPYRIGHT
    "${CMAKE_BINARY_DIR}/debian-libs/libraries-copyright.txt")
set(text "The libraries in these programs, built from Debian's source packages, and their\ncopyright files.\n")
foreach(package IN LISTS d88cut_debian_packages)
  string(MAKE_C_IDENTIFIER "${package}" id)
  file(READ "${d88cut_${id}_source}/debian/copyright" copyright)
  string(APPEND text "\n==== ${package}\n\n${copyright}")
endforeach()
set(old "")
if(EXISTS "${D88CUT_LIBRARIES_COPYRIGHT}")
  file(READ "${D88CUT_LIBRARIES_COPYRIGHT}" old)
endif()
if(NOT old STREQUAL text)  # written again only when it changed
  file(WRITE "${D88CUT_LIBRARIES_COPYRIGHT}" "${text}")
endif()

# ---- zlib -----------------------------------------------------------------
set(src "${d88cut_zlib_source}")
add_library(d88cut_zlib STATIC
  ${src}/adler32.c ${src}/crc32.c ${src}/inffast.c ${src}/inflate.c
  ${src}/inftrees.c ${src}/zutil.c)
target_include_directories(d88cut_zlib SYSTEM PUBLIC ${src})

# ---- bzip2 ------------------------------------------------------------------
# bzlib.c holds both directions, so the compressor comes along.
set(src "${d88cut_bzip2_source}")
add_library(d88cut_bzip2 STATIC
  ${src}/blocksort.c ${src}/bzlib.c ${src}/compress.c ${src}/crctable.c
  ${src}/decompress.c ${src}/huffman.c ${src}/randtable.c)
target_include_directories(d88cut_bzip2 SYSTEM PUBLIC ${src})
target_compile_definitions(d88cut_bzip2 PRIVATE _FILE_OFFSET_BITS=64)

# ---- liblzma ----------------------------------------------------------------
# xz-utils' build with this build's toolchain and build type; the library is
# taken from its build tree, nothing is installed.
set(src "${d88cut_xz_utils_source}")
set(d88cut_xz_build "${CMAKE_BINARY_DIR}/debian-libs/xz-utils")
set(d88cut_liblzma "${d88cut_xz_build}/${CMAKE_STATIC_LIBRARY_PREFIX}lzma${CMAKE_STATIC_LIBRARY_SUFFIX}")
set(d88cut_xz_args -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF
    -DCMAKE_BUILD_TYPE=Release)
foreach(var CMAKE_TOOLCHAIN_FILE CMAKE_C_COMPILER CMAKE_C_FLAGS)
  if(${var})
    list(APPEND d88cut_xz_args "-D${var}=${${var}}")
  endif()
endforeach()
if(EMSCRIPTEN)
  # CMake cannot read the byte order from Emscripten's output, and xz-utils
  # asks for it: WebAssembly is little-endian.  Read after project().
  set(byte_order "${CMAKE_BINARY_DIR}/debian-libs/wasm-byte-order.cmake")
  file(WRITE "${byte_order}" "set(CMAKE_C_BYTE_ORDER LITTLE_ENDIAN)\n")
  list(APPEND d88cut_xz_args "-DCMAKE_PROJECT_INCLUDE=${byte_order}")
endif()
ExternalProject_Add(d88cut_xz_utils
  SOURCE_DIR "${src}"
  BINARY_DIR "${d88cut_xz_build}"
  PREFIX "${CMAKE_BINARY_DIR}/debian-libs/xz-utils-steps"
  DOWNLOAD_COMMAND ""
  CMAKE_ARGS ${d88cut_xz_args}
  BUILD_COMMAND ${CMAKE_COMMAND} --build . --target liblzma
  BUILD_BYPRODUCTS "${d88cut_liblzma}"
  INSTALL_COMMAND ""
  LOG_CONFIGURE ON
  LOG_BUILD ON
  LOG_OUTPUT_ON_FAILURE ON)
add_library(d88cut_lzma STATIC IMPORTED GLOBAL)
set_target_properties(d88cut_lzma PROPERTIES
  IMPORTED_LOCATION "${d88cut_liblzma}"
  INTERFACE_INCLUDE_DIRECTORIES "${src}/src/liblzma/api"
  INTERFACE_COMPILE_DEFINITIONS LZMA_API_STATIC)
add_dependencies(d88cut_lzma d88cut_xz_utils)

# ---- libarchive ---------------------------------------------------------------
set(src "${d88cut_libarchive_source}/libarchive")
set(d88cut_libarchive_files
  # The reading core, entries and strings.
  archive_acl archive_check_magic archive_entry archive_entry_sparse
  archive_entry_xattr archive_rb archive_read archive_read_add_passphrase
  archive_options archive_read_open_filename archive_read_set_options
  archive_string archive_string_sprintf archive_util archive_virtual
  # The readers and filters, and the decoders the zip and 7z readers call.
  archive_ppmd7 archive_ppmd8
  archive_read_support_filter_bzip2 archive_read_support_filter_gzip
  archive_read_support_filter_xz archive_read_support_format_7zip
  archive_read_support_format_lha archive_read_support_format_tar
  archive_read_support_format_zip
  # Encryption, without a crypto library: every call fails.
  archive_cryptor archive_hmac)
if(WIN32)
  list(APPEND d88cut_libarchive_files archive_windows)
endif()
list(TRANSFORM d88cut_libarchive_files PREPEND "${src}/")
list(TRANSFORM d88cut_libarchive_files APPEND ".c")
add_library(d88cut_libarchive STATIC ${d88cut_libarchive_files})
target_include_directories(d88cut_libarchive SYSTEM PUBLIC ${src}
                           PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(d88cut_libarchive PUBLIC LIBARCHIVE_STATIC
                           PRIVATE PLATFORM_CONFIG_H="libarchive-config.h")
target_link_libraries(d88cut_libarchive PUBLIC d88cut_zlib d88cut_bzip2
                      d88cut_lzma)

