#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The benchmark: builds d88cut, d88info and the benchmark's helpers in
# release mode (build-bench/), generates the inputs with the test builder,
# and prints the figures side by side, measured in this one run:
#
#   - bytes read from the file and read and seek calls on it (strace), for
#     d88cut and d88info, against the floor: the bytes a cut needs, each once;
#   - wall time in paired runs: d88cut against the yardstick C program
#     (bench/yardstick.c), d88info against cat, d88info --json against its
#     text report, and start-up on an empty file.
#
# Usage: bash bench/run.sh [--quick] [--fuzz]
#   --quick: the single-image inputs only, few runs (a smoke test for CI).
#   --fuzz:  also builds the fuzz targets with clang (build-fuzz/) and runs
#            the reader-level target for 30 s in one process on its seeds,
#            for the figure of inputs a second.
# BENCH_RUNS sets the number of paired runs (default 100; a quarter of it
# for the 64-image files).  Not a test: nothing here passes or fails on a
# figure.
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
fuzz=0
for arg in "$@"; do
  case "$arg" in
    --quick) quick=1 ;;
    --fuzz) fuzz=1 ;;
    *) echo "usage: bash bench/run.sh [--quick] [--fuzz]" >&2; exit 2 ;;
  esac
done
runs="${BENCH_RUNS:-100}"
[ "$quick" -eq 1 ] && runs="${BENCH_RUNS:-5}"
build="${BENCH_BUILD:-build-bench}"

if ! command -v strace >/dev/null 2>&1; then
  echo "installing: strace"
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends strace
fi

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DD88CUT_BUILD_TESTS=OFF \
  -DD88CUT_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target d88cut d88info bench_inputs \
  bench_yardstick bench_paired_time >/dev/null
bin="$(cd "$build" && pwd)"
inputs="$bin/bench-inputs"
mkdir -p "$inputs"
"$bin/bench_inputs" "$inputs"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# trace FILE CMD...: runs CMD in the scratch directory under strace and
# prints "BYTES CALLS SEEKS MMAPS" for the calls on FILE: bytes that read
# calls returned, read and seek calls, seeks alone, and maps of the file.
trace() {
  local file
  file="$(realpath "$1")"
  shift
  (cd "$scratch" && strace -qq -y -s 0 -o "$scratch/strace.log" \
    -e trace=read,pread64,readv,preadv,preadv2,lseek,mmap "$@" >/dev/null 2>&1) || true
  awk -v tag="<$file>" '
    index($0, tag) == 0 { next }
    /^(read|pread64|readv|preadv|preadv2)\(/ {
      calls++; if ($NF ~ /^[0-9]+$/) bytes += $NF; next }
    /^lseek\(/ { calls++; seeks++; next }
    /^mmap\(/ { mmaps++ }
    END { printf "%d %d %d %d\n", bytes, calls, seeks, mmaps }' "$scratch/strace.log"
}

# paired N A... -- B...: "A_US B_US RATIO" from bench_paired_time, run in
# the scratch directory (the cut files land there).
paired() {
  (cd "$scratch" && "$bin/bench_paired_time" "$@")
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# The bytes a cut needs, each once: for every image the header (688) and
# the boot record's sector record (16 + 256); for Disk A also the records of
# the six pieces, 439 of them.  A 2HD image has no 256-byte boot record: the
# floor is its header and the 8 sector headers of track 0 that say so.
floor() {
  case "$1" in
    disk_a_2d) echo $(( ($2 - 1) * 960 + 120368 )) ;;
    neither_2d) echo $(( $2 * 960 )) ;;
    neither_2hd) echo $(( $2 * 816 )) ;;
  esac
}

echo "d88cut benchmark, $(date -u +%Y-%m-%dT%H:%MZ), $(nproc) cores, ${runs} paired runs"
echo "d88cut links: $(ldd "$bin/d88cut" | awk '{print $1}' | grep -v -e linux-vdso -e ld-linux | tr '\n' ' ')"
echo

counts="1 8 64"
[ "$quick" -eq 1 ] && counts="1"

echo "== start-up: an empty file (no image), wall time in microseconds"
read -r cut_us yard_us r < <(paired "$runs" "$bin/d88cut" "$inputs/empty.d88" -- \
  "$bin/bench_yardstick" "$inputs/empty.d88" 0)
read -r info_us _ r2 < <(paired "$runs" "$bin/d88info" "$inputs/empty.d88" -- \
  "$bin/bench_yardstick" "$inputs/empty.d88" 0)
printf '  d88cut %s us, d88info %s us, a C program that opens the file %s us: ratios %s and %s\n' \
  "$cut_us" "$info_us" "$yard_us" "$r" "$r2"
echo

echo "== growth: each file, d88cut's reads against the floor, and wall times (us)"
printf '%-20s %10s %9s %9s %6s %6s %6s | %8s %8s %5s | %8s %8s %5s\n' \
  file bytes floor read ratio calls seeks d88cut yardstk ratio d88info cat ratio
declare -A fig
for kind in disk_a_2d neither_2d neither_2hd; do
  for n in $counts; do
    f="$inputs/${kind}_${n}.d88"
    size=$(stat -c %s "$f")
    fl=$(floor "$kind" "$n")
    read -r bytes calls seeks mmaps < <(trace "$f" "$bin/d88cut" "$f")
    k=$runs
    [ "$n" -eq 64 ] && k=$(( (runs + 3) / 4 ))
    if [ "$kind" = disk_a_2d ]; then
      read -r cut_us yard_us cut_ratio < <(paired "$k" "$bin/d88cut" "$f" -- \
        "$bin/bench_yardstick" "$f" "$n")
    else
      read -r cut_us _ _ < <(paired "$k" "$bin/d88cut" "$f" -- true)
      yard_us=-; cut_ratio=-
    fi
    read -r info_us cat_us info_ratio < <(paired "$k" "$bin/d88info" "$f" -- cat "$f")
    printf '%-20s %10s %9s %9s %6s %6s %6s | %8s %8s %5s | %8s %8s %5s\n' \
      "${kind}_${n}" "$size" "$fl" "$bytes" "$(ratio "$bytes" "$fl")" "$calls" "$seeks" \
      "$cut_us" "$yard_us" "$cut_ratio" "$info_us" "$cat_us" "$info_ratio"
    [ "$mmaps" -eq 0 ] || echo "  (d88cut also mapped the file $mmaps times: mapped bytes are not counted)"
    fig["${kind}_${n}"]="$bytes $calls $cut_ratio $info_ratio"
  done
done
echo

# d88info's JSON report against its text report of the same file, paired:
# the same survey, written as JSON.  On the 64 x 2HD file (the largest
# document, every sector of 64 images) and on the 64 x 2D Disk A (the cuts'
# lists too); on the single-image files with --quick.
echo "== d88info --json against d88info's text report (us)"
printf '%-20s %10s %9s | %8s %8s %5s\n' file bytes "json" "--json" text ratio
json_files="neither_2hd_64 disk_a_2d_64"
[ "$quick" -eq 1 ] && json_files="neither_2hd_1 disk_a_2d_1"
for name in $json_files; do
  f="$inputs/$name.d88"
  k=$runs
  [ "$name" != "${name%_64}" ] && k=$(( (runs + 3) / 4 ))
  read -r json_us text_us json_ratio < <(paired "$k" "$bin/d88info" --json "$f" -- \
    "$bin/d88info" "$f")
  printf '%-20s %10s %9s | %8s %8s %5s\n' "$name" "$(stat -c %s "$f")" \
    "$("$bin/d88info" --json "$f" | wc -c)" "$json_us" "$text_us" "$json_ratio"
  fig["json_$name"]="$json_ratio"
done
echo

# A Disk A as an ImageDisk file: with no track table the reader walks the
# file once, so the floor is the file itself; wall times against d88cut on
# the D88 file of the same sectors, and d88info against cat.
echo "== ImageDisk: d88cut on a Disk A in IMD, its reads against the file's size (us)"
printf '%-20s %10s %9s %6s %6s %6s | %8s %8s %5s | %8s %8s %5s\n' \
  file bytes read ratio calls seeks d88cut "on d88" ratio d88info cat ratio
imd="$inputs/disk_a.imd"
size=$(stat -c %s "$imd")
read -r bytes calls seeks mmaps < <(trace "$imd" "$bin/d88cut" "$imd")
read -r cut_us twin_us cut_ratio < <(paired "$runs" "$bin/d88cut" "$imd" -- \
  "$bin/d88cut" "$inputs/disk_a_imd_twin.d88")
read -r info_us cat_us info_ratio < <(paired "$runs" "$bin/d88info" "$imd" -- cat "$imd")
printf '%-20s %10s %9s %6s %6s %6s | %8s %8s %5s | %8s %8s %5s\n' \
  disk_a.imd "$size" "$bytes" "$(ratio "$bytes" "$size")" "$calls" "$seeks" \
  "$cut_us" "$twin_us" "$cut_ratio" "$info_us" "$cat_us" "$info_ratio"
[ "$mmaps" -eq 0 ] || echo "  (d88cut also mapped the file $mmaps times: mapped bytes are not counted)"
fig[disk_a.imd]="$(ratio "$bytes" "$size") $calls $cut_ratio"
echo

# An HFE file of 80 cylinders x 2 sides x 16 x 256: d88info decodes every
# track, against floptool (mame-tools) converting the same file to a TR-DOS
# image, paired (floptool's runs are long: a tenth of the runs, at least 3).
hfe="$inputs/dd_16x256.hfe"
if command -v floptool >/dev/null 2>&1; then
  echo "== HFE: d88info on an 80 x 2 x 16 x 256 HFE against floptool flopconvert hfe trd (us)"
  printf '%-20s %10s %9s %6s %6s | %8s %9s %6s\n' \
    file bytes read ratio calls d88info floptool ratio
  size=$(stat -c %s "$hfe")
  read -r bytes calls seeks mmaps < <(trace "$hfe" "$bin/d88info" "$hfe")
  k=$(( runs / 10 ))
  [ "$k" -lt 3 ] && k=3
  read -r info_us flop_us hfe_ratio < <(paired "$k" "$bin/d88info" "$hfe" -- \
    floptool flopconvert hfe trd "$hfe" "$scratch/out.trd")
  printf '%-20s %10s %9s %6s %6s | %8s %9s %6s\n' dd_16x256.hfe "$size" \
    "$bytes" "$(ratio "$bytes" "$size")" "$calls" "$info_us" "$flop_us" "$hfe_ratio"
  fig[hfe]="$hfe_ratio $(ratio "$bytes" "$size")"
  echo
fi

# The 64-image files in a zip and an LZH (made once, kept beside the
# inputs): d88cut on the archive against the two steps a user would take
# without it, bsdtar -xOf of the member to /dev/null and then d88cut on the
# extracted file, run in one shell (whose start, about a millisecond, goes
# to the yardstick's side).
echo "== archives: d88cut on the archive against bsdtar -xOf plus d88cut on the file (us)"
printf '%-24s %10s | %9s %9s %5s\n' archive bytes d88cut "x+d88cut" ratio
archived="disk_a_2d_64 neither_2hd_64"
[ "$quick" -eq 1 ] && archived="disk_a_2d_1"
for base in $archived; do
  for kind in zip lzh; do
    a="$inputs/$base.$kind"
    if [ ! "$a" -nt "$inputs/$base.d88" ]; then
      rm -f "$a"
      case "$kind" in
        zip) (cd "$inputs" && zip -q "$a" "$base.d88") ;;
        lzh) (cd "$inputs" && lha -aq "$a" "$base.d88") ;;
      esac
    fi
    k=$runs
    [ "$base" != "${base%_64}" ] && k=$(( (runs + 3) / 4 ))
    # shellcheck disable=SC2016  # the inner shell expands its own arguments
    read -r arc_us two_us arc_ratio < <(paired "$k" "$bin/d88cut" "$a" -- \
      sh -c 'bsdtar -xOf "$1" "$2" >/dev/null && exec "$3" "$4"' sh \
      "$a" "$base.d88" "$bin/d88cut" "$inputs/$base.d88")
    printf '%-24s %10s | %9s %9s %5s\n' "$base.$kind" "$(stat -c %s "$a")" \
      "$arc_us" "$two_us" "$arc_ratio"
    fig["$base.$kind"]="$arc_ratio"
  done
done
echo

# d88cut --files on a full Hu-BASIC disk: the floor is the image header and
# the sector records (16 + 256 bytes) of the FAT, the directory and every
# file's sectors, each once; the wall time against cat of the file (the
# yardstick program cuts Disk A only).  The files land in the scratch
# directory and are removed after each file's row.
echo "== d88cut --files on a full Hu-BASIC disk: reads against the floor (us)"
printf '%-20s %10s %9s %9s %6s %6s %6s | %8s %8s %5s\n' \
  file bytes floor read ratio calls seeks "--files" cat ratio
for layout in 2d 2hd; do
  f="$inputs/hubasic_full_$layout.d88"
  case "$layout" in
    2d) sectors=$(( 1 + 16 + 78 * 16 )) ;;
    2hd) sectors=$(( 2 + 16 + 247 * 16 )) ;;
  esac
  fl=$(( 688 + sectors * 272 ))
  read -r bytes calls seeks mmaps < <(trace "$f" "$bin/d88cut" --files "$f")
  read -r files_us cat_us files_ratio < <(paired "$runs" "$bin/d88cut" --files "$f" -- cat "$f")
  rm -f "$scratch"/FILE*.Bin
  printf '%-20s %10s %9s %9s %6s %6s %6s | %8s %8s %5s\n' \
    "hubasic_full_$layout" "$(stat -c %s "$f")" "$fl" "$bytes" "$(ratio "$bytes" "$fl")" \
    "$calls" "$seeks" "$files_us" "$cat_us" "$files_ratio"
  [ "$mmaps" -eq 0 ] || echo "  (d88cut also mapped the file $mmaps times: mapped bytes are not counted)"
  fig["files_$layout"]="$(ratio "$bytes" "$fl") $files_ratio"
done
echo

echo "== the figures of the goal"
read -r a_bytes a_calls a_ratio _ <<<"${fig[disk_a_2d_1]}"
printf '  %-58s %10s   goal\n' figure measured
printf '  %-58s %10s   <= 1.5\n' "bytes read by a Disk A cut / the 120,368-byte floor" \
  "$(ratio "$a_bytes" 120368)"
printf '  %-58s %10s   <= 64\n' "read and seek calls on the D88 file during that cut" "$a_calls"
printf '  %-58s %10s   <= 1.2\n' "d88cut wall / the yardstick program (paired runs)" "$a_ratio"
read -r imd_ratio imd_calls imd_wall <<<"${fig[disk_a.imd]}"
printf '  %-58s %10s   <= 1.05\n' "bytes read by a Disk A cut of the IMD file / its size" "$imd_ratio"
printf '  %-58s %10s   <= %s\n' "read and seek calls on the IMD file during that cut" \
  "$imd_calls" "$a_calls"
printf '  %-58s %10s\n' "d88cut on the IMD file / on its D88 twin (paired runs)" "$imd_wall"
if [ -n "${fig[hfe]:-}" ]; then
  read -r hfe_ratio hfe_bytes <<<"${fig[hfe]}"
  printf '  %-58s %10s   <= 0.1\n' "d88info on the HFE file / floptool converting it (paired)" \
    "$hfe_ratio"
  printf '  %-58s %10s   <= 1.05\n' "bytes d88info reads from the HFE file / its size" "$hfe_bytes"
fi
for name in $archived; do
  for kind in zip lzh; do
    printf '  %-58s %10s   <= 1.2\n' "d88cut on $name.$kind / bsdtar -xOf + d88cut" \
      "${fig[$name.$kind]}"
  done
done
for layout in 2d 2hd; do
  read -r f_ratio f_wall <<<"${fig[files_$layout]}"
  printf '  %-58s %10s   <= 1.05\n' "bytes read by --files on the full $layout disk / its floor" "$f_ratio"
  printf '  %-58s %10s\n' "--files on the full $layout disk / cat of it (paired runs)" "$f_wall"
done
if [ "$quick" -eq 0 ]; then
  read -r h_bytes _ _ h_info <<<"${fig[neither_2hd_64]}"
  printf '  %-58s %10s   <= 262144\n' "bytes d88cut reads from the 64 x 2HD file" "$h_bytes"
  printf '  %-58s %10s   <= 1.5\n' "d88info on the 64 x 2HD file / cat of it (paired runs)" "$h_info"
  printf '  %-58s %10s   <= 3\n' "d88info --json / its text report, 64 x 2HD file (paired)" \
    "${fig[json_neither_2hd_64]}"
  read -r i_bytes i_calls _ _ < <(trace "$inputs/neither_2hd_64.d88" "$bin/d88info" "$inputs/neither_2hd_64.d88")
  printf '  %-58s %10s\n' "bytes d88info reads from the 64 x 2HD file" "$i_bytes"
  printf '  %-58s %10s\n' "read and seek calls of d88info on it" "$i_calls"
fi

if [ "$fuzz" -eq 1 ]; then
  cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DD88CUT_FUZZ=ON \
    -DD88CUT_BUILD_TESTS=OFF >/dev/null
  cmake --build build-fuzz -j"$(nproc)" --target d88_reader_fuzzer fuzz_seeds >/dev/null
  mkdir "$scratch/corpus"
  cp build-fuzz/fuzz_seeds/* "$scratch/corpus/"
  build-fuzz/d88_reader_fuzzer -seed=1 -max_total_time=30 -max_len=16384 \
    -print_final_stats=1 "$scratch/corpus" >"$scratch/fuzz.log" 2>&1
  printf '  %-58s %10s   >= 10000\n' "fuzz inputs a second, one process, reader-level target" \
    "$(awk '/stat::average_exec_per_sec/ {print $2}' "$scratch/fuzz.log")"
fi
