# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2154  # the globals of .ci/run and .ci/lib.sh
# sanitize: the test suite under ASan and UBSan, in build-asan/.
stage_sanitize() {
  need_native
  UBSAN_OPTIONS=print_stacktrace=1 suite build-asan -DD88CUT_SANITIZE=ON
}
