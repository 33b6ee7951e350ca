# SPDX-License-Identifier: MIT
# noarchive: a build configured without libarchive (-DD88CUT_ARCHIVES=OFF):
# the suite, with the tests of the refusal of an archive instead of those
# that read one, and no libarchive linked.
stage_noarchive() {
  need_native
  suite build-noarchive -DD88CUT_ARCHIVES=OFF
  if ldd build-noarchive/d88cut build-noarchive/d88info | grep -q libarchive; then
    echo "a build without archives links libarchive"; return 1
  fi
}
