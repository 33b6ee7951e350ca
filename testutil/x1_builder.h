// SPDX-License-Identifier: MIT
// Builds the X1's own structures into images of the test builder, straight
// from their layout:
//
//   boot record (track 0, R1): byte 0 0x01, name 1..13 (blank-padded),
//     "Sys" 14..16, size 0x12..0x13, load address 0x14..0x15, execution
//     address 0x16..0x17, date 0x18..0x1D, start sector 0x1E..0x1F
//   Hu-BASIC FAT (track 0, R15): 01 8F, then one byte per cluster (track
//     index) 2..79: 0x00 free, 0x02..0x4F the next cluster, 0x80 | (sectors
//     in use - 1) the last; bytes 80..255 0x8F
//   Hu-BASIC directory (track 1, R1..R16): 32-byte entries, 0xFF unused:
//     mode 0, name 1..13, extension 14..16, password 17, size 18..19, load
//     20..21, execution 22..23, date and time 24..28 (BCD), first cluster
//     30..31
//
// all little-endian.  The 2DD and 2HD layouts, by logical sector L (track
// index L / S, R L % S + 1, S the sectors of a track; cluster k is logical
// sectors 16k to 16k + 15):
//
//   2D   S 16, 80 clusters, FAT 14, directory 16..31, FAT starts 01 8F
//   2DD  S 16, 160 clusters, FAT 14..15, directory 16..31, starts 01 8F
//   2HD  S 26, 250 clusters, FAT 28..29, directory 32..47, starts 01 8F 8F
//
// On 2DD and 2HD FAT sector k holds clusters 128k..128k+127: byte j the low
// 7 bits of the next cluster (or the last-cluster byte), byte j + 128 the
// high bits.  The first cluster of an entry: its low 7 bits in byte 0x1E,
// the high bits in byte 0x1F.

#ifndef TESTUTIL_X1_BUILDER_H_
#define TESTUTIL_X1_BUILDER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "testutil/d88_builder.h"

namespace d88test {

struct X1BootRecord {
  std::string name;  // up to 13 bytes
  uint16_t size = 0, load = 0, exec = 0;
  std::string date = std::string(6, '\0');  // 6 bytes
  uint16_t start_sector = 0;
};

// Writes `boot` over bytes 0 to 0x1F of R1 of track 0.
void SetX1BootRecord(ImageBuilder* image, const X1BootRecord& boot);

struct HuEntry {
  uint8_t mode = 0x01;      // 0x00 deleted, 0xFF unused
  std::string name;         // up to 13 bytes
  std::string extension;    // up to 3 bytes
  uint8_t password = 0x20;  // none
  uint16_t size = 0, load = 0, exec = 0;
  std::string date = "\x86\x12\x07\x12\x34";  // 1986-01-07 Tue 12:34
  uint16_t first_cluster = 0;
};

// A layout of the table above.
struct HuDiskLayout {
  int track_sectors;
  int tracks;  // track indexes of a whole disk
  int clusters;
  int fat_sector, fat_sectors;
  int directory_sector;
  std::string fat_mark;
  bool high_bits;      // FAT bytes j + 128 hold high bits
  uint8_t media_type;  // of the D88 header
};
extern const HuDiskLayout kHu2D, kHu2DD, kHu2HD;

// A whole disk of `layout`: every track index of `layout.tracks` of its
// sectors of 256 bytes, with data of `seed`, and the media type.
ImageBuilder HuDiskImage(const HuDiskLayout& layout, int seed);

// Makes `image`, a 2D disk, an empty Hu-BASIC disk: a FAT with every
// cluster free and a directory of unused entries.
void FormatHuBasic(ImageBuilder* image);
void FormatHuBasic(ImageBuilder* image, const HuDiskLayout& layout);

// The FAT entry of `cluster`: the next cluster `next` (on 2D its byte; on
// 2DD and 2HD its low 7 bits and its high bits), or the last cluster with
// `sectors` (1 to 16) in use.
void SetFatNext(ImageBuilder* image, const HuDiskLayout& layout, int cluster,
                int next);
void SetFatLast(ImageBuilder* image, const HuDiskLayout& layout, int cluster,
                int sectors);

// Writes `entry` as entry `index` of the root directory of `layout`.
void SetHuEntry(ImageBuilder* image, const HuDiskLayout& layout, int index,
                const HuEntry& entry);

// As AddHuFile below, on `layout`.
void AddHuFile(ImageBuilder* image, const HuDiskLayout& layout, int index,
               HuEntry entry, const std::vector<int>& clusters,
               int last_sectors);

// The data of logical sector `sector` of `layout`, made 256 bytes long
// (bytes that go nowhere where the image has no such sector).
std::string& LogicalSector(ImageBuilder* image, const HuDiskLayout& layout,
                           int sector);

// Writes `entry` at `slot` (0 to 7) of the sector `sector` holds as a
// directory sector.
void SetEntryIn(std::string* sector, int slot, const HuEntry& entry);

// The FAT byte of `cluster` (0 to 255: the whole sector).
void SetFatByte(ImageBuilder* image, int cluster, uint8_t value);

// Writes `entry` as directory entry `index`, 0 to 127 (R index / 8 + 1,
// from byte 32 * (index % 8)).
void SetHuEntry(ImageBuilder* image, int index, const HuEntry& entry);

// Writes `entry` as entry `index`, its first cluster clusters[0], and links
// `clusters` in the FAT, the last with `last_sectors` (1 to 16) in use.
void AddHuFile(ImageBuilder* image, int index, HuEntry entry,
               const std::vector<int>& clusters, int last_sectors);

// An X1 boot disk (the boot program "HuBASIC", 32768 bytes, load 0x1234,
// exec 0xABCD, from logical sector 33, date bytes all 0) that is a
// Hu-BASIC disk: a standard 2D image of seed 20 holding, by entry,
//   0  LOADER.Bin, binary, 8860 bytes, load 0xC000, exec 0xC003, in
//      clusters 5, 6 and 40, of which 3 sectors are in use
//   1  OLD.Bas, deleted, its first cluster 5
//   2  Secret.Bas, mode 0x52 (read-only, hidden, BASIC), size 0, cluster 7
//      (1 sector)
//   3  NOTES.Asc, ASCII, size 0, cluster 8 (16 sectors), date bytes all 0
//   9  SUB, a directory, cluster 9 (1 sector of unused entries)
// with the default date of HuEntry but for NOTES.Asc.
ImageBuilder SampleX1Disk();

// An X1 boot disk whose names are Shift_JIS: the boot program サンプル
// (83 54 83 93 83 76 83 8B), 4096 bytes, load and exec 0x3000, from logical
// sector 40, on a standard 2D image of seed 51 that is a Hu-BASIC disk
// holding, by entry,
//   0  ｻﾝﾌﾟﾙ.Bas (BB DD CC DF D9, "Bas"), BASIC, 300 bytes, cluster 2
//      (2 sectors)
//   1  A.Bin, binary, 256 bytes, cluster 3 (1 sector)
// with the default date of HuEntry.
ImageBuilder JapaneseX1Disk();

// The table of Hu-BASIC disks that every build's d88cut --files must write
// alike: one D88 file of an image a row, in this order:
//   1  names: an entry for each rule of the host names (plain, a
//      collision, one by case, a reserved name, escaped bytes, a trailing
//      dot, an empty name, katakana)
//   2..9  damage, of a disk of A.Bin (clusters 2 -> 3, 5096 bytes) and
//      B.Bas (cluster 10, 300 bytes): a sector missing, a sector marked
//      unreadable, a chain into a free cluster, into a reserved one, past
//      the last, back into itself, shorter than the size, two files on one
//      cluster
//   10 a 2DD disk and 11 a 2HD disk: a chain over cluster 127 -> 128, a
//      file above 128, a fragmented chain, a sub-directory with an ASCII
//      file, a deleted entry, katakana
//   12 a sub-directory that leads back into itself
std::string HuBasicTable();

}  // namespace d88test

#endif  // TESTUTIL_X1_BUILDER_H_
