// SPDX-License-Identifier: MIT
// The cutter: reads one piece of the current image of g_reader and writes it
// to a file of its own.

#ifndef TOOL_CUT_FILE_H_
#define TOOL_CUT_FILE_H_

#include "tool/cut_table.h"

// What CutFile did with one piece.
enum class CutResult {
  // Nothing read and nothing written: the span lies outside g_diskBuffer, or
  // its first sector is missing or short.
  kSkipped,
  // The file holds the whole span, and no sector it came from is marked
  // unreadable.
  kCut,
  // The span broke off: the file holds what was read, then zeros.
  kCutBrokenOff,
  // The file was written, and some of its bytes come from sectors the dump
  // marks unreadable (an error status; see diskimage::IsErrorStatus).
  kCutUnreadable,
  // Both of the above.
  kCutBrokenOffUnreadable,
  // The file could not be written; whatever stood under its name is left as
  // it was.
  kWriteFailed,
};

// Reads offset + length bytes of the current image of g_reader into
// g_diskBuffer, starting at sector (c, h, r, n) of track index `track`, and
// writes the `length` bytes after the first `offset` of them to the file
// `path` (see ReplaceFileWith: a new file renamed over whatever stood there).
// The part of the buffer it uses is zeroed first, so a span that breaks off
// leaves zeros, never older data, after the bytes that did arrive.  Prints
// nothing.
//
// Returns kSkipped, writing no file, when offset or length is negative, when
// offset + length exceeds kBufferSize, or when not even the first sector
// could be read whole.  Returns kWriteFailed when the file could not be
// written.  Otherwise the file holds `length` bytes and the result says
// whether the span broke off and whether any piece of it that delivered
// bytes came from a sector with an error status.
CutResult CutFile(const char* path, int track, int c, int h, int r, int n,
                  int offset, int length);

#endif  // TOOL_CUT_FILE_H_
