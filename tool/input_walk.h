// SPDX-License-Identifier: MIT
// The one walk over a command's FILE operand, for d88cut and d88info alike:
// a disk-image file, or each member of an archive (tool/archive_input.h),
// handed in turn to what the command does with an image.  Prints nothing.

#ifndef TOOL_INPUT_WALK_H_
#define TOOL_INPUT_WALK_H_

#include <cstddef>
#include <functional>
#include <string>

#include "diskimage/d88_reader.h"

// A member or an archive that could not be read in full, as a command
// reports it.
struct InputProblem {
  // The member it is of; null for the archive itself.
  const std::string* member;
  // What is wrong: MemberProblem's or ArchiveProblem's text.
  std::string what;
  // The whole line for standard error: "PROG: FILE: MEMBER: WHAT\n", or
  // "PROG: FILE: WHAT\n" for the archive.
  std::string line;
  // The member's name that stands in `line` from byte name_at on, to be
  // written in the stream's form (MessageStreams::WriteWithName); npos where
  // it names none.
  std::string name;
  size_t name_at;
};

// What a command does with each input.  `image` is called with the reader
// open on the file (member null) or on the archive's member `*member`, and
// may use the reader until it returns; for the file itself, its false means
// the command takes the file as not opened.  `passed_over` (may be empty)
// is called for each member that is no disk image, `problem` for each
// member and archive that could not be read.
struct InputActions {
  std::function<bool(const std::string* member)> image;
  std::function<void(const std::string& member)> passed_over;
  std::function<void(const InputProblem& problem)> problem;
};

// What a FILE came to.
enum class InputEnd {
  kRead,        // the file, or every disk-image member of the archive, read
  kNotOpened,   // the file could not be opened: nothing was called
  kIncomplete,  // an archive with a problem (each handed to `problem`)
};

// Opens `path` once, decides by its name and first bytes whether it is an
// archive, and calls `actions` for the file or for each member in archive
// order, with `reader` (see WalkArchiveFile).  `program` begins each
// problem's line.
InputEnd WalkInput(const char* program, const char* path,
                   diskimage::D88Reader* reader, const InputActions& actions);

#endif  // TOOL_INPUT_WALK_H_
