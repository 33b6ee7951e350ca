# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2154  # the globals of .ci/run and .ci/lib.sh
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
  check_elf build-s390x "a big-endian s390x program" 'big endian' 'IBM S/390'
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
  # apt's lists are refreshed when a package is not found in them.
  local debs
  debs="$(root_debs "$arch" "$dir.debs" "$@")" ||
    { apt-get -o DPkg::Lock::Timeout=900 update &&
      debs="$(root_debs "$arch" "$dir.debs" "$@")"; }
  [ "$(cat "$dir/.debs" 2>/dev/null)" = "$debs" ] && return 0
  rm -rf "$dir"
  mkdir -p "$dir"
  local deb
  for deb in $debs; do
    dpkg-deb -x "$dir.debs/$deb" "$dir"
  done
  echo "$debs" >"$dir/.debs"
}

# root_debs ARCH DEBS PACKAGE...: downloads into the folder DEBS those of
# the named packages of ARCH, and of the packages they depend on, that are
# not there yet, and prints their file names.  Called where set -e does not
# hold (in an || list): each step says its own failure.
root_debs() {
  local arch="$1" debs="$2"
  shift 2
  local wanted=("${@/%/:$arch}") packages
  packages="$(apt-cache depends --recurse --no-recommends --no-suggests \
    --no-conflicts --no-breaks --no-replaces --no-enhances "${wanted[@]}" |
    grep -v '^[ <]' | sort -u)" || return
  # The names are listed from an empty folder: apt leaves out those that
  # the folder it runs in holds already.
  mkdir -p "$debs/empty"
  local files file missing=()
  # shellcheck disable=SC2086  # the packages are words
  files="$(cd "$debs/empty" && apt-get download --print-uris $packages |
    awk '{print $2}' | sort)" || return
  for file in $files; do
    [ -f "$debs/$file" ] || missing+=("$file")
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "downloading: ${missing[*]}" >&2
    # shellcheck disable=SC2086
    (cd "$debs" && apt-get -q download $packages >&2) || return
  fi
  echo "$files"
}
