# SPDX-License-Identifier: MIT
#
# CPack project config of the Windows build, read when cpack runs: the ZIP
# generator packs only the files cmake/windows.cmake installs (component
# windows_zip), flat, as d88cut-VERSION-win64.zip.
if(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL windows_zip)
  set(CPACK_ARCHIVE_WINDOWS_ZIP_FILE_NAME
      "${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-win64")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  # The debug information stays in the build tree's programs.
  set(CPACK_STRIP_FILES ON)
endif()
