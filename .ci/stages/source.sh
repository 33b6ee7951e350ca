# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2154  # the globals of .ci/run and .ci/lib.sh
# source: the source tarball.  Makes it in build-src/ and checks that it
# holds exactly the tracked files and that SHA256SUMS matches.
stage_source() {
  need_native
  scratch_dir
  cmake -S . -B build-src -DD88CUT_BUILD_TESTS=OFF
  local version
  version="$(project_version build-src)"
  rm -f build-src/*.tar.gz build-src/SHA256SUMS
  (cd build-src && cpack --config CPackSourceConfig.cmake)
  local tarball="build-src/d88cut-${version}.tar.gz"
  tar -tzf "$tarball" | grep -v '/$' | sed "s|^d88cut-${version}/||" | sort >"$work/tar.list"
  if [ -e .git ]; then
    git ls-files | sort >"$work/git.list"
    diff "$work/git.list" "$work/tar.list" || { echo "the tarball is not the tracked files"; return 1; }
  fi
  (cd build-src && sha256sum -c SHA256SUMS)
  [ "$(wc -l <build-src/SHA256SUMS)" -eq 1 ]
  echo "source tarball: $(wc -l <"$work/tar.list") files, ok"
}
