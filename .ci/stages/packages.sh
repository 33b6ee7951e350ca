# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2154  # the globals of .ci/run and .ci/lib.sh
# packages: manual pages, Debian packages, lintian, the installed files.
# Lints the manual pages; builds the two Debian packages (d88cut and
# libdiskimage-dev) in build-pkg/ and fails on any lintian error or warning
# and on a command that lacks its hardening; runs the programs of d88cut,
# unpacked into a scratch root, on the sample image; builds a project of its
# own against libdiskimage-dev alone.
#
# The steps share globals of the stage's subshell: work (the scratch
# directory), version, libdir (the library directory under the root),
# tool_deb and dev_deb (the two packages), installed and dev_root (where
# each is unpacked) and sample (the sample image of build-pkg/).
stage_packages() {
  need_native
  need mandoc groff-base dpkg-dev lintian binutils file libc-bin pkg-config
  scratch_dir
  packages_manual_pages
  packages_build
  packages_fields
  packages_lintian
  packages_installed_files
  packages_hardening
  packages_installed_programs
  packages_consumers
  packages_bash_completion
}

packages_manual_pages() {
  echo "== manual pages"
  local page
  for page in man/*.1; do
    mandoc -T lint -W warning "$page"
    # groff reports its warnings on standard error and still exits 0.
    groff -k -t -man -Tutf8 -ww -z "$page" 2>"$work/groff.err"
    if [ -s "$work/groff.err" ]; then cat "$work/groff.err"; return 1; fi
  done
}

packages_build() {
  echo "== Debian packages"
  # The prefix /usr gives Debian's multiarch library directory.
  cmake -S . -B build-pkg -DD88CUT_WERROR=ON -DD88CUT_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX=/usr
  cmake --build build-pkg -j"$jobs"
  local arch
  version="$(project_version build-pkg)"
  libdir="usr/$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' build-pkg/CMakeCache.txt)"
  [ "$libdir" = "usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)" ]
  arch="$(dpkg --print-architecture)"
  rm -f build-pkg/*.deb build-pkg/*.tar.gz build-pkg/SHA256SUMS
  (cd build-pkg && cpack -G DEB)
  tool_deb="build-pkg/d88cut_${version}-1_${arch}.deb"
  dev_deb="build-pkg/libdiskimage-dev_${version}-1_${arch}.deb"
  sample="$root/build-pkg/sample/sample.d88"
}

# The control fields of both packages, and what each depends on.
packages_fields() {
  local deb
  for deb in "$tool_deb" "$dev_deb"; do
    dpkg-deb -f "$deb" Package Version Section Priority Depends Homepage
    [ "$(dpkg-deb -f "$deb" Version)" = "${version}-1" ]
    [ -n "$(dpkg-deb -f "$deb" Section)" ]
    [ -n "$(dpkg-deb -f "$deb" Priority)" ]
    [ -z "$(dpkg-deb -f "$deb" Homepage)" ]
  done
  [[ "$(dpkg-deb -f "$tool_deb" Depends)" == *libc6* ]]
  [[ "$(dpkg-deb -f "$tool_deb" Depends)" == *libarchive13* ]]
  if [[ "$(dpkg-deb -f "$dev_deb" Depends Pre-Depends Recommends)" == *d88cut* ]]; then
    echo "libdiskimage-dev depends on d88cut"; return 1
  fi
}

packages_lintian() {
  echo "== lintian"
  # --fail-on makes an error or a warning fail the run; the informational
  # tags are printed, and those of the hardening fail it too.
  lintian -I --pedantic --fail-on error,warning "$tool_deb" "$dev_deb" \
    2>&1 | tee "$work/lintian.out"
  if grep -q 'hardening-' "$work/lintian.out"; then
    echo "lintian: a command lacks its hardening"; return 1
  fi
  echo "lintian: no error, no warning"
}

# Both packages unpacked, each into a root of its own, each holding the
# files packaging/files.txt lists for it and no other; the manual pages and
# the CMake package carry the version.
packages_installed_files() {
  installed="$work/installed"
  dev_root="$work/dev-root"
  dpkg-deb -x "$tool_deb" "$installed"
  dpkg-deb -x "$dev_deb" "$dev_root"
  package_files d88cut "$tool_deb"
  package_files libdiskimage-dev "$dev_deb"
  local page
  for page in d88cut d88info; do
    zcat "$installed/usr/share/man/man1/$page.1.gz" >"$work/$page.1"
    grep -q "^\.TH .*\"d88cut $version\"" "$work/$page.1"
  done
  grep -q "PACKAGE_VERSION \"$version\"" \
    "$dev_root/$libdir/cmake/diskimage/diskimageConfigVersion.cmake"
}

# package_files PACKAGE DEB: the files and links of DEB are those that
# packaging/files.txt lists for PACKAGE, LIBDIR read as the library
# directory.
package_files() {
  diff <(dpkg-deb -c "$2" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | sort) \
    <(awk -v package="$1" -v libdir="$libdir" '$1 == package {
        sub(/^LIBDIR/, libdir, $2); print $2 }' packaging/files.txt | sort) ||
    { echo "$2: not the files packaging/files.txt lists for $1"; return 1; }
}

packages_hardening() {
  echo "== hardening of the installed commands"
  local command symbols
  for command in "$installed/usr/bin/d88cut" "$installed/usr/bin/d88info"; do
    readelf -h "$command" | grep -q 'Type: *DYN' || { echo "$command: not PIE"; return 1; }
    readelf -lW "$command" | grep -q GNU_RELRO || { echo "$command: no RELRO"; return 1; }
    readelf -dW "$command" | grep -q 'BIND_NOW' || { echo "$command: no -z now"; return 1; }
    symbols="$(readelf --dyn-syms -W "$command")"
    grep -q '__stack_chk_fail' <<<"$symbols" || { echo "$command: no stack protector"; return 1; }
    grep -q '__[a-z]*_chk@' <<<"$symbols" || { echo "$command: no fortified calls"; return 1; }
  done
  # Where devscripts is installed, its hardening-check says the same; the
  # control-flow protection it also looks for is not built
  # (cmake/hardening.cmake).
  if command -v hardening-check >/dev/null 2>&1; then
    hardening-check --nocfprotection "$installed/usr/bin/d88cut" "$installed/usr/bin/d88info"
  fi
  echo "hardening: ok"
}

packages_installed_programs() {
  echo "== the installed d88cut and d88info"
  read_cut_pieces "$installed/usr/bin/d88info" "$sample"
  check_sample_cut "$work/cut" cat "$installed/usr/bin/d88cut" "$sample"
  # The same disks in a zip: the same lines and files, through libarchive13.
  zip_sample "$sample" "$work"
  mkdir "$work/cut-zip"
  (cd "$work/cut-zip" && "$installed/usr/bin/d88cut" ../sample.zip >../cut-zip.out)
  cmp "$work/cut.out" "$work/cut-zip.out"
  same_cut "$work/cut" "$work/cut-zip"

  local status=0
  "$installed/usr/bin/d88info" "$sample" >"$work/info.out" || status=$?
  [ "$status" -eq 0 ] || { echo "installed d88info: exit status $status"; return 1; }
  grep -qx 'images: 2' "$work/info.out"
  grep -qx '  disk: Disk B' "$work/info.out"
  grep -qx '  disk: Disk A' "$work/info.out"
  [ "$(grep -c '^  cut [A-Z0-9]*: reads, ' "$work/info.out")" -eq 6 ]
  [ "$(grep -cx '  unusual: none' "$work/info.out")" -eq 2 ]
  local command
  for command in d88cut d88info; do
    [ "$("$installed/usr/bin/$command" --version)" = "$command $version" ]
  done
  echo "installed d88cut and d88info: ok"
}

# A project of its own built against libdiskimage-dev alone, found by
# find_package(diskimage) and by pkg-config.
packages_consumers() {
  echo "== find_package(diskimage) against libdiskimage-dev alone"
  cmake -S packaging/consumer -B "$work/consumer" -DCMAKE_PREFIX_PATH="$dev_root/usr"
  cmake --build "$work/consumer"
  diff <("$work/consumer/list_images" "$sample") - <<'OUT'
0 SAMPLE DISK B
1 SAMPLE DISK A
OUT
  echo "consumer of libdiskimage-dev: ok"

  echo "== pkg-config --cflags --libs diskimage against libdiskimage-dev alone"
  local flags
  export PKG_CONFIG_LIBDIR="$dev_root/$libdir/pkgconfig" PKG_CONFIG_PATH=
  flags="$(pkg-config --cflags --libs diskimage)"
  echo "$flags"
  [ "$(pkg-config --modversion diskimage)" = "$version" ]
  # shellcheck disable=SC2086  # the flags are words
  c++ -std=c++17 packaging/consumer/list_images.cc $flags -o "$work/list_images_pc"
  diff <("$work/list_images_pc" "$sample") - <<'OUT'
0 SAMPLE DISK B
1 SAMPLE DISK A
OUT
  echo "pkg-config consumer: ok"
}

packages_bash_completion() {
  echo "== bash completion of the installed package"
  mkdir -p "$work/complete/sub dir"
  touch "$work/complete/a disk.d88"
  (
    cd "$work/complete" || exit 1
    # shellcheck source=/dev/null
    source "$installed/usr/share/bash-completion/completions/d88info"
    [ "$(complete_line d88cut --d)" = "--directory|" ]
    [ "$(complete_line d88cut --f)" = "--files|" ]
    [ "$(complete_line d88cut -C '')" = "sub dir|" ]
    [ "$(complete_line d88cut --directory = '')" = "sub dir|" ]
    [ "$(complete_line d88cut a)" = "a disk.d88|" ]
    [ "$(complete_line d88info --j)" = "--json|" ]
    [ "$(complete_line d88info -C '')" = "sub dir|a disk.d88|" ] ||
      [ "$(complete_line d88info -C '')" = "a disk.d88|sub dir|" ]
  )
  echo "bash completion: ok"
}

# complete_line WORD...: what the completion loaded offers for the last word.
complete_line() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  "_$1"
  printf '%s|' "${COMPREPLY[@]}"
}
