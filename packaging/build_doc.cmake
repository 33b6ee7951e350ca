# SPDX-License-Identifier: MIT
# Writes a document as it is installed: cmake -DIN=SOURCE -DOUT=FILE
# [-DVERSION=X.Y.Z] [-DGZIP=gzip] -P build_doc.cmake
#
# Copies IN to OUT.  With VERSION, IN is a manual page and the source field of
# its .TH line ("d88cut X.Y.Z") is set to this version; a page without that
# field fails the build.  With GZIP, OUT.gz is written as well, compressed as
# Debian wants it: best compression, no name or time stamp in the header, so
# that the same page always gives the same bytes.
cmake_minimum_required(VERSION 3.20)

file(READ "${IN}" text)
if(DEFINED VERSION AND NOT VERSION STREQUAL "")
  set(th_source "(\n\\.TH [^\n\"]*)\"d88cut [^\"\n]*\"")
  if(NOT text MATCHES "${th_source}")
    message(FATAL_ERROR "${IN}: no .TH line with the field \"d88cut VERSION\"")
  endif()
  string(REGEX REPLACE "${th_source}" "\\1\"d88cut ${VERSION}\"" text
         "${text}")
endif()
file(WRITE "${OUT}" "${text}")

if(DEFINED GZIP AND NOT GZIP STREQUAL "")
  execute_process(COMMAND "${GZIP}" -9 -n -c "${OUT}" OUTPUT_FILE "${OUT}.gz"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${GZIP} failed on ${OUT}: ${status}")
  endif()
endif()
