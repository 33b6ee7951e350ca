# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2154  # the globals of .ci/run and .ci/lib.sh
# windows: the MinGW-w64 build under Wine, and the zip.  Cross-builds the
# programs and the test suite with MinGW-w64 in build-win/ (libarchive and
# its compression libraries from Debian's source packages, unpacked in
# build-debian-sources/), checks that the programs import system DLLs only,
# and runs the suite under Wine (a WINEPREFIX of its own in a scratch
# directory), then the platform tests again under the Japanese system code
# page 932.  Builds the zip and runs the programs it holds on the sample
# image, and on it in a zip, an LZH and a 7z, against the native programs of
# build/ (built here where missing).
#
# The steps share globals of the stage's subshell: work (the scratch
# directory, which holds the WINEPREFIX), zip (the zip made), unpacked
# (where it is unpacked) and sample (the sample image of build-win/).
stage_windows() {
  need g++-mingw-w64-x86-64-posix wine wine64 googletest mandoc locales zip:zip \
    jlha-utils 7zip
  need_debian_sources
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
  windows_archive_table
  windows_hubasic_table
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
    -DD88CUT_WERROR=ON -DD88CUT_DEBIAN_SOURCE_DIR="$debian_sources"
  cmake --build build-win -j"$jobs"
  local exe dlls
  for exe in build-win/d88cut.exe build-win/d88info.exe; do
    dlls="$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | sort -u | tr '\n' ' ')"
    echo "$exe imports: $dlls"
    # ADVAPI32.dll: libarchive's code for random file names.
    [ "$dlls" = "ADVAPI32.dll KERNEL32.dll msvcrt.dll " ] || { echo "unexpected DLLs"; return 1; }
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
  for f in README.txt LICENSE.txt libraries-copyright.txt d88cut.exe \
    d88cut.html d88info.exe d88info.html; do
    [ -f "$unpacked/$f" ] || { echo "missing from the zip: $f"; return 1; }
  done
  # The README written for Windows users, not the source tree's.
  cmp "$unpacked/README.txt" packaging/windows/README.txt
}

# The table of archives (testutil/archive_table.sh), made from the native
# sample image: the programs of the zip give the native programs' messages,
# exit statuses, reports and cut files on each.
windows_archive_table() {
  echo "== Windows: the table of archives"
  native d88cut d88info sample
  bash testutil/archive_table.sh make build/sample/sample.d88 "$work/table"
  # Both in the C locale, which gives the reports that a Windows program's
  # redirected output has (no names' text after their escaped form).
  LC_ALL=C bash testutil/archive_table.sh run "$work/table" "$work/table-native" \
    "$root/build/d88cut" "$root/build/d88info"
  LC_ALL=C bash testutil/archive_table.sh run "$work/table" "$work/table-win" \
    "$unpacked/d88cut.exe" "$unpacked/d88info.exe" wine
  diff -r "$work/table-native" "$work/table-win"
  echo "the table of archives: $(wc -l <"$work/table/table.txt") archives, the same"
}

# The table of Hu-BASIC disks (make_sample --hubasic-table, one image a
# row): the zip's d88cut --files writes the native one's lines, messages,
# exit status and files, byte for byte, folders and names included.
windows_hubasic_table() {
  echo "== Windows: the table of Hu-BASIC disks"
  native d88cut make_sample
  local table="$work/hubasic" side status
  mkdir -p "$table/native" "$table/win"
  "$root/build/make_sample" --hubasic-table "$table/table.d88"
  for side in native win; do
    cp "$table/table.d88" "$table/$side/"
    mkdir "$table/$side/files"
    status=0
    if [ "$side" = native ]; then
      (cd "$table/$side" && "$root/build/d88cut" --files -C files table.d88 \
        >out 2>err) || status=$?
    else
      (cd "$table/$side" && wine "$unpacked/d88cut.exe" --files -C files \
        table.d88 >out 2>err) || status=$?
    fi
    echo "$status" >"$table/$side/status"
    rm "$table/$side/table.d88"
    sed -i 's/\r$//' "$table/$side/out" "$table/$side/err"
  done
  diff -r "$table/native" "$table/win"
  echo "the table of Hu-BASIC disks: $(find "$table/native/files" -type f | wc -l) files, the same"
}

# The programs of the zip on the sample image: the cut as the native
# d88cut's, byte for byte; the version; d88info.  Then the sample in a zip,
# an LZH and a 7z: the same lines, files and reports as the native programs
# give.
windows_zip_programs() {
  native d88cut d88info
  read_cut_pieces "$root/build/d88info" "$sample"
  mkdir "$work/cut"
  cp "$sample" "$work/cut/disk.d88"
  check_sample_cut "$work/cut" windows_lines wine "$unpacked/d88cut.exe" disk.d88
  # Byte for byte the files of the native build.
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

  zip_sample "$sample" "$work"
  (cd "$work" && lha -aq sample.lzh sample.d88 &&
    7zz a -bd -bso0 sample.7z sample.d88)
  local archive
  for archive in sample.zip sample.lzh sample.7z; do
    check_sample_cut "$work/win-$archive" windows_lines \
      wine "$unpacked/d88cut.exe" "../$archive"
    mkdir "$work/native-$archive"
    (cd "$work/native-$archive" && "$root/build/d88cut" "../$archive" >/dev/null)
    same_cut "$work/win-$archive" "$work/native-$archive"
    (cd "$work" && wine "$unpacked/d88info.exe" "$archive" >win.out)
    (cd "$work" && "$root/build/d88info" "$archive" >native.out)
    diff <(windows_lines "$work/win.out") "$work/native.out"
    grep -qx 'member: sample.d88' "$work/native.out"
  done
  echo "d88cut.exe and d88info.exe from the zip: ok"
}
