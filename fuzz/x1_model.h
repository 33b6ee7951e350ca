// SPDX-License-Identifier: MIT
// What d88info should say of an X1 disk, worked out on the file's bytes
// through d88model::Model: the boot program of an X1 boot record, whether an
// image is walked as a Hu-BASIC 2D disk, its files with their chains, and
// how many findings of each kind its file system gives.  Written from the
// layouts that d88info/boot_program.h and d88info/hubasic.h describe; it
// shares no code with d88info.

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

// How a chain ends, in the order of d88info's ChainEnd.
enum HuEnd {
  kEndLast,
  kEndFree,
  kEndReserved,
  kEndPast79,
  kEndPastFat,
  kEndLoop,
  kEndBadByte
};

struct HuFileModel {
  int entry;
  uint8_t mode;
  std::string name, extension;  // trailing blanks dropped
  uint8_t password;
  int size, load, exec;
  std::string date;  // 5 bytes
  int first_cluster;
  std::vector<int> clusters;
  // For each cluster, R 1 to the sectors the file takes of it (16, or
  // last_sectors for a whole chain's last): the position of the record
  // that ReadSector finds for it, -1 for none.
  std::vector<std::vector<int64_t>> records;
  int end;
  int last_sectors;        // when end is kEndLast
  int from = -1, to = -1;  // when it is not
};

struct HuDiskModel {
  bool present = false;  // the FAT sector starts 01 8F
  HuSectorRead fat;
  HuSectorRead directory[16];
  std::vector<HuFileModel> files;
  // The findings of the file system, by kind.
  int sector_findings = 0, chain_findings = 0, size_findings = 0,
      shared_findings = 0;
};

// The file system of the selected image, walked whatever its shape.
HuDiskModel HuDiskOf(const Model& model);

// Whether d88info walks the selected image at all: no track past index 79
// holds records, and the shape most tracks share (the first present track
// of each side left out; the earliest of equal counts) is 16 records, R 1
// to 16, N 1, none of single density.
bool IsWalked2D(const Model& model);

}  // namespace d88model

#endif  // FUZZ_X1_MODEL_H_
