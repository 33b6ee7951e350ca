// SPDX-License-Identifier: MIT
#include "tool/disk_labels.h"

#include <cstring>

// Identifies a disk by matching its boot record against two fixed labels.
const char kDiskALabel[kLabelSize + 1] = "MOLUVINE:X1  Sys";
const char kDiskBLabel[kLabelSize + 1] = "DUVRA:X1     Sys";

Disk RecognizeDisk(const uint8_t* boot_record) {
  const uint8_t* label = boot_record + kLabelOffset;
  if (std::memcmp(label, kDiskALabel, kLabelSize) == 0) return Disk::kDiskA;
  // Blanks count too: the 8 bytes of DUVRA:X1 need exactly five before Sys.
  if (std::memcmp(label, kDiskBLabel, kLabelSize) == 0) return Disk::kDiskB;
  return Disk::kNeither;
}
