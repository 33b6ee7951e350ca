# SPDX-License-Identifier: MIT
# Run by CPack once the files of a Debian package are staged
# (CPACK_PRE_BUILD_SCRIPTS), it strips them as Debian's own packages are
# stripped: the commands of everything but what they need to run, the static
# libraries of their debug information; both lose the .comment and .note
# sections, which say only which compiler built them.  The debug information
# is not kept: it stays in the build tree only.
if(NOT CPACK_GENERATOR STREQUAL "DEB" OR NOT CPACK_D88CUT_STRIP)
  return()
endif()
file(GLOB_RECURSE staged "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(file IN LISTS staged)
  if(file MATCHES "/bin/[^/]+$")
    set(how --strip-all)
  elseif(file MATCHES "\\.a$")
    set(how --strip-debug --enable-deterministic-archives)
  else()
    continue()
  endif()
  execute_process(
    COMMAND "${CPACK_D88CUT_STRIP}" ${how} --remove-section=.comment
            --remove-section=.note "${file}"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CPACK_D88CUT_STRIP} failed on ${file}")
  endif()
endforeach()
