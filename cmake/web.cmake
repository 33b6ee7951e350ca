# SPDX-License-Identifier: MIT
# The web page, included from CMakeLists.txt after the targets.
#
# Configured with Emscripten (emcmake cmake, see docs/building.md), d88cut and
# d88info are built from the same sources, with the same warnings, into the
# WebAssembly modules that the page's Web Worker runs with callMain, a fresh
# instance for each run.  Each module holds both commands
# (web/tools_main.cc): d88tools reads disk images, d88tools-archives links
# libarchive and its compression libraries too
# (cmake/debian-source-libs.cmake), and the page fetches it only when it
# meets an archive.  The static site (web/index.html, the page's modules in
# web/*.js, their stylesheets web/style.css and web/map.css, the two
# modules, fflate from web/node_modules after `npm ci --prefix web`, and the
# licences) is written to site/ in the build directory; the target web_zip
# packs it as d88cut-VERSION-web.zip, the files at its top, for any static
# file server.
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
  # Each module stays a plain program: an ES module exporting a factory,
  # run by callMain on the in-memory file system in the page's worker; the
  # runtime exits after main, which flushes standard output and standard
  # error.  The page asks it whether a file is an archive with ccall; ENV
  # lets the worker give a run its locale.
  add_library(d88cut_archive_none STATIC tool/archive_input.cc
                                         tool/archive_none.cc
                                         tool/input_walk.cc)
  target_link_libraries(d88cut_archive_none PUBLIC diskimage
                        PRIVATE d88cut_warnings)
  set(d88cut_web_modules)
  foreach(module d88tools:d88cut_archive_none
                 d88tools-archives:d88cut_archive)
    string(REPLACE ":" ";" module ${module})
    list(GET module 0 name)
    list(GET module 1 walk)
    string(REPLACE "-" "_" target ${name})
    add_executable(${target} web/tools_main.cc)
    target_link_libraries(${target} PRIVATE d88cut_core d88info_core ${walk}
                          d88cut_warnings)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name}
      RUNTIME_OUTPUT_DIRECTORY ${D88CUT_SITE_DIR})
    target_link_options(${target} PRIVATE
      -sENVIRONMENT=web,worker -sMODULARIZE=1 -sEXPORT_ES6=1 -sINVOKE_RUN=0
      -sEXIT_RUNTIME=1 -sEXPORTED_FUNCTIONS=_main,_d88tools_is_archive
      -sEXPORTED_RUNTIME_METHODS=callMain,FS,ENV,ccall)
    list(APPEND d88cut_web_modules ${target})
  endforeach()
  # A member is read into memory, up to 256 MiB of it, as on the command
  # line: the module that reads archives grows its memory as it needs.
  target_link_options(d88tools_archives PRIVATE -sALLOW_MEMORY_GROWTH=1)
  # The commands as programs of their own are not part of the site.
  set_target_properties(d88cut d88info PROPERTIES EXCLUDE_FROM_ALL ON)
  set(d88cut_site_sources index.html app.js downloads.js map.js map_draw.js
      map_events.js map_model.js map_words.js report_split.js status.js
      tool_runner.js tool_worker.js style.css map.css)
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
  # The licences: the project's, and those of the libraries that
  # d88tools-archives holds (Debian's copyright files of their packages).
  set(d88cut_licence_files ${D88CUT_SITE_DIR}/LICENSE.txt)
  add_custom_command(
    OUTPUT ${D88CUT_SITE_DIR}/LICENSE.txt
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE
            ${D88CUT_SITE_DIR}/LICENSE.txt
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
  if(D88CUT_LIBRARIES_COPYRIGHT)
    add_custom_command(
      OUTPUT ${D88CUT_SITE_DIR}/libraries-copyright.txt
      COMMAND ${CMAKE_COMMAND} -E copy ${D88CUT_LIBRARIES_COPYRIGHT}
              ${D88CUT_SITE_DIR}/libraries-copyright.txt
      DEPENDS ${D88CUT_LIBRARIES_COPYRIGHT})
    list(APPEND d88cut_licence_files ${D88CUT_SITE_DIR}/libraries-copyright.txt)
  endif()
  add_custom_target(site ALL
    DEPENDS ${d88cut_site_files} ${D88CUT_SITE_DIR}/fflate.js
            ${D88CUT_SITE_DIR}/fflate-LICENSE.txt ${d88cut_licence_files}
    COMMENT "The web page is in site/")
  add_dependencies(site ${d88cut_web_modules})

  # The release of the page: the site's files, at the top of the zip.
  set(d88cut_site_names)
  foreach(file ${d88cut_site_files} ${d88cut_licence_files}
               ${D88CUT_SITE_DIR}/fflate.js ${D88CUT_SITE_DIR}/fflate-LICENSE.txt)
    get_filename_component(name ${file} NAME)
    list(APPEND d88cut_site_names ${name})
  endforeach()
  foreach(module d88tools d88tools-archives)
    list(APPEND d88cut_site_names ${module}.js ${module}.wasm)
  endforeach()
  list(SORT d88cut_site_names)
  set(D88CUT_WEB_ZIP ${CMAKE_BINARY_DIR}/d88cut-${PROJECT_VERSION}-web.zip)
  add_custom_command(
    OUTPUT ${D88CUT_WEB_ZIP}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${D88CUT_WEB_ZIP}
    COMMAND ${CMAKE_COMMAND} -E chdir ${D88CUT_SITE_DIR}
            ${CMAKE_COMMAND} -E tar cf ${D88CUT_WEB_ZIP} --format=zip
            ${d88cut_site_names}
    DEPENDS site ${d88cut_site_files} ${d88cut_licence_files}
            ${d88cut_web_modules}
    COMMENT "Packing d88cut-${PROJECT_VERSION}-web.zip")
  add_custom_target(web_zip DEPENDS ${D88CUT_WEB_ZIP})
  # The sample image is made by a program run at build time, which this
  # build cannot run natively; the native build makes it.
  if(TARGET sample)  # absent where the build has no emulator to run it
    set_target_properties(sample PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endif()
