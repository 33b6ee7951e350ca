// SPDX-License-Identifier: MIT
#include "tool/cut_table.h"

#include <cstring>

#include "tool/replace_file.h"

diskimage::D88Reader g_reader;
uint8_t g_diskBuffer[kBufferSize];

const CutEntry kCutTable[kCutTableRows] = {
    {"PROG1", 0, 2, 0x3700},     // to track 3, sector 8
    {"PROG2", 67, 5, 0x3000},    // to track 70, sector 4
    {"OPMDRV", 45, 1, 0x800},    // to track 45, sector 8
    {"NORMAL", 3, 9, 0x9000},    // to track 12, sector 8
    {"SASURAI", 42, 1, 0x3000},  // to track 44, sector 16
    {"POCO", 70, 5, 0x8800},     // to track 78, sector 12
    {"", 0, 0, 0},
};

CutResult CutFile(const char* path, int track, int c, int h, int r, int n,
                  int offset, int length) {
  if (offset < 0 || length < 0 || offset > kBufferSize - length) {
    return CutResult::kSkipped;
  }
  const int span = offset + length;
  std::memset(g_diskBuffer, 0, static_cast<size_t>(span));
  diskimage::SpanReport report;
  const int got =
      g_reader.ReadSectors(track, c, h, r, n, g_diskBuffer, span, &report);
  if (got == 0) return CutResult::kSkipped;

  if (!ReplaceFileWith(path, g_diskBuffer + offset,
                       static_cast<size_t>(length))) {
    return CutResult::kWriteFailed;
  }
  const bool broke_off = got < span;
  if (report.error_pieces > 0) {
    return broke_off ? CutResult::kCutBrokenOffUnreadable
                     : CutResult::kCutUnreadable;
  }
  return broke_off ? CutResult::kCutBrokenOff : CutResult::kCut;
}
