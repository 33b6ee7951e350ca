# SPDX-License-Identifier: MIT
# The web page, included from CMakeLists.txt after the targets.
#
# Configured with Emscripten (emcmake cmake, see docs/building.md), d88cut and d88info
# are built from the same sources, with the same warnings, as WebAssembly
# modules that the page's Web Worker runs with callMain, a fresh instance
# for each run.  The static site (web/index.html, the page's modules in
# web/*.js, their stylesheets web/style.css and web/map.css, the two
# programs, fflate and libarchive.js, from web/node_modules after `npm ci
# --prefix web`) is written to site/ in the build directory.
if(EMSCRIPTEN)
  # npm reads web/package.json and its lock file before CMake runs, so they
  # are not generated: they must give the version of project(), and the
  # configure stops where either says another.
  foreach(file package.json package-lock.json)
    file(READ ${CMAKE_CURRENT_SOURCE_DIR}/web/${file} d88cut_npm_json)
    string(JSON d88cut_npm_version GET "${d88cut_npm_json}" version)
    if(NOT d88cut_npm_version STREQUAL PROJECT_VERSION)
      message(FATAL_ERROR "web/${file} gives the version "
                          "${d88cut_npm_version}, project() ${PROJECT_VERSION}")
    endif()
  endforeach()
  string(JSON d88cut_npm_version GET "${d88cut_npm_json}" packages "" version)
  if(NOT d88cut_npm_version STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "web/package-lock.json gives the version "
                        "${d88cut_npm_version} to its own package, project() "
                        "${PROJECT_VERSION}")
  endif()
  set(D88CUT_SITE_DIR ${CMAKE_BINARY_DIR}/site)
  set(D88CUT_FFLATE ${CMAKE_CURRENT_SOURCE_DIR}/web/node_modules/fflate/esm/browser.js)
  if(NOT EXISTS ${D88CUT_FFLATE})
    message(FATAL_ERROR "fflate is missing: run `npm ci --prefix web` first")
  endif()
  # Each program stays a plain command: an ES module exporting a factory,
  # run by callMain on the in-memory file system in the page's worker; the
  # runtime exits after main, which flushes standard output and standard
  # error.  ENV lets the worker give a run its locale.
  foreach(tool d88cut d88info)
    set_target_properties(${tool} PROPERTIES
      RUNTIME_OUTPUT_DIRECTORY ${D88CUT_SITE_DIR})
    target_link_options(${tool} PRIVATE
      -sENVIRONMENT=web,worker -sMODULARIZE=1 -sEXPORT_ES6=1 -sINVOKE_RUN=0
      -sEXIT_RUNTIME=1 -sEXPORTED_RUNTIME_METHODS=callMain,FS,ENV)
  endforeach()
  set(d88cut_site_sources index.html app.js archive.js archive_results.js
      downloads.js map.js status.js tool_runner.js tool_worker.js style.css
      map.css)
  set(d88cut_site_files)
  foreach(file ${d88cut_site_sources})
    add_custom_command(
      OUTPUT ${D88CUT_SITE_DIR}/${file}
      COMMAND ${CMAKE_COMMAND} -E copy
              ${CMAKE_CURRENT_SOURCE_DIR}/web/${file} ${D88CUT_SITE_DIR}/${file}
      DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/${file})
    list(APPEND d88cut_site_files ${D88CUT_SITE_DIR}/${file})
  endforeach()
  # fflate goes out with its licence beside it.
  get_filename_component(d88cut_fflate_root ${D88CUT_FFLATE} DIRECTORY)
  get_filename_component(d88cut_fflate_root ${d88cut_fflate_root} DIRECTORY)
  add_custom_command(
    OUTPUT ${D88CUT_SITE_DIR}/fflate.js ${D88CUT_SITE_DIR}/fflate-LICENSE.txt
    COMMAND ${CMAKE_COMMAND} -E copy ${D88CUT_FFLATE} ${D88CUT_SITE_DIR}/fflate.js
    COMMAND ${CMAKE_COMMAND} -E copy ${d88cut_fflate_root}/LICENSE
            ${D88CUT_SITE_DIR}/fflate-LICENSE.txt
    DEPENDS ${D88CUT_FFLATE} ${d88cut_fflate_root}/LICENSE)
  # libarchive.js reads the archives: its module, the worker it starts and
  # the worker's WebAssembly build of libarchive, side by side as it loads
  # them, with its licence.
  set(d88cut_libarchive_root ${CMAKE_CURRENT_SOURCE_DIR}/web/node_modules/libarchive.js)
  if(NOT EXISTS ${d88cut_libarchive_root}/dist/libarchive.js)
    message(FATAL_ERROR "libarchive.js is missing: run `npm ci --prefix web` first")
  endif()
  set(d88cut_libarchive_files)
  foreach(file libarchive.js worker-bundle.js libarchive.wasm)
    add_custom_command(
      OUTPUT ${D88CUT_SITE_DIR}/${file}
      COMMAND ${CMAKE_COMMAND} -E copy ${d88cut_libarchive_root}/dist/${file}
              ${D88CUT_SITE_DIR}/${file}
      DEPENDS ${d88cut_libarchive_root}/dist/${file})
    list(APPEND d88cut_libarchive_files ${D88CUT_SITE_DIR}/${file})
  endforeach()
  add_custom_command(
    OUTPUT ${D88CUT_SITE_DIR}/libarchive-LICENSE.txt
    COMMAND ${CMAKE_COMMAND} -E copy ${d88cut_libarchive_root}/LICENSE
            ${D88CUT_SITE_DIR}/libarchive-LICENSE.txt
    DEPENDS ${d88cut_libarchive_root}/LICENSE)
  add_custom_target(site ALL
    DEPENDS ${d88cut_site_files} ${D88CUT_SITE_DIR}/fflate.js
            ${D88CUT_SITE_DIR}/fflate-LICENSE.txt ${d88cut_libarchive_files}
            ${D88CUT_SITE_DIR}/libarchive-LICENSE.txt
    COMMENT "The web page is in site/")
  add_dependencies(site d88cut d88info)
  # The sample image is made by a program run at build time, which this
  # build cannot run natively; the native build makes it.
  if(TARGET sample)  # absent where the build has no emulator to run it
    set_target_properties(sample PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endif()
