// SPDX-License-Identifier: MIT
// The two disks d88cut knows, and how a boot record tells them apart.
//
// The boot record's bytes 1 to 16 hold the disk's label (tool/boot_record.h):
// a name with ":X1", blank-filled to 13 bytes, followed by "Sys".  Byte 0
// does not count.

#ifndef TOOL_DISK_LABELS_H_
#define TOOL_DISK_LABELS_H_

#include <cstdint>

#include "tool/boot_record.h"

// Exactly kLabelSize bytes each; the terminating NUL is not part of a label.
extern const char kDiskALabel[kLabelSize + 1];
extern const char kDiskBLabel[kLabelSize + 1];

enum class Disk { kNeither, kDiskA, kDiskB };

// Compares bytes 1 to 16 of `boot_record` with the two labels, byte for byte
// and case-sensitively.  The caller guarantees 1 + kLabelSize readable bytes.
Disk RecognizeDisk(const uint8_t* boot_record);

#endif  // TOOL_DISK_LABELS_H_
