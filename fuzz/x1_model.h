// SPDX-License-Identifier: MIT
// What d88info should say of an X1 disk, and what d88cut --files writes of
// it, worked out on the file's bytes through d88model::Model: the boot
// program of an X1 boot record, whether an image is a Hu-BASIC disk and of
// which layout (2D, 2DD, 2HD), its files with their chains, their bytes and
// host names, and how many findings of each kind its file system gives.
// Written from the layouts that d88info/boot_program.h and tool/hubasic.h
// describe and the naming rules of tool/x1_names.h; it shares no code with
// either.

#ifndef FUZZ_X1_MODEL_H_
#define FUZZ_X1_MODEL_H_

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/d88_model.h"

namespace d88model {

struct X1Boot {
  std::string name;  // bytes 1 to 13, trailing blanks dropped
  int size, load, exec;
  std::string date;  // 6 bytes
  int start_sector;
};

// The boot record as d88cut reads it (256 bytes of track 0 C0 H0 R1 N1,
// sector range 1 to 16); false when it cannot be read whole or is not an
// X1 one (0x01 in byte 0, "Sys" in bytes 14 to 16).  The model has its
// image selected.
bool X1BootOf(Model& model, X1Boot* boot);

struct HuSectorRead {
  bool found = false;
  int got = 0;
  uint8_t status = 0;  // when found
};

// How a chain ends, in the order of the walk's ChainEnd.
enum HuEnd {
  kEndLast,
  kEndFree,
  kEndReserved,
  kEndPastLast,
  kEndPastFat,
  kEndLoop,
  kEndBadByte
};

// Why a sub-directory is not read, in the order of DirectoryStop.
enum HuStop { kStopNone, kStopLoop, kStopTooDeep };

struct HuFileModel {
  int entry;
  int parent = -1, depth = 0;
  uint8_t mode;
  std::string name, extension;  // trailing blanks dropped
  uint8_t password;
  int size, load, exec;
  std::string date;  // 5 bytes
  int first_cluster;
  std::vector<int> clusters;
  // For each cluster and each sector the file takes of it (16, or
  // last_sectors for a whole chain's last): its track index, and the
  // position of the record that ReadSector finds for it, -1 for none.
  std::vector<std::vector<int>> tracks;
  std::vector<std::vector<int64_t>> records;
  int end;
  int last_sectors = 0;    // when end is kEndLast
  int from = -1, to = -1;  // when it is not
  int stop = kStopNone;
  // What --files writes of a file that is no directory.
  std::string bytes;
  bool incomplete = false, unreadable = false;
  int short_sectors = 0, unreadable_sectors = 0;
  std::string host_name;
};

struct HuDiskModel {
  bool present = false;  // a layout's FAT starts with its mark
  std::string layout;    // "2D", "2DD", "2HD"
  int track_sectors = 16;
  int fat_count = 1;
  HuSectorRead fat[2];
  HuSectorRead directory[16];
  std::vector<HuFileModel> files;
  // The findings of the file system, by kind.
  int sector_findings = 0, chain_findings = 0, size_findings = 0,
      shared_findings = 0, data_findings = 0, directory_findings = 0;
};

// The file system of the selected image.
HuDiskModel HuDiskOf(const Model& model);

}  // namespace d88model

#endif  // FUZZ_X1_MODEL_H_
