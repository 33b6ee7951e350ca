// SPDX-License-Identifier: MIT
// The d88cut command: lists the images of a D88 file, recognises Disk A and
// Disk B by their boot records, and cuts the pieces of kCutTable out of every
// Disk A into files in the current directory, or in the directory that -C
// names.

#ifndef TOOL_D88CUT_H_
#define TOOL_D88CUT_H_

// Runs the command with main's arguments:
//
//   d88cut [-C DIR | --directory=DIR] [--] FILE
//   d88cut --files [-C DIR | --directory=DIR] [--] FILE [NAME...]
//   d88cut --help | --version
//
// Returns the exit status (man/d88cut.1): 1 for a wrong argument count, an
// unknown option, -C without a DIR, a DIR that is not a directory, a FILE
// that cannot be opened, a cut file that could not be written, an archive
// that could not be read in full or holds no disk image, or a standard
// output that could not be written (with --help and --version too); with
// --files (tool/file_extract.h) also for a FILE with no Hu-BASIC file to
// take and a NAME that matches none; 0 otherwise, whether or not any disk
// was found and whether or not a cut file holds unreadable sectors.  Uses
// g_reader and g_diskBuffer, changes no working directory, and may be called
// more than once in a process.
int RunD88Cut(int argc, char** argv);

#endif  // TOOL_D88CUT_H_
