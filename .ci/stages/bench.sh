# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2154  # the globals of .ci/run and .ci/lib.sh
# bench: a smoke run of the benchmark.  Runs it once on its single-image
# inputs with a few paired runs, so that it keeps building and running; no
# figure is checked.
stage_bench() {
  need_native
  need strace:strace
  bash bench/run.sh --quick
}
