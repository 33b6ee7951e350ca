# SPDX-License-Identifier: MIT
# Run by CPack once it has made its packages (CPACK_POST_BUILD_SCRIPTS):
# records the SHA-256 of each in SHA256SUMS in the directory the packages go
# to, in the format of sha256sum, so that `sha256sum -c SHA256SUMS` checks
# them.  The lines of earlier runs (the binary and the source packages are
# made by two runs of cpack) stay for the files that are still there.
set(sums "${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS")
set(names)
set(lines)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name "${package}" NAME)
  file(SHA256 "${package}" hash)
  list(APPEND names "${name}")
  list(APPEND lines "${hash}  ${name}")
endforeach()
if(EXISTS "${sums}")
  file(STRINGS "${sums}" old_lines)
  foreach(line IN LISTS old_lines)
    if(line MATCHES "^[0-9a-f]+  (.+)$")
      set(name "${CMAKE_MATCH_1}")
      list(FIND names "${name}" found)
      if(found EQUAL -1 AND EXISTS "${CPACK_PACKAGE_DIRECTORY}/${name}")
        list(APPEND lines "${line}")
      endif()
    endif()
  endforeach()
endif()
list(SORT lines)
list(JOIN lines "\n" text)
file(WRITE "${sums}" "${text}\n")
