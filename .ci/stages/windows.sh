# SPDX-License-Identifier: MIT
# windows: the MinGW-w64 build under Wine, and the zip.  Cross-builds the
# programs and the test suite with MinGW-w64 in build-win/, checks that the
# programs import system DLLs only, and runs the suite under Wine (a
# WINEPREFIX of its own in a scratch directory), then the platform tests
# again under the Japanese system code page 932.  Builds the zip and runs
# the programs it holds on the sample image, against the native d88cut of
# build/ (built here where missing).
#
# The steps share globals of the stage's subshell: work (the scratch
# directory, which holds the WINEPREFIX), zip (the zip made), unpacked
# (where it is unpacked) and sample (the sample image of build-win/).
stage_windows() {
  need g++-mingw-w64-x86-64-posix wine wine64 googletest mandoc locales zip:zip
  # shellcheck disable=SC2016  # $work is expanded when the trap runs
  scratch_dir 'WINEPREFIX="$work/wine" wineserver -k >/dev/null 2>&1 || true'
  chmod 755 "$work"
  export WINEDEBUG=-all WINEPREFIX="$work/wine"
  unset DISPLAY
  wineboot -i >/dev/null 2>&1
  windows_cross_build
  windows_suite
  windows_code_page_932
  windows_zip
  windows_zip_programs
}

# windows_lines FILE: the lines of a console stream as the tests state
# them; fails unless every line ends in CR LF, the line end of Windows'
# text streams.
windows_lines() {
  if grep -q $'[^\r]$' "$1" || grep -q '^$' "$1"; then
    echo "$1: a line does not end in CR LF" >&2; return 1
  fi
  tr -d '\r' <"$1"
}

windows_cross_build() {
  echo "== Windows: cross-build"
  cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
    -DD88CUT_WERROR=ON
  cmake --build build-win -j"$jobs"
  local exe dlls
  for exe in build-win/d88cut.exe build-win/d88info.exe; do
    dlls="$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | sort -u | tr '\n' ' ')"
    echo "$exe imports: $dlls"
    [ "$dlls" = "KERNEL32.dll msvcrt.dll " ] || { echo "unexpected DLLs"; return 1; }
  done
}

windows_suite() {
  echo "== Windows: test suite under Wine"
  ctest --test-dir build-win --output-on-failure -j"$jobs"
}

windows_code_page_932() {
  echo "== Windows: platform tests under code page 932"
  mkdir "$work/locale"
  localedef -i ja_JP -f UTF-8 "$work/locale/ja_JP.UTF-8"
  wineserver -w
  (
    export LOCPATH="$work/locale" LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
    wine reg query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' /v ACP |
      grep -q 'REG_SZ *932' || { echo "code page 932 not in force"; exit 1; }
    ctest --test-dir build-win --output-on-failure -j"$jobs" -R '^PlatformTest\.'
  )
  wineserver -w
}

# The zip made and unpacked, and the files it must hold.
windows_zip() {
  echo "== Windows: the zip"
  rm -f build-win/d88cut-*-win64.zip
  (cd build-win && cpack -G ZIP)
  zip="$root/$(ls build-win/d88cut-*-win64.zip)"
  unpacked="$work/zip"
  sample="$root/build-win/sample/sample.d88"
  mkdir "$unpacked"
  (cd "$unpacked" && cmake -E tar xf "$zip")
  ls "$unpacked"
  local f
  for f in README.txt LICENSE.txt d88cut.exe d88cut.html d88info.exe d88info.html; do
    [ -f "$unpacked/$f" ] || { echo "missing from the zip: $f"; return 1; }
  done
  # The README written for Windows users, not the source tree's.
  cmp "$unpacked/README.txt" packaging/windows/README.txt
}

# The programs of the zip on the sample image: the cut as the native
# d88cut's, byte for byte; an archive refused; the version; d88info.
windows_zip_programs() {
  mkdir "$work/cut"
  cp "$sample" "$work/cut/disk.d88"
  check_sample_cut "$work/cut" windows_lines wine "$unpacked/d88cut.exe" disk.d88
  # This build reads no archives: a zip gets the message, exit 1.
  zip_sample "$sample" "$work"
  local status=0
  (cd "$work" && wine "$unpacked/d88cut.exe" sample.zip >zip.out 2>zip.err) || status=$?
  [ "$status" -eq 1 ] || { echo "d88cut.exe on a zip: exit status $status"; return 1; }
  [ ! -s "$work/zip.out" ]
  [ "$(windows_lines "$work/zip.err")" = "d88cut: sample.zip: an archive; this build reads no archives: take the disk image out of it first" ]
  # Byte for byte the files of the native build.
  native d88cut
  mkdir "$work/native"
  (cd "$work/native" && "$root/build/d88cut" "$sample" >/dev/null)
  same_cut "$work/cut" "$work/native"
  local version
  version="$(basename "$zip" -win64.zip)"
  wine "$unpacked/d88cut.exe" --version >"$work/version.out"
  [ "$(windows_lines "$work/version.out" | head -1)" = "${version/-/ }" ]
  (cd "$work/cut" && wine "$unpacked/d88info.exe" disk.d88 >../info.out)
  windows_lines "$work/info.out" >"$work/info.txt"
  grep -qx 'images: 2' "$work/info.txt"
  [ "$(grep -c '^  cut [A-Z0-9]*: reads, ' "$work/info.txt")" -eq 6 ]
  echo "d88cut.exe and d88info.exe from the zip: ok"
}
