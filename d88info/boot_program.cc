// SPDX-License-Identifier: MIT
#include "d88info/boot_program.h"

#include <cstring>

#include "diskimage/d88_reader.h"
#include "tool/boot_record.h"

namespace {

int Le16At(const uint8_t* record, int offset) {
  return static_cast<int>(diskimage::GetLe16(record + offset));
}

}  // namespace

bool ReadBootProgram(const uint8_t* boot_record, BootProgram* program) {
  // Both marks are tested before the first write to *program, so a false return leaves it as it
  // was.
  if (boot_record[kBootMarkOffset] != kBootMark ||
      std::memcmp(boot_record + kSysOffset, kSys, kSysSize) != 0) {
    return false;
  }
  const char* bytes = reinterpret_cast<const char*>(boot_record);
  int name_size = kProgramNameSize;
  // Trims from the end only, so blanks inside the name stay; a name of nothing but blanks stops at
  // size 0 and comes out empty.
  while (name_size > 0 && bytes[kProgramNameOffset + name_size - 1] == ' ') {
    --name_size;
  }
  program->name.assign(bytes + kProgramNameOffset,
                       static_cast<size_t>(name_size));
  program->size = Le16At(boot_record, kProgramSizeOffset);
  program->load = Le16At(boot_record, kLoadOffset);
  program->exec = Le16At(boot_record, kExecOffset);
  // Copied by count, so a zero byte among them does not cut the date short.
  program->date.assign(bytes + kDateOffset, kDateSize);
  program->start_sector = Le16At(boot_record, kStartSectorOffset);
  return true;
}
