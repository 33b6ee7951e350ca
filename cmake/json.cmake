# SPDX-License-Identifier: MIT
#
# The two header-only JSON libraries, each reached through a target of this
# build found here and nowhere else:
# - d88cut_rapidjson: RapidJSON (Debian's rapidjson-dev), whose streaming
#   Writer d88info writes its --json report with; every build needs it;
# - d88cut_json: nlohmann-json 3 (Debian's nlohmann-json3-dev), with which
#   the tests and the fuzz targets read that report back; made only where
#   either is built (d88cut_require_nlohmann_json, called by cmake/tests.cmake
#   and cmake/fuzz.cmake).

# d88cut_header_library(TARGET HEADER VAR PACKAGE): TARGET, an interface
# library whose include directory holds HEADER (e.g. rapidjson/writer.h).
# The directory is the cache variable VAR, found outside any cross-compiling
# root (a MinGW or Emscripten build finds no header of its own there) unless
# set; HEADER's top folder is copied from it into the build tree, so that no
# other header of that directory comes along.  PACKAGE is the Debian package
# named where it is not found.
function(d88cut_header_library target header var package)
  find_path(${var} ${header} PATHS /usr/include /usr/local/include
            NO_CMAKE_FIND_ROOT_PATH DOC "Directory that holds ${header}")
  if(NOT ${var})
    message(FATAL_ERROR "${header} not found: install ${package} or set ${var}")
  endif()
  string(REGEX REPLACE "/.*" "" folder "${header}")
  set(copy ${CMAKE_BINARY_DIR}/${target}-include)
  file(COPY ${${var}}/${folder} DESTINATION ${copy})
  add_library(${target} INTERFACE)
  target_include_directories(${target} SYSTEM INTERFACE ${copy})
endfunction()

d88cut_header_library(d88cut_rapidjson rapidjson/writer.h
                      D88CUT_RAPIDJSON_INCLUDE_DIR rapidjson-dev)

# d88cut_require_nlohmann_json(): makes d88cut_json, once: the package's
# CMake config where find_package sees it and D88CUT_JSON_INCLUDE_DIR is not
# set, otherwise the header's directory as above.  JSON_NOEXCEPTION: the
# project uses no exceptions.
function(d88cut_require_nlohmann_json)
  if(TARGET d88cut_json)
    return()
  endif()
  find_package(nlohmann_json 3.2 QUIET)
  if(TARGET nlohmann_json::nlohmann_json AND NOT D88CUT_JSON_INCLUDE_DIR)
    add_library(d88cut_json INTERFACE)
    target_link_libraries(d88cut_json INTERFACE nlohmann_json::nlohmann_json)
  else()
    d88cut_header_library(d88cut_json nlohmann/json.hpp
                          D88CUT_JSON_INCLUDE_DIR nlohmann-json3-dev)
  endif()
  target_compile_definitions(d88cut_json INTERFACE JSON_NOEXCEPTION)
endfunction()
