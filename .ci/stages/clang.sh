# SPDX-License-Identifier: MIT
# clang: the test suite built with clang, in build-clang/.
stage_clang() {
  need_native
  need clang:clang++
  suite build-clang -DCMAKE_CXX_COMPILER=clang++
}
