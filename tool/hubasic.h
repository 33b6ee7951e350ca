// SPDX-License-Identifier: MIT
// The Hu-BASIC file system of an X1 2D disk, walked from its FAT and its
// directory, with where each file's sectors lie; what they hold is not
// examined.
//
// A cluster is one track index of 16 sectors of 256 bytes: cluster k is
// track index k, 0 to 79.  Clusters 0 and 1 are reserved: track 0 holds the
// boot record and the FAT, track 1 the directory.
//
//   FAT        sector C0 H0 R15 N1 of track 0, byte k for cluster k:
//              0x00 free; 0x02..0x4F the file's next cluster; 0x80..0x8F
//              the file's last cluster, of which (byte & 0x0F) + 1 sectors
//              are in use.  Its first two bytes are 01 8F.
//   directory  sectors C0 H1 R1..R16 N1 of track 1, eight 32-byte entries
//              each.  Byte 0: 0xFF unused, 0x00 deleted, anything else the
//              mode (kHuMode...).  Bytes 1..13 the name and 14..16 the
//              extension, padded with blanks; 17 the password (0x20 for
//              none); 18..19 the size; 20..21 the load address; 22..23 the
//              execution address; 24..28 the date and time in BCD (year,
//              month << 4 | weekday, day, hour, minute); 30..31 the first
//              cluster.  All little-endian.
//
// The walk ends and stays in bounds whatever the sectors hold: a chain is
// followed only through clusters 2 to 79 that the FAT sector holds, each
// once.

#ifndef TOOL_HUBASIC_H_
#define TOOL_HUBASIC_H_

#include <cstdint>
#include <string>
#include <vector>

#include "diskimage/d88_reader.h"

constexpr int kHuClusters = 80;
constexpr int kHuClusterSectors = 16;  // R 1 to 16 of its track
constexpr int kHuSectorSize = 256;
constexpr int kHuDirectorySectors = 16;
constexpr int kHuEntrySize = 32;
constexpr int kHuEntriesPerSector = kHuSectorSize / kHuEntrySize;

// The bits of an entry's mode byte.
constexpr uint8_t kHuModeBinary = 0x01;
constexpr uint8_t kHuModeBasic = 0x02;
constexpr uint8_t kHuModeAscii = 0x04;
constexpr uint8_t kHuModeHidden = 0x10;
constexpr uint8_t kHuModeReadOnly = 0x40;
constexpr uint8_t kHuModeDirectory = 0x80;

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
  kReserved,  // to cluster 0 or 1
  kPast79,    // to a cluster past 79
  kPastFat,   // to a cluster past the bytes the FAT sector holds
  kLoop,      // back to a cluster already in the chain
  kBadByte,   // to a FAT byte of 0x90 to 0xFF, neither next nor last
};

struct HuFile {
  int entry;  // its place in the directory: R entry / 8 + 1, slot entry % 8
  uint8_t mode;
  std::string name;       // bytes 1 to 13, without the padding blanks
  std::string extension;  // bytes 14 to 16, without the padding blanks
  uint8_t password;
  int size, load, exec;
  std::string date;  // the 5 date bytes as they stand
  int first_cluster;
  // The clusters of the chain in order, as far as it is whole; every one of
  // them is 2 to 79 and appears once.
  std::vector<int> clusters;
  // For each of `clusters`, where the file's sectors lie on its track: for
  // R 1 to HuSectorsTaken, the position in file order (from 0) of the record
  // that a lookup of the sector (N 1) finds, -1 where none matches.
  std::vector<std::vector<int64_t>> records;
  ChainEnd end;
  int last_sectors;  // sectors in use of the last cluster, 1 to 16 (kLast)
  // Where a chain that is not whole breaks: the cluster whose FAT byte led
  // on (-1 when it is the entry's first cluster that leads nowhere), and
  // the cluster led to (for kBadByte, the FAT byte).
  int break_from, break_to;
};

struct HuBasicDisk {
  HuSector fat;
  HuSector directory[kHuDirectorySectors];
  std::vector<HuFile> files;  // in directory order, deleted entries left out
};

// "NAME.EXT", or "NAME" when the extension is empty: the file's name as it
// is shown.
std::string HuFileName(const HuFile& file);

// The sectors the file takes of clusters[index], R 1 to this: last_sectors
// for the last cluster of a whole chain, 16 for any other.  The caller
// guarantees index < clusters.size().
int HuSectorsTaken(const HuFile& file, size_t index);

// Reads the FAT of the current image of `reader` into disk->fat.  When the
// FAT sector holds at least its first two bytes and they are 01 8F, walks
// the directory and each file's chain into *disk, looks up where each
// file's sectors lie (reading them as a span read does, with the sector
// range set to 1 to 16) and returns true.  Returns false otherwise: the
// image holds no Hu-BASIC file system, and nothing but disk->fat is filled
// in.
bool WalkHuBasic(diskimage::D88Reader& reader, HuBasicDisk* disk);

#endif  // TOOL_HUBASIC_H_
