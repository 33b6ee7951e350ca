#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
#
# The table of archives that every build of the two commands reads alike:
# the native programs, the Windows programs under Wine and the web page.
# Made with Debian's archivers (zip, jlha-utils' lha, 7-Zip's 7zz, tar and
# bsdtar) from the sample image, one archive a row:
#
#   archive_table.sh make SAMPLE DIR
#       makes the archives in DIR (which must not exist) from SAMPLE, the
#       sample image (Disk B, then Disk A), and DIR/table.txt: the archives'
#       names, one a line, in the order of the rows.
#   archive_table.sh run DIR OUT D88CUT D88INFO [WRAPPER...]
#       runs the two programs (through WRAPPER, wine say, when given) on
#       each archive of the table in DIR, each run in a fresh folder that
#       holds only a copy of the archive, named as it is, and records in
#       OUT/NAME/ what they did: d88cut's streams and exit status (cut.out,
#       cut.err, cut.status) and the files it left (cut/), d88info's report
#       (info.out, info.err, info.status) and its --json (json.out,
#       json.status), in the caller's locale.  A CR before a line end is
#       dropped, so that the outputs of two builds compare with diff -r.
set -euo pipefail

# The Shift_JIS bytes of "サンプル.d88".
sjis_name=$'\x83\x54\x83\x93\x83\x76\x83\x8b.d88'

# make_table SAMPLE DIR
make_table() {
  local sample="$1" dir="$2" seven
  seven="$(command -v 7zz || command -v 7z)"
  mkdir "$dir"
  dir="$(cd "$dir" && pwd)"
  local src="$dir/.src"
  mkdir "$src"
  cp "$sample" "$src/sample.d88"
  printf 'not a disk\n' >"$src/readme.txt"
  cd "$src"
  local kinds=()

  # Every kind, each with a text file and the sample.
  zip -q ../sample.zip readme.txt sample.d88
  lha -aq ../sample.lzh readme.txt sample.d88
  "$seven" a -bd -bso0 ../sample.7z readme.txt sample.d88
  tar -cf ../sample.tar readme.txt sample.d88
  tar -czf ../sample.tar.gz readme.txt sample.d88
  tar -czf ../sample.tgz readme.txt sample.d88
  tar -cJf ../sample.tar.xz readme.txt sample.d88
  tar -cjf ../sample.tar.bz2 readme.txt sample.d88
  kinds+=(sample.zip sample.lzh sample.7z sample.tar sample.tar.gz sample.tgz
          sample.tar.xz sample.tar.bz2)

  # Damaged: a stored zip and an LZH, each cut off inside the sample's data.
  zip -q -0 whole.zip sample.d88
  head -c 300000 whole.zip >../damaged.zip
  lha -aq whole.lzh readme.txt sample.d88
  head -c "$(($(wc -c <whole.lzh) / 2))" whole.lzh >../damaged.lzh
  kinds+=(damaged.zip damaged.lzh)

  # A disk image encrypted, then the sample stored plainly.
  cp sample.d88 secret.d88
  zip -q -P secret ../encrypted.zip secret.d88
  zip -q ../encrypted.zip sample.d88
  kinds+=(encrypted.zip)

  # A member that states 300 MiB (a sparse file, stored sparse), then the
  # sample.
  truncate -s 300M big.d88
  tar -cSf ../over-limit.tar big.d88 sample.d88
  rm big.d88
  # Members that state no size: a zip written to a pipe (each member's
  # sizes after its data) without its central directory.
  zip -q - readme.txt sample.d88 >piped.zip
  head -c "$(tail -c 6 piped.zip | head -c 4 | od -An -tu4)" piped.zip \
    >../no-size.zip
  kinds+=(over-limit.tar no-size.zip)

  # A member of 21 MB, sixty copies of the sample's Disk B: more than a
  # program starts with on every system (the web page's module grows).
  head -c 348848 sample.d88 >disk-b.d88
  for _ in $(seq 60); do cat disk-b.d88; done >large.d88
  tar -cJf ../large.tar.xz large.d88
  rm disk-b.d88 large.d88
  kinds+=(large.tar.xz)

  # A directory and a symbolic link named like disk images.
  mkdir folder.d88
  ln -s sample.d88 link.d88
  tar -cf ../links.tar folder.d88 link.d88 sample.d88
  kinds+=(links.tar)

  # Names that lead out of the folder: ../ and absolute.
  bsdtar -cPf ../paths.tar -s ',^sample\.d88$,../../up.d88,' \
    -s ',^readme\.txt$,/abs/readme.d88,' readme.txt sample.d88
  kinds+=(paths.tar)

  # Members named in Shift_JIS bytes.  jlha takes the name as text and
  # writes it in the encoding lha.encoding names.
  cp sample.d88 "$sjis_name"
  zip -q ../sjis.zip "$sjis_name"
  cp sample.d88 サンプル.d88
  LC_ALL=C.UTF-8 JAVA_TOOL_OPTIONS=-Dlha.encoding=MS932 \
    lha -aq ../sjis.lzh サンプル.d88 2>/dev/null
  kinds+=(sjis.zip sjis.lzh)

  # No disk image at all.
  zip -q ../none.zip readme.txt
  kinds+=(none.zip)

  cd "$dir"
  rm -rf "$src"
  printf '%s\n' "${kinds[@]}" >table.txt
}

# run_table DIR OUT D88CUT D88INFO [WRAPPER...]
run_table() {
  local dir out cut info
  dir="$(cd "$1" && pwd)"
  mkdir -p "$2"
  out="$(cd "$2" && pwd)"
  cut="$3"
  info="$4"
  shift 4
  local name row status
  while IFS= read -r name; do
    row="$out/$name"
    rm -rf "$row"
    mkdir -p "$row/cut"
    cp "$dir/$name" "$row/cut/"
    status=0
    (cd "$row/cut" && "$@" "$cut" "$name" >../cut.out 2>../cut.err) || status=$?
    echo "$status" >"$row/cut.status"
    rm "$row/cut/$name"
    mkdir "$row/run"
    cp "$dir/$name" "$row/run/"
    status=0
    (cd "$row/run" && "$@" "$info" "$name" >../info.out 2>../info.err) || status=$?
    echo "$status" >"$row/info.status"
    status=0
    (cd "$row/run" && "$@" "$info" --json "$name" >../json.out 2>/dev/null) || status=$?
    echo "$status" >"$row/json.status"
    rm -r "$row/run"
    sed -i 's/\r$//' "$row"/*.out "$row"/*.err
  done <"$dir/table.txt"
}

case "${1:-}" in
  make) [ "$#" -eq 3 ] || { echo "usage: $0 make SAMPLE DIR" >&2; exit 2; }
        make_table "$2" "$3" ;;
  run) [ "$#" -ge 5 ] || { echo "usage: $0 run DIR OUT D88CUT D88INFO [WRAPPER...]" >&2; exit 2; }
       run_table "${@:2}" ;;
  *) echo "usage: $0 make SAMPLE DIR | run DIR OUT D88CUT D88INFO [WRAPPER...]" >&2
     exit 2 ;;
esac
