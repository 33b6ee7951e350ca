// The pieces d88cut cuts out of Disk A, and the cutter that writes them.
//
// Every piece starts at the beginning of a 256-byte sector (size code N = 1)
// and runs on over the sectors 1 to 16 of each track, side 0 then side 1 of
// a cylinder, for `length` bytes.

#ifndef TOOL_CUT_TABLE_H_
#define TOOL_CUT_TABLE_H_

#include <cstdint>

#include "diskimage/d88_reader.h"

// Size of g_diskBuffer: room for the largest span a cut may read.
constexpr int kBufferSize = 327680;

// The tool's one reader, and the buffer that receives the sector data of
// every read the tool makes (boot records and cuts).  The buffer starts out
// zero; boot-record reads leave their bytes in it.
extern diskimage::D88Reader g_reader;
extern uint8_t g_diskBuffer[kBufferSize];

struct CutEntry {
  char name[260];  // output file, relative to the current directory
  int track;       // track index of the first sector (cylinder * 2 + head)
  int sector;      // sector number R of the first sector
  int length;      // bytes to cut; 0 marks the end of the table
};

// Six rows in the order they are cut, then an end row of length 0.
constexpr int kCutTableRows = 7;
extern const CutEntry kCutTable[kCutTableRows];

// Reads offset + length bytes of the current image of g_reader into
// g_diskBuffer, starting at sector (c, h, r, n) of track index `track`, and
// writes the `length` bytes after the first `offset` of them to the file
// `name`, replacing any file of that name.  The part of the buffer it uses is
// zeroed first, so a span that breaks off leaves zeros, never older data,
// after the bytes that did arrive.
//
// Returns false, printing nothing and writing no file, when offset or length
// is negative, when offset + length exceeds kBufferSize, or when not even the
// first sector could be read whole.  Otherwise prints "cutting ... NAME" on
// standard output and writes the file at full length; where the span broke
// off it then warns on standard error that NAME is incomplete, and still
// returns true.
//
// When the file cannot be created, written or closed, reports it on standard
// error, removes what it had created, sets *write_failed (when not null) to
// true and returns false.  *write_failed is never set to false.
bool CutFile(const char* name, int track, int c, int h, int r, int n,
             int offset, int length, bool* write_failed = nullptr);

#endif  // TOOL_CUT_TABLE_H_
