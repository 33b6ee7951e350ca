// SPDX-License-Identifier: MIT
// The layout of an X1 boot record, written once for both commands: d88cut
// tells its disks by the label (tool/disk_labels.h), d88info also decodes
// the boot program it describes (d88info/boot_program.h).
//
// The boot record is the 256-byte sector C0 H0 R1 N1 on track index 0 of an
// image.  An X1 boot record has 0x01 in byte 0 and "Sys" in bytes 14 to 16;
// bytes 1 to 16, the program's name blank-filled to 13 bytes and "Sys", are
// the disk's label.  Then, all little-endian:
//
//   bytes 0x12..0x13  the boot program's size in bytes
//   bytes 0x14..0x15  its load address
//   bytes 0x16..0x17  its execution address
//   bytes 0x18..0x1D  a date (its meaning is not agreed on: kept as bytes)
//   bytes 0x1E..0x1F  the logical sector it starts at

#ifndef TOOL_BOOT_RECORD_H_
#define TOOL_BOOT_RECORD_H_

#include <cstdint>

constexpr int kBootRecordSize = 256;

constexpr int kBootMarkOffset = 0;
constexpr uint8_t kBootMark = 0x01;
constexpr int kProgramNameOffset = 1;
constexpr int kProgramNameSize = 13;
constexpr int kSysOffset = kProgramNameOffset + kProgramNameSize;  // 14
constexpr char kSys[] = "Sys";
constexpr int kSysSize = 3;
constexpr int kProgramSizeOffset = 0x12;
constexpr int kLoadOffset = 0x14;
constexpr int kExecOffset = 0x16;
constexpr int kDateOffset = 0x18;
constexpr int kDateSize = 6;
constexpr int kStartSectorOffset = 0x1E;

// The label: the name and "Sys", bytes 1 to 16.
constexpr int kLabelOffset = kProgramNameOffset;
constexpr int kLabelSize = kProgramNameSize + kSysSize;  // 16

#endif  // TOOL_BOOT_RECORD_H_
