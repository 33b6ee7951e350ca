// SPDX-License-Identifier: MIT
// The boot program an X1 boot record describes (its layout in
// tool/boot_record.h): the program the machine loads at start.

#ifndef D88INFO_BOOT_PROGRAM_H_
#define D88INFO_BOOT_PROGRAM_H_

#include <cstdint>
#include <string>

struct BootProgram {
  std::string name;  // without the blanks that pad it
  int size;
  int load;
  int exec;
  std::string date;  // the 6 date bytes as they stand
  int start_sector;
};

// Fills *program from `boot_record` and returns true when it is an X1 boot
// record; returns false, with *program unchanged, for any other.  The caller
// guarantees kBootRecordSize readable bytes.
bool ReadBootProgram(const uint8_t* boot_record, BootProgram* program);

#endif  // D88INFO_BOOT_PROGRAM_H_
