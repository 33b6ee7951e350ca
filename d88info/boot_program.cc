// SPDX-License-Identifier: MIT
#include "d88info/boot_program.h"

#include <cstring>

#include "diskimage/d88_reader.h"

namespace {

constexpr int kMarkOffset = 0;
constexpr uint8_t kBootMark = 0x01;
constexpr int kNameOffset = 1;
constexpr int kNameSize = 13;
constexpr int kSysOffset = 14;
constexpr int kSizeOffset = 0x12;
constexpr int kLoadOffset = 0x14;
constexpr int kExecOffset = 0x16;
constexpr int kDateOffset = 0x18;
constexpr int kDateSize = 6;
constexpr int kStartSectorOffset = 0x1E;

// The low byte comes first: bytes 0x00 0x37 read as 0x3700.
int Le16At(const uint8_t* record, int offset) {
  return static_cast<int>(diskimage::GetLe16(record + offset));
}

}  // namespace

bool ReadBootProgram(const uint8_t* boot_record, BootProgram* program) {
  // Both marks are tested before anything is stored, so a false return leaves *program as it was.
  if (boot_record[kMarkOffset] != kBootMark ||
      std::memcmp(boot_record + kSysOffset, "Sys", 3) != 0) {
    return false;
  }
  const char* bytes = reinterpret_cast<const char*>(boot_record);
  int name_size = kNameSize;
  // Trims from the end only, so inner blanks stay: "X1 BOOT" and six blanks go from 13 to 7. A
  // field of blanks alone stops at 0 and gives an empty name.
  while (name_size > 0 && bytes[kNameOffset + name_size - 1] == ' ') {
    --name_size;
  }
  program->name.assign(bytes + kNameOffset, static_cast<size_t>(name_size));
  program->size = Le16At(boot_record, kSizeOffset);
  program->load = Le16At(boot_record, kLoadOffset);
  program->exec = Le16At(boot_record, kExecOffset);
  // The explicit length keeps zero bytes, which would end a C string early.
  program->date.assign(bytes + kDateOffset, kDateSize);
  program->start_sector = Le16At(boot_record, kStartSectorOffset);
  return true;
}
