// SPDX-License-Identifier: MIT
// Tests of DecideCut: each row a span's length and what its read reported,
// and the outcome d88cut and d88info both take from it.

#include "tool/cut_table.h"

#include "gtest/gtest.h"

namespace {

TEST(DecideCutTest, NamesEachOutcome) {
  struct Case {
    const char* label;
    int length;
    int whole;         // SpanReport::whole
    int error_pieces;  // SpanReport::error_pieces
    SpanRead read;
    int want;
    bool warns_unreadable;
  };
  const Case kCases[] = {
      {"read in full", 512, 512, 0, SpanRead::kWhole, 0, false},
      {"in full, one unreadable", 512, 512, 1, SpanRead::kWhole, 0, true},
      {"first sector missing", 512, 0, 0, SpanRead::kSkipped, 256, false},
      // Nothing is written, so d88cut has nothing to warn of.
      {"skipped, unreadable", 512, 0, 1, SpanRead::kSkipped, 256, false},
      {"second sector missing", 512, 256, 0, SpanRead::kPadded, 256, false},
      {"padded, unreadable", 768, 256, 2, SpanRead::kPadded, 256, true},
      // A stop with fewer bytes left than a sector wants only those.
      {"44 bytes left", 300, 256, 0, SpanRead::kPadded, 44, false},
      {"one byte left", 257, 256, 0, SpanRead::kPadded, 1, false},
  };
  for (const Case& c : kCases) {
    diskimage::SpanReport report = {};
    report.whole = c.whole;
    report.error_pieces = c.error_pieces;
    const CutOutcome got = DecideCut(c.length, report);
    EXPECT_EQ(got.read, c.read) << c.label;
    EXPECT_EQ(got.want, c.want) << c.label;
    EXPECT_EQ(got.warns_unreadable, c.warns_unreadable) << c.label;
  }
}

}  // namespace
