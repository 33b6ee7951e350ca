# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2154  # the globals of .ci/run and .ci/lib.sh
# gcc: the test suite built with gcc, in build/, the tree the README's
# commands use; the web and Windows stages compare with its programs.
stage_gcc() {
  need_native
  suite build -DCMAKE_CXX_COMPILER=g++
}
