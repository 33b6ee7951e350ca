# SPDX-License-Identifier: MIT
# s390x: the suite on a big-endian 64-bit host.  Cross-builds the library,
# both programs and the test suite with Debian's g++-s390x-linux-gnu in
# build-s390x/ and runs the suite under qemu-user, whose tests run the
# cross-built programs under it too; the archive tests read their archives
# through Debian's s390x libarchive.
#
# Debian's s390x packages of libarchive and of what it needs are unpacked
# into build-s390x-root/, not installed: an architecture installed beside
# the build machine's own must have the same version of every shared
# library, and the security updates that raise the build machine's libc6
# do not reach s390x.
stage_s390x() {
  need_native
  need g++-s390x-linux-gnu qemu-user googletest
  target_root s390x build-s390x-root libarchive-dev libstdc++6 libc-bin
  suite build-s390x -DCMAKE_TOOLCHAIN_FILE=cmake/s390x-linux-gnu.cmake \
    -DD88CUT_TARGET_ROOT="$root/build-s390x-root"
  local program
  for program in build-s390x/d88cut build-s390x/d88info build-s390x/d88cut_tests; do
    readelf -h "$program" | grep -q 'big endian' &&
      readelf -h "$program" | grep -q 'IBM S/390' ||
      { echo "$program: not a big-endian s390x program"; return 1; }
  done
}

# target_root ARCH DIR PACKAGE...: DIR becomes a root of Debian's packages
# named, for the architecture ARCH, and of every package they depend on,
# unpacked there as dpkg would install them (but for their scripts).  The
# packages are downloaded into DIR.debs/, once; DIR is unpacked anew when
# the packages' versions change.
target_root() {
  local arch="$1" dir="$2"
  shift 2
  add_architecture "$arch"
  local wanted=("${@/%/:$arch}") packages
  packages="$(apt-cache depends --recurse --no-recommends --no-suggests \
    --no-conflicts --no-breaks --no-replaces --no-enhances "${wanted[@]}" |
    grep -v '^[ <]' | sort -u)"
  mkdir -p "$dir.debs"
  local debs
  # shellcheck disable=SC2086  # the packages are words
  debs="$(cd "$dir.debs" && apt-get download --print-uris $packages |
    awk '{print $2}' | sort)"
  local deb missing=()
  for deb in $debs; do
    [ -f "$dir.debs/$deb" ] || missing+=("$deb")
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "downloading: ${missing[*]}"
    # shellcheck disable=SC2086
    (cd "$dir.debs" && apt-get -q download $packages)
  fi
  [ "$(cat "$dir/.debs" 2>/dev/null)" = "$debs" ] && return 0
  rm -rf "$dir"
  mkdir -p "$dir"
  for deb in $debs; do
    dpkg-deb -x "$dir.debs/$deb" "$dir"
  done
  echo "$debs" >"$dir/.debs"
}
