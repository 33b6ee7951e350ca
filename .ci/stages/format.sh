# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2154  # the globals of .ci/run and .ci/lib.sh
# format: clang-format on every tracked .cc and .h.
stage_format() {
  need clang-format:clang-format
  git ls-files -z '*.cc' '*.h' | xargs -0 clang-format --dry-run --Werror
}
