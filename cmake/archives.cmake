# SPDX-License-Identifier: MIT
#
# Where d88cut_archive (CMakeLists.txt) gets libarchive.  Both commands take
# a zip, LZH, 7z or tar archive where they take a FILE and read its
# disk-image members (tool/archive_input.h), through libarchive.  On Linux
# it is Debian's libarchive-dev (the d88cut package then depends on
# libarchive13), loaded when the first archive is met; the Windows and web
# builds link libarchive and its compression libraries, built from Debian's
# source packages (cmake/debian-source-libs.cmake).  A build without it
# (-DD88CUT_ARCHIVES=OFF) still knows an archive by its name and first
# bytes, and refuses it with a message (tool/archive_none.cc).

# The oldest libarchive the programs accept: 3.2 is the first with every call
# they make, 3.2.1 the first that Debian's symbols file names for them.  The
# build requires it, and the d88cut package depends on it
# (packaging/cpack.cmake).
set(D88CUT_LIBARCHIVE_VERSION 3.2.1)
if(D88CUT_ARCHIVES AND (WIN32 OR EMSCRIPTEN))
  include(cmake/debian-source-libs.cmake)
  target_sources(d88cut_archive PRIVATE tool/archive_libarchive.cc)
  target_link_libraries(d88cut_archive PRIVATE d88cut_libarchive)
elseif(D88CUT_ARCHIVES)
  find_package(LibArchive ${D88CUT_LIBARCHIVE_VERSION})
  if(NOT LibArchive_FOUND)
    message(FATAL_ERROR "libarchive not found: install libarchive-dev, or "
                        "configure with -DD88CUT_ARCHIVES=OFF")
  endif()
  # The programs load the library when they first meet an archive
  # (tool/archive_libarchive.cc): only its header is used at build time,
  # and the name it is loaded by (its soname, NAME.so.MAJOR) is taken from
  # the file of the library found, NAME.so.MAJOR.MINOR.PATCH.
  file(REAL_PATH "${LibArchive_LIBRARIES}" d88cut_libarchive_file)
  get_filename_component(d88cut_libarchive_file "${d88cut_libarchive_file}"
                         NAME)
  string(REGEX MATCH "^.*\\.so\\.[0-9]+" d88cut_libarchive_soname
         "${d88cut_libarchive_file}")
  if(NOT d88cut_libarchive_soname)
    message(FATAL_ERROR "no versioned shared library for libarchive: "
                        "${LibArchive_LIBRARIES}")
  endif()
  # Debian names a library's package after its soname: libarchive.so.13 is
  # in libarchive13.
  string(REPLACE ".so." "" D88CUT_LIBARCHIVE_PACKAGE
         "${d88cut_libarchive_soname}")
  if(D88CUT_TEST_LIBARCHIVE_MISSING)
    set(d88cut_libarchive_soname libarchive-absent.so.0)
  endif()
  target_sources(d88cut_archive PRIVATE tool/archive_libarchive.cc)
  target_include_directories(d88cut_archive PRIVATE ${LibArchive_INCLUDE_DIRS})
  target_compile_definitions(d88cut_archive PRIVATE
    D88CUT_LIBARCHIVE_SONAME="${d88cut_libarchive_soname}")
  target_link_libraries(d88cut_archive PRIVATE ${CMAKE_DL_LIBS})
else()
  target_sources(d88cut_archive PRIVATE tool/archive_none.cc)
endif()
