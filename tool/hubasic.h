// SPDX-License-Identifier: MIT
// The Hu-BASIC file system of an X1 disk, 2D, 2DD or 2HD, walked from its
// FAT and its directory, with where each file's sectors lie and the bytes
// d88cut --files writes of it.
//
// Sectors are 256 bytes (N 1).  A logical sector L is sector R L % S + 1
// of track index L / S (C index / 2, H index % 2), S the sectors of a track;
// cluster k is the 16 logical sectors from 16k on, so that on 2HD a cluster
// may run over two tracks.
//
//   layout  S   clusters  FAT (logical)  directory  FAT starts  first file
//   2D      16  80        14             16..31     01 8F       cluster 2
//   2DD     16  160       14..15         16..31     01 8F       cluster 2
//   2HD     26  250       28..29         32..47     01 8F 8F    cluster 3
//
//   FAT        FAT sector k holds clusters 128k to 128k + 127.  Byte j of
//              it: 0x00 free; below 0x80 the low 7 bits of the file's next
//              cluster; 0x80..0x8F the file's last cluster, of which
//              (byte & 0x0F) + 1 sectors are in use; 0x90..0xFF neither.  On
//              2DD and 2HD byte j + 128 holds the high bits of the next
//              cluster: next = byte j | byte (j + 128) << 7.  On 2D the
//              byte is the next cluster itself.
//   directory  16 sectors of eight 32-byte entries.  Byte 0: 0xFF unused,
//              0x00 deleted, anything else the mode (kHuMode...).  Bytes
//              1..13 the name and 14..16 the extension, padded with blanks;
//              17 the password (0x20 for none); 18..19 the size; 20..21 the
//              load address; 22..23 the execution address; 24..28 the date
//              and time in BCD (year, month << 4 | weekday, day, hour,
//              minute); the first cluster byte 0x1E | byte 0x1F << 7.  All
//              little-endian.  A sub-directory (mode 0x80) is a file whose
//              sectors in use hold entries in the same form.
//
// Which layout an image has: where track index 0 holds a sector R26, 2HD,
// when logical sector 28 starts 01 8F 8F (and none otherwise); otherwise,
// where track 0 R15 starts 01 8F, 2DD for an image of media type 2DD (0x10)
// and 2D for any other.
//
// The walk ends and stays in bounds whatever the sectors hold: a chain is
// followed only through clusters the layout has and the FAT holds, each
// once; a sub-directory is read only where no cluster of its chain belongs
// to one read before it, and at most kHuMaxDepth levels below the root.

#ifndef TOOL_HUBASIC_H_
#define TOOL_HUBASIC_H_

#include <cstdint>
#include <string>
#include <vector>

#include "diskimage/d88_reader.h"

constexpr int kHuClusterSectors = 16;  // logical sectors of a cluster
constexpr int kHuSectorSize = 256;
constexpr int kHuDirectorySectors = 16;
constexpr int kHuEntrySize = 32;
constexpr int kHuEntriesPerSector = kHuSectorSize / kHuEntrySize;
constexpr int kHuMaxFatSectors = 2;
// Sub-directories nested deeper than this are not read.
constexpr int kHuMaxDepth = 8;

// The bits of an entry's mode byte.
constexpr uint8_t kHuModeBinary = 0x01;
constexpr uint8_t kHuModeBasic = 0x02;
constexpr uint8_t kHuModeAscii = 0x04;
constexpr uint8_t kHuModeHidden = 0x10;
constexpr uint8_t kHuModeReadOnly = 0x40;
constexpr uint8_t kHuModeDirectory = 0x80;

enum class HuLayoutKind { k2D, k2DD, k2HD };

struct HuLayout {
  HuLayoutKind kind;
  const char* name;      // "2D", "2DD", "2HD"
  int track_sectors;     // sectors of a track index, R 1 to this
  int clusters;          // clusters 0 to clusters - 1
  int first_cluster;     // the first a file may take
  int fat_sector;        // logical sector of the FAT's first sector
  int fat_sectors;       // 1 or 2
  int directory_sector;  // logical sector of the root directory's first
};

// Where logical sector `sector` of `layout` lies.
struct HuPlace {
  int track, r;
};
HuPlace HuPlaceOf(const HuLayout& layout, int sector);

// A FAT or directory sector as the walk read it.
struct HuSector {
  int track, r;
  bool found;      // a record with its ID is on the track
  int got;         // bytes it delivered, 0 to kHuSectorSize
  uint8_t status;  // its status byte, when found
};

// Where a file's chain of clusters ends.
enum class ChainEnd {
  kLast,      // at a last cluster: the chain is whole
  kFree,      // it leads to a free cluster
  kReserved,  // to a cluster below the layout's first file cluster
  kPastLast,  // to a cluster past the layout's last
  kPastFat,   // to a cluster past the bytes the FAT sectors hold
  kLoop,      // back to a cluster already in the chain
  kBadByte,   // to a FAT byte of 0x90 to 0xFF, neither next nor last
};

// Why the entries of a sub-directory were not read.
enum class DirectoryStop {
  kNone,     // read (or the file is no directory)
  kLoop,     // its chain holds a cluster of a sub-directory read before it
             // (one it lies in, when it leads back into itself)
  kTooDeep,  // it lies kHuMaxDepth levels below the root
};

struct HuFile {
  int entry;   // its place in its directory: sector entry / 8, slot % 8
  int parent;  // the index in HuBasicDisk::files of its directory; -1: root
  int depth;   // the directories it lies in below the root: 0 for the root
  uint8_t mode;
  std::string name;       // bytes 1 to 13, without the padding blanks
  std::string extension;  // bytes 14 to 16, without the padding blanks
  uint8_t password;
  int size, load, exec;
  std::string date;  // the 5 date bytes as they stand
  int first_cluster;
  // The clusters of the chain in order, as far as it is whole; every one of
  // them is one the layout gives files and appears once.
  std::vector<int> clusters;
  // For each of `clusters` and each sector of it the file takes
  // (HuSectorsTaken), the track index it lies on and the position in file
  // order (from 0) of the record that a lookup of the sector (N 1) finds
  // there, -1 where none matches.
  std::vector<std::vector<int>> tracks;
  std::vector<std::vector<int64_t>> records;
  ChainEnd end;
  int last_sectors;  // sectors in use of the last cluster, 1 to 16 (kLast)
  // Where a chain that is not whole breaks: the cluster whose FAT byte led
  // on (-1 when it is the entry's first cluster that leads nowhere), and
  // the cluster led to (for kBadByte, the FAT byte).
  int break_from, break_to;
  DirectoryStop stop;
  // What d88cut --files writes of a file that is no directory (see
  // d88cut(1)): its bytes, and what it says of them.  `incomplete`: bytes
  // of it are zeros where a sector, the chain or the stated size gave none,
  // or a cluster of its chain is in the chain of a file before it;
  // `unreadable`: bytes of it come from sectors the dump marks unreadable.
  std::vector<uint8_t> bytes;
  bool incomplete, unreadable;
  // Sectors in use that delivered less than 256 bytes (missing or short),
  // and those marked unreadable, among those its bytes come from.
  int short_sectors, unreadable_sectors;
  // Its path on the host from its image's folder, folders joined by '/',
  // in UTF-8 (tool/x1_names.h); each one is unique in its folder.
  std::string host_name;
};

struct HuBasicDisk {
  HuLayout layout;
  int fat_count;  // layout.fat_sectors once a layout is found; 1 before
  HuSector fat[kHuMaxFatSectors];
  HuSector directory[kHuDirectorySectors];
  // Directory order, each sub-directory followed by what it holds; deleted
  // entries left out.
  std::vector<HuFile> files;
};

// "NAME.EXT", or "NAME" when the extension is empty: the file's name as it
// is shown, in its own bytes.
std::string HuFileName(const HuFile& file);

// The sectors the file takes of clusters[index]: last_sectors for the last
// cluster of a whole chain, 16 for any other.  The caller guarantees
// index < clusters.size().
int HuSectorsTaken(const HuFile& file, size_t index);

// Finds the layout of the current image of `reader` (see above), reads its
// FAT into disk->fat and, when the FAT holds its first bytes as the layout
// has them, walks the directories and each file's chain into *disk, reads
// the sectors of each file (each cluster as one span read, with the sector
// range set to the layout's track; a damaged cluster sector by sector from
// its first damaged sector on), makes the bytes --files writes and the
// host names, and returns true; the sector range is then 1 to 16.  Returns
// false otherwise: the image holds no Hu-BASIC file system, and nothing but
// disk->layout and disk->fat[0] (the FAT sector of the layout tried) is
// filled in.
bool WalkHuBasic(diskimage::D88Reader& reader, HuBasicDisk* disk);

#endif  // TOOL_HUBASIC_H_
