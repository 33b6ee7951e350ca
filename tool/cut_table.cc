// SPDX-License-Identifier: MIT
#include "tool/cut_table.h"

#include <algorithm>
#include <cstring>

// Holds the reader and buffer that boot-record reads and cuts share, and turns a read's report
// into an outcome. Each ReadSpan overwrites the buffer from its start, so callers must use the
// bytes before the next read. ReadSpan leaves the reader's sector range as it finds it;
// ReadBootRecord sets it first.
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

SpanStart CutStart(const CutEntry& row) {
  // Track 67 becomes cylinder 33, head 1.
  return {row.track, row.track / 2, row.track % 2, row.sector, kCutSizeCode};
}

int ReadSpan(const SpanStart& start, int length, diskimage::SpanReport* report,
             diskimage::SpanPieces* pieces) {
  std::memset(g_diskBuffer, 0, static_cast<size_t>(length));
  return g_reader.ReadSectors(start.track, start.c, start.h, start.r, start.n,
                              g_diskBuffer, length, report, pieces);
}

CutOutcome DecideCut(int length, const diskimage::SpanReport& report) {
  CutOutcome outcome = {SpanRead::kWhole, 0, false};
  if (report.whole < length) {
    outcome.read = report.whole == 0 ? SpanRead::kSkipped : SpanRead::kPadded;
    // The last sector may be needed only in part: a 300-byte span with 256 bytes whole wants
    // min(256, 44) = 44.
    outcome.want = std::min(kCutSectorSize, length - report.whole);
  }
  outcome.warns_unreadable =
      report.error_pieces > 0 && outcome.read != SpanRead::kSkipped;
  return outcome;
}

int ReadBootRecord(diskimage::SpanReport* report) {
  g_reader.SetSectorRange(kFirstSector, kLastSector);
  return ReadSpan({0, 0, 0, 1, kCutSizeCode}, kBootRecordSize, report);
}
