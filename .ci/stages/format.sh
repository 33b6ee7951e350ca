# SPDX-License-Identifier: MIT
# format: clang-format on every tracked .cc and .h.
stage_format() {
  need clang-format:clang-format
  git ls-files -z '*.cc' '*.h' | xargs -0 clang-format --dry-run --Werror
}
