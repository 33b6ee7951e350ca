# SPDX-License-Identifier: MIT
# sanitize: the test suite under ASan and UBSan, in build-asan/.
stage_sanitize() {
  need_native
  UBSAN_OPTIONS=print_stacktrace=1 suite build-asan -DD88CUT_SANITIZE=ON
}
