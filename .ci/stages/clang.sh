# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2154  # the globals of .ci/run and .ci/lib.sh
# clang: the test suite built with clang, in build-clang/.
stage_clang() {
  need_native
  need clang:clang++
  suite build-clang -DCMAKE_CXX_COMPILER=clang++
}
