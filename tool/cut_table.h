// SPDX-License-Identifier: MIT
// The pieces d88cut cuts out of Disk A, and the tool's one reader and
// buffer.  What both commands share of how d88cut reads a disk; the cutter
// that writes the pieces to files is CutFile (tool/cut_file.h), apart, so
// that the read-only d88info links no writer.
//
// Every piece starts at the beginning of a 256-byte sector (size code N = 1)
// and runs on over the sectors 1 to 16 of each track, side 0 then side 1 of
// a cylinder, for `length` bytes.

#ifndef TOOL_CUT_TABLE_H_
#define TOOL_CUT_TABLE_H_

#include <cstdint>

#include "diskimage/d88_reader.h"
#include "tool/disk_labels.h"

// Size of g_diskBuffer: room for the largest span a cut may read.
constexpr int kBufferSize = 327680;

// The tool's one reader, and the buffer that receives the sector data of
// every read the tool makes (boot records and cuts).  The buffer starts out
// zero; boot-record reads leave their bytes in it.
extern diskimage::D88Reader g_reader;
extern uint8_t g_diskBuffer[kBufferSize];

struct CutEntry {
  char name[260];  // output file, relative to the output directory
  int track;       // track index of the first sector (cylinder * 2 + head)
  int sector;      // sector number R of the first sector
  int length;      // bytes to cut; 0 marks the end of the table
};

// Six rows in the order they are cut, then an end row of length 0.
constexpr int kCutTableRows = 7;
extern const CutEntry kCutTable[kCutTableRows];

// The sector range of every span d88cut reads, and the size code of the
// sectors of its cuts and of the boot record.
constexpr int kFirstSector = 1;
constexpr int kLastSector = 16;
constexpr int kCutSizeCode = 1;
constexpr int kCutSectorSize = 128 << kCutSizeCode;  // 256 bytes

// Where a span read starts: a track index and the ID of its first sector.
struct SpanStart {
  int track, c, h, r, n;
};

// Where the span of `row` starts: track index row.track, C track / 2,
// H track % 2, R row.sector, N kCutSizeCode.
SpanStart CutStart(const CutEntry& row);

// Zeroes the first `length` bytes of g_diskBuffer and reads the span of
// `length` bytes that starts at `start` of the current image of g_reader
// into them, filling *report and, when `pieces` is not null, the sectors of
// the span in *pieces (see D88Reader::ReadSectors).  Returns the bytes of
// the whole pieces read.  The caller guarantees 0 <= length <= kBufferSize.
int ReadSpan(const SpanStart& start, int length, diskimage::SpanReport* report,
             diskimage::SpanPieces* pieces = nullptr);

// How a cut's span read, as d88cut acts on it.
enum class SpanRead {
  kWhole,    // the whole span read
  kSkipped,  // its first sector missing or short: d88cut writes no file
  kPadded,   // a later sector missing or short: d88cut pads with zeros
};

// What a cut comes to: decided once, here, for d88cut's messages, d88info's
// text and its JSON alike.
struct CutOutcome {
  SpanRead read;
  // Bytes the sector where the span stopped should have given (at most
  // kCutSectorSize); 0 for kWhole.
  int want;
  // d88cut warns that the file holds unreadable sectors: a file is written
  // (not kSkipped) and some piece that delivered bytes to it came from a
  // sector with an error status (report.error_pieces > 0).
  bool warns_unreadable;
};

// The outcome of a span of `length` bytes whose read filled `report` (see
// ReadSpan).
CutOutcome DecideCut(int length, const diskimage::SpanReport& report);

// Reads the boot record of the current image of g_reader into g_diskBuffer
// as d88cut does: sets the sector range kFirstSector to kLastSector and
// reads kBootRecordSize bytes from sector C0 H0 R1 N1 of track index 0.
// Returns kBootRecordSize, or 0 when the record is missing or short;
// report->stop_got then holds the bytes a short record delivered.
int ReadBootRecord(diskimage::SpanReport* report);

#endif  // TOOL_CUT_TABLE_H_
