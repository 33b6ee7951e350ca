# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2154  # root and jobs: set by .ci/run
# The helpers the stages of .ci/run share.  Sourced by .ci/run, which sets
# root (the checkout, also the working directory) and jobs (the parallel
# jobs of a build) before it sources this file.

# need PACKAGE...: installs those of the Debian packages named that are not
# installed yet, without their Recommends; apt's lists are refreshed only
# when a package is not found.  PACKAGE:COMMAND counts as there when
# COMMAND is on the PATH, wherever it came from (npm, say, that came with a
# Node.js of its own, which Debian's npm would conflict with).
need() {
  local missing=() entry package
  for entry in "$@"; do
    package="${entry%%:*}"
    if [[ "$entry" == *:* ]] && command -v "${entry#*:}" >/dev/null 2>&1; then
      continue
    fi
    dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null |
      grep -qx installed || missing+=("$package")
  done
  [ "${#missing[@]}" -gt 0 ] || return 0
  echo "installing: ${missing[*]}"
  local install=(apt-get -o DPkg::Lock::Timeout=900 install -y
                 --no-install-recommends "${missing[@]}")
  DEBIAN_FRONTEND=noninteractive "${install[@]}" ||
    { apt-get -o DPkg::Lock::Timeout=900 update &&
      DEBIAN_FRONTEND=noninteractive "${install[@]}"; }
}

# add_architecture ARCH: adds the Debian architecture ARCH to those whose
# packages dpkg and apt know of, and refreshes apt's lists, where it is not
# known yet.
add_architecture() {
  [ "$1" = "$(dpkg --print-architecture)" ] && return 0
  dpkg --print-foreign-architectures | grep -qx "$1" && return 0
  dpkg --add-architecture "$1"
  apt-get -o DPkg::Lock::Timeout=900 update
}

# readme_packages: the Debian packages of the README's install line, the
# one line "sudo apt-get install PACKAGE..." of README.md, one a line; the
# one place that lists what a native build and its tests need.
readme_packages() {
  local install
  install="$(grep -xE ' *sudo apt-get install [a-z0-9 .+-]+' "$root/README.md")" ||
    { echo "README.md: no line 'sudo apt-get install PACKAGE...'" >&2; return 1; }
  [ "$(wc -l <<<"$install")" -eq 1 ] ||
    { echo "README.md: more than one install line" >&2; return 1; }
  tr ' ' '\n' <<<"${install#*sudo apt-get install }" | grep .
}

# need_native: the packages every native build needs, those of the README's
# install line; each counts as there where a command of its name is on the
# PATH (a CMake of its own, say).  Beside them: make, which a user's apt-get
# brings as cmake's Recommends and need does not, and the ImageDisk writer
# and reader of the interoperability tests, which the README names as
# optional (their tests skip without them, and CI fails on a skip).
need_native() {
  local packages package entries=()
  packages="$(readme_packages)"
  for package in $packages; do
    entries+=("$package:$package")
  done
  need "${entries[@]}" make:make libdsk-utils mame-tools
}

# need_debian_sources: what the Windows and web builds need to build their
# libraries from Debian's source packages (cmake/debian-source-libs.cmake):
# dpkg-source, and apt's lists of source packages.  Where the system's apt
# sources have no deb-src entry, one is added beside each entry of Debian's
# archive (deb822 .sources stanzas and one-line sources.list entries alike),
# in files of its own, and the lists are refreshed.  debian_sources is the
# folder both builds unpack the packages in, so that a run fetches them once.
# shellcheck disable=SC2034  # read by the windows and web stages
debian_sources="$root/build-debian-sources"
need_debian_sources() {
  need dpkg-dev:dpkg-source
  local lists=/etc/apt/sources.list.d
  if grep -qsE '^(Types:.*\bdeb-src\b|deb-src )' /etc/apt/sources.list \
    "$lists"/*.list "$lists"/*.sources; then
    return 0
  fi
  local file
  for file in "$lists"/*.sources; do
    [ -f "$file" ] || continue
    # Each stanza of Debian's archive that takes binary packages, as a
    # stanza of source packages.
    awk -v RS= -v ORS='\n\n' '/(^|\n)Types:[^\n]*deb/ && /\/debian/ {
      sub(/Types:[^\n]*/, "Types: deb-src"); print }' \
      "$file" >"$lists/d88cut-deb-src-$(basename "$file")"
  done
  local entries
  entries="$({ cat /etc/apt/sources.list "$lists"/*.list 2>/dev/null || true; } |
    sed -n 's/^deb \(.*\/debian.*\)/deb-src \1/p')"
  [ -z "$entries" ] || echo "$entries" >"$lists/d88cut-deb-src.list"
  apt-get -o DPkg::Lock::Timeout=900 update
}

# suite DIR CMAKE_ARG...: configures DIR with -Werror and the arguments
# given, builds everything and runs the whole test suite.  A test that
# skipped (the real files of the fixtures folder not found, for one) did not
# test anything: the stage fails on it.
suite() {
  local dir="$1"
  shift
  cmake -S . -B "$dir" -DD88CUT_WERROR=ON "$@"
  cmake --build "$dir" -j"$jobs"
  # One command a line: under set -e a failure inside an && list goes unseen.
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" | tee "$dir/ctest.log"
  if grep -q '(Skipped)$' "$dir/ctest.log"; then
    echo "tests skipped:"; grep '(Skipped)$' "$dir/ctest.log"; return 1
  fi
}

# native TARGET...: builds the targets named in build/, the tree of the gcc
# stage, configuring it first where that stage has not run.
native() {
  need_native
  [ -f build/CMakeCache.txt ] || cmake -S . -B build -DD88CUT_WERROR=ON
  cmake --build build -j"$jobs" --target "$@"
}

# check_elf DIR WHAT PATTERN...: the programs of the cross-build DIR
# (d88cut, d88info and d88cut_tests) are each built for the target: an ELF
# header (readelf -h) that matches every grep PATTERN given; WHAT says what
# they should be, in the message where one is not.
check_elf() {
  local dir="$1" what="$2" program pattern header
  shift 2
  for program in "$dir/d88cut" "$dir/d88info" "$dir/d88cut_tests"; do
    header="$(readelf -h "$program")"
    for pattern in "$@"; do
      grep -q "$pattern" <<<"$header" || { echo "$program: not $what"; return 1; }
    done
  done
}

# project_version DIR: the version of project() as configured in the build
# directory DIR.
project_version() {
  sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt"
}

# scratch_dir [COMMAND]: makes a scratch directory, names it in the global
# work and removes it when the stage's subshell exits, after running the
# shell COMMAND given, if any.  A global, not a local: the EXIT trap runs
# after the stage's function has returned.
scratch_dir() {
  work="$(mktemp -d)"
  # shellcheck disable=SC2016  # $work is expanded when the trap runs
  trap "${1:+$1
}"'rm -rf "$work"' EXIT
}

# ---- the sample image's cut -----------------------------------------------------

# read_cut_pieces D88INFO IMAGE: sets the global cut_pieces to "NAME SIZE"
# for each piece d88cut cuts out of Disk A, in the order it cuts them, SIZE
# in bytes, as the d88info given reports the cut table on IMAGE (a file
# that holds Disk A) in its --json report; check_sample_cut and same_cut
# read it.  A global: the steps of a stage share it.
read_cut_pieces() {
  need jq:jq
  cut_pieces="$("$1" --json "$2" | jq -r '.files[].images[] |
    select(.disk == "Disk A") | .cuts[] | "\(.name) \(.length)"')"
  if [ "$(wc -l <<<"$cut_pieces")" -ne 6 ]; then
    echo "$1 --json $2: not six cuts of Disk A: $cut_pieces" >&2; return 1
  fi
}

# check_sample_cut DIR DECODE COMMAND...: runs COMMAND (a d88cut and its
# arguments, the sample image among them) in the new folder DIR, which may
# already hold the image, and checks what it did: exit status 0, nothing on
# standard error, and on standard output the two disks' messages and a
# "cutting ..." line for each piece, each piece's file of its size (the
# pieces of read_cut_pieces, which must have run).  DECODE
# FILE writes the lines of the standard output FILE as Shift_JIS with LF
# line ends (cat, where no line end needs converting).  The output is kept
# in DIR.out, its UTF-8 in DIR.txt.
check_sample_cut() {
  local dir="$1" decode="$2" status=0
  shift 2
  mkdir -p "$dir"
  (cd "$dir" && "$@" >"$dir.out" 2>"$dir.err") || status=$?
  [ "$status" -eq 0 ] || { echo "$*: exit status $status"; return 1; }
  [ ! -s "$dir.err" ] || { echo "$*: wrote on standard error:"; cat "$dir.err"; return 1; }
  "$decode" "$dir.out" | iconv -f SHIFT_JIS -t UTF-8 >"$dir.txt"
  diff "$dir.txt" - <<OUT
Disk B を認識しました.
Disk A を認識しました.
$(awk '{ print "cutting ... " $1 }' <<<"$cut_pieces")
OUT
  local name size
  while read -r name size; do
    [ "$(wc -c <"$dir/$name")" -eq "$size" ] ||
      { echo "$dir/$name: not $size bytes"; return 1; }
  done <<<"$cut_pieces"
}

# same_cut DIR1 DIR2: the pieces of the two folders, byte for byte the same.
same_cut() {
  local name size
  while read -r name size; do
    cmp "$1/$name" "$2/$name"
  done <<<"$cut_pieces"
}

# zip_sample IMAGE DIR: DIR/sample.zip, a zip that holds a copy of IMAGE as
# sample.d88 (left in DIR too).
zip_sample() {
  cp "$1" "$2/sample.d88"
  (cd "$2" && zip -q sample.zip sample.d88)
}
