# SPDX-License-Identifier: MIT
# The Windows build, included from CMakeLists.txt after the targets.
#
# MinGW-w64 (cmake/mingw-w64.cmake cross-builds with it): every program is
# linked statically, so that it needs no DLL beside it, and carries the
# manifest of packaging/windows (UTF-8 as its code page, long paths).  The
# test helpers get their Windows TempDir and Run.  `cpack -G ZIP` packs
# d88cut-VERSION-win64.zip: the two programs, the README for Windows users
# (packaging/windows/README.txt), the licence and the manual pages as HTML
# (made with mandoc where it is found), all at the top of the archive.
if(WIN32)
  enable_language(RC)
  set(D88CUT_MANIFEST_RC ${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows/manifest.rc)
  set_source_files_properties(${D88CUT_MANIFEST_RC} PROPERTIES OBJECT_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows/d88cut.manifest)
  foreach(program d88cut d88info make_sample make_fuzz_seeds d88cut_tests)
    if(TARGET ${program})
      target_sources(${program} PRIVATE ${D88CUT_MANIFEST_RC})
      if(MINGW)
        target_link_options(${program} PRIVATE -static)
      endif()
    endif()
  endforeach()
  if(TARGET d88test_files)
    target_sources(d88test_files PRIVATE testutil/test_files_windows.cc)
  endif()

  install(TARGETS d88cut d88info RUNTIME DESTINATION . COMPONENT windows_zip)
  # README.txt is written for Windows users; the README of the source
  # tree is for building.
  install(FILES packaging/windows/README.txt DESTINATION .
          COMPONENT windows_zip)
  # The copyright files of the libraries linked in (libarchive's and its
  # compression libraries').
  if(D88CUT_LIBRARIES_COPYRIGHT)
    install(FILES ${D88CUT_LIBRARIES_COPYRIGHT} DESTINATION .
            COMPONENT windows_zip)
  endif()
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
    install(FILES LICENSE DESTINATION . RENAME LICENSE.txt
            COMPONENT windows_zip)
  endif()
  find_program(D88CUT_MANDOC mandoc)
  if(D88CUT_MANDOC)
    set(d88cut_manuals)
    foreach(page d88cut d88info)
      # From the page with the version in its footer, which
      # cmake/install.cmake writes into doc/ (not compressed on Windows).
      set(man ${CMAKE_CURRENT_BINARY_DIR}/doc/${page}.1)
      set(html ${CMAKE_CURRENT_BINARY_DIR}/manual/${page}.html)
      add_custom_command(
        OUTPUT ${html}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/manual
        COMMAND ${D88CUT_MANDOC} -T html -O man=%N.html ${man} > ${html}
        DEPENDS ${man}
        COMMENT "Writing the manual page ${page}.html")
      list(APPEND d88cut_manuals ${html})
    endforeach()
    add_custom_target(windows_manuals ALL DEPENDS ${d88cut_manuals})
    install(FILES ${d88cut_manuals} DESTINATION . COMPONENT windows_zip)
  else()
    message(WARNING "mandoc not found: the zip will hold no manual pages")
  endif()
  set(CPACK_GENERATOR ZIP)
  # Read by cpack: the ZIP generator packs the component above alone.
  set(CPACK_PROJECT_CONFIG_FILE
      ${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows/cpack-zip.cmake)
endif()
