// SPDX-License-Identifier: MIT
// Whether standard output took what a command wrote to it.  Both commands
// write their lines without looking at each result, and ask once, at the
// end, whether any of them failed.

#ifndef TOOL_STANDARD_OUTPUT_H_
#define TOOL_STANDARD_OUTPUT_H_

// Forgets a failure of standard output that an earlier run in this process
// left behind: a command calls it first, so that it answers only for its own
// output.
void BeginStandardOutput();

// Flushes standard output.  Returns true when every write since
// BeginStandardOutput reached it; false when the flush fails or an earlier
// write did (on a line-buffered terminal the lines fail as they are written
// and the final flush, with nothing left, succeeds).  Prints nothing.
bool FinishStandardOutput();

#endif  // TOOL_STANDARD_OUTPUT_H_
