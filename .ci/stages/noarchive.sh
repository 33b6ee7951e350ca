# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2154  # the globals of .ci/run and .ci/lib.sh
# noarchive: the builds that read no archive.  One configured without
# libarchive (-DD88CUT_ARCHIVES=OFF): the suite, with the tests of the
# refusal of an archive instead of those that read one, and no libarchive
# linked.  Then a test build whose programs load libarchive by a name that no
# library has (-DD88CUT_TEST_LIBARCHIVE_MISSING=ON), as on a system without
# libarchive13: the archive tests, which check what both commands say then.
stage_noarchive() {
  need_native
  suite build-noarchive -DD88CUT_ARCHIVES=OFF
  if ldd build-noarchive/d88cut build-noarchive/d88info | grep -q libarchive; then
    echo "a build without archives links libarchive"; return 1
  fi
  cmake -S . -B build-nolib -DD88CUT_WERROR=ON -DD88CUT_TEST_LIBARCHIVE_MISSING=ON
  cmake --build build-nolib -j"$jobs" --target d88cut_tests
  ctest --test-dir build-nolib --output-on-failure -j"$jobs" \
    -R '^(ArchiveNamesTest|NoArchiveSupportTest)\.' | tee build-nolib/ctest.log
  grep -q 'NoArchiveSupportTest\.ArchivesAreRefused .* Passed' build-nolib/ctest.log
}
