# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2154  # the globals of .ci/run and .ci/lib.sh
# fuzz: the three fuzz targets, a minute each.  Builds them with clang in
# build-fuzz/ and runs each for a minute with a fixed seed on a copy of its
# seed corpus: the one the build generates for the reader's two, and the
# table of archives (testutil/archive_table.sh, one archive of each kind and
# of each problem) for the archive walk.  Any sanitizer report, failed
# check, crash, leak or hang fails the stage; what the fuzzers found is kept
# in build-fuzz/findings/.
stage_fuzz() {
  need_native
  # The fuzzer and sanitizer runtimes of clang; only recommended by clang.
  need clang:clang++ libclang-rt-14-dev
  scratch_dir
  # The three targets, 60 s each with a fixed seed, each on its own copy of
  # its seed corpus: the reader over in-memory streams, then end to end, then
  # the archive walk.  The reader target keeps its inputs to 16 KiB (the
  # seeds are cut there): a larger input only adds copying, and it reaches
  # raw 2D images by padding (fuzz/reader_check.h).
  declare -A max_len=([d88_reader_fuzzer]=16384 [d88_fuzzer]=1048576
                      [archive_fuzzer]=1048576)
  cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DD88CUT_WERROR=ON \
    -DD88CUT_FUZZ=ON -DD88CUT_BUILD_TESTS=OFF
  cmake --build build-fuzz -j"$jobs" --target d88_reader_fuzzer d88_fuzzer \
    archive_fuzzer fuzz_seeds sample
  bash testutil/archive_table.sh make build-fuzz/sample/sample.d88 "$work/table"
  rm "$work/table/table.txt"
  rm -rf build-fuzz/findings
  mkdir build-fuzz/findings
  local target
  declare -A seeds=([d88_reader_fuzzer]=build-fuzz/fuzz_seeds
                    [d88_fuzzer]=build-fuzz/fuzz_seeds [archive_fuzzer]="$work/table")
  for target in d88_reader_fuzzer d88_fuzzer archive_fuzzer; do
    mkdir "$work/$target"
    cp "${seeds[$target]}"/* "$work/$target/"
    build-fuzz/$target -seed=1 -max_total_time=60 -max_len="${max_len[$target]}" \
      -timeout=60 -print_final_stats=1 \
      -artifact_prefix="$root/build-fuzz/findings/$target-" "$work/$target"
  done
  if [ -n "$(ls -A build-fuzz/findings)" ]; then
    echo "fuzzer findings:"; ls -l build-fuzz/findings; return 1
  fi
  echo "fuzz: no findings"
}
