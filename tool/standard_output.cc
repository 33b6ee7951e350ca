// SPDX-License-Identifier: MIT
#include "tool/standard_output.h"

#include <cstdio>

// Clears stdout's sticky error flag, which FinishStandardOutput tests.
void BeginStandardOutput() { std::clearerr(stdout); }

bool FinishStandardOutput() {
  // Flushed before the test, since buffered writes may fail only here.
  const bool flushed = std::fflush(stdout) == 0;
  return flushed && !std::ferror(stdout);
}
