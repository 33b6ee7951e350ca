# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2154  # the globals of .ci/run and .ci/lib.sh
# any-path: a clone in a directory named "d88 cut.x+é".  Clones the committed
# project into a directory whose name holds a blank, a '.', a '+' and a
# non-ASCII letter, and runs the gcc, packages and source stages there, with
# the fixtures folder of this checkout.
stage_any_path() {
  need git:git
  scratch_dir
  local clone="$work/d88 cut.x+é/d88cut"
  git clone -q "$root" "$clone"
  D88CUT_FIXTURES_DIR="${D88CUT_FIXTURES_DIR:-$root/../shared/fixtures}" \
    bash "$clone/.ci/run" gcc packages source
}
