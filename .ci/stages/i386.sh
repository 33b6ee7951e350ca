# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2154  # the globals of .ci/run and .ci/lib.sh
# i386: the suite on a 32-bit host, where long and size_t are 32 bits.
# Cross-builds the library, both programs and the test suite with Debian's
# g++-i686-linux-gnu in build-i386/, with Debian's i386 libarchive and
# libstdc++6 installed beside the build machine's own, and runs the suite:
# as it is where the kernel runs 32-bit programs (an x86-64 kernel with its
# 32-bit support, as Debian's has), under qemu-user elsewhere.
stage_i386() {
  need_native
  need g++-i686-linux-gnu qemu-user googletest
  add_architecture i386
  need_foreign i386 libarchive-dev libstdc++6
  suite build-i386 -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux-gnu.cmake
  check_elf build-i386 "a 32-bit x86 program" ELF32 'Intel 80386'
}

# need_foreign ARCH PACKAGE...: installs those of the Debian packages named,
# for the architecture ARCH beside the build machine's own, that are not
# installed yet.
need_foreign() {
  local arch="$1" missing=() package
  shift
  for package in "$@"; do
    dpkg-query -W -f='${db:Status-Status}' "$package:$arch" 2>/dev/null |
      grep -qx installed || missing+=("$package:$arch")
  done
  [ "${#missing[@]}" -gt 0 ] || return 0
  echo "installing: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y \
    --no-install-recommends "${missing[@]}"
}
