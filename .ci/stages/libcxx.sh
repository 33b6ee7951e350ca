# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2154  # the globals of .ci/run and .ci/lib.sh
# libcxx: the test suite built with clang and LLVM's C++ library, the one of
# macOS and the BSDs, in build-libcxx/, so that nothing relies on libstdc++.
stage_libcxx() {
  need_native
  need clang:clang++ libc++-dev libc++abi-dev
  # GoogleTest is built from Debian's sources with libc++ too: the libraries
  # of libgtest-dev are built against libstdc++.
  need googletest
  suite build-libcxx -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS=-stdlib=libc++ \
    -DD88CUT_GTEST_FROM_SOURCE=ON
  # What the tests link themselves (libarchive's own dependencies may bring
  # libstdc++ along: ICU is C++).
  local needed
  needed="$(readelf -dW build-libcxx/d88cut_tests | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')"
  if grep -q '^libstdc++' <<<"$needed" || ! grep -q '^libc++\.so' <<<"$needed"; then
    echo "build-libcxx: the tests are not linked with libc++ alone: $needed"; return 1
  fi
}
