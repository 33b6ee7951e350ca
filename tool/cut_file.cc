// SPDX-License-Identifier: MIT
#include "tool/cut_file.h"

#include "tool/replace_file.h"

// Reads the span into g_diskBuffer, has DecideCut judge it, and only then replaces the output
// file, so a skipped cut leaves an existing file untouched.
CutResult CutFile(const char* path, int track, int c, int h, int r, int n,
                  int offset, int length) {
  // Subtracting avoids signed overflow: offset + length could pass INT_MAX, while kBufferSize -
  // length cannot once length is known non-negative.
  if (offset < 0 || length < 0 || offset > kBufferSize - length) {
    return CutResult::kSkipped;
  }
  const int span = offset + length;
  diskimage::SpanReport report;
  ReadSpan({track, c, h, r, n}, span, &report);
  const CutOutcome outcome = DecideCut(span, report);
  if (outcome.read == SpanRead::kSkipped) return CutResult::kSkipped;

  if (!ReplaceFileWith(path, g_diskBuffer + offset,
                       static_cast<size_t>(length))) {
    return CutResult::kWriteFailed;
  }
  const bool broke_off = outcome.read == SpanRead::kPadded;
  if (outcome.warns_unreadable) {
    return broke_off ? CutResult::kCutBrokenOffUnreadable
                     : CutResult::kCutUnreadable;
  }
  return broke_off ? CutResult::kCutBrokenOff : CutResult::kCut;
}
