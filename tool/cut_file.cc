// SPDX-License-Identifier: MIT
#include "tool/cut_file.h"

#include "tool/replace_file.h"

// Cuts one span of the current image into a file by way of the shared g_diskBuffer, overwriting
// what an earlier read left there.
CutResult CutFile(const char* path, int track, int c, int h, int r, int n,
                  int offset, int length) {
  // Subtracting length avoids overflow: 0x7FFFFF00 + 0x200 would not fit in an int.
  if (offset < 0 || length < 0 || offset > kBufferSize - length) {
    return CutResult::kSkipped;
  }
  const int span = offset + length;
  diskimage::SpanReport report;
  const int got = ReadSpan({track, c, h, r, n}, span, &report);
  if (got == 0) return CutResult::kSkipped;

  if (!ReplaceFileWith(path, g_diskBuffer + offset,
                       static_cast<size_t>(length))) {
    return CutResult::kWriteFailed;
  }
  // A short last sector counts as broken off too, since got covers whole pieces only.
  const bool broke_off = got < span;
  if (report.error_pieces > 0) {
    return broke_off ? CutResult::kCutBrokenOffUnreadable
                     : CutResult::kCutUnreadable;
  }
  return broke_off ? CutResult::kCutBrokenOff : CutResult::kCut;
}
