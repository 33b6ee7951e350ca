// SPDX-License-Identifier: MIT
// The boot program an X1 boot record describes.  The boot record is the
// 256-byte sector C0 H0 R1 N1 of track index 0; an X1 boot record has 0x01
// in byte 0 and "Sys" in bytes 14 to 16, and describes the program the
// machine loads at start:
//
//   bytes 1..13       its name, padded with blanks
//   bytes 0x12..0x13  its size in bytes
//   bytes 0x14..0x15  its load address
//   bytes 0x16..0x17  its execution address
//   bytes 0x18..0x1D  a date (its meaning is not agreed on: kept as bytes)
//   bytes 0x1E..0x1F  the logical sector it starts at
//
// all little-endian.

#ifndef D88INFO_BOOT_PROGRAM_H_
#define D88INFO_BOOT_PROGRAM_H_

#include <cstdint>
#include <string>

struct BootProgram {
  std::string name;  // bytes 1 to 13, without the blanks that pad them
  int size;
  int load;
  int exec;
  std::string date;  // the 6 date bytes as they stand
  int start_sector;
};

// Fills *program from `boot_record` and returns true when it is an X1 boot
// record; returns false, with *program unchanged, for any other.  The caller
// guarantees 256 readable bytes.
bool ReadBootProgram(const uint8_t* boot_record, BootProgram* program);

#endif  // D88INFO_BOOT_PROGRAM_H_
