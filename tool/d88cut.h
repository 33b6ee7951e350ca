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
// Returns the exit status: 0 for --help and --version, and for a run in
// which every cut file was written and standard output took every line,
// whether or not any disk was found; 1 for a wrong argument count, an
// unknown option, a DIR that is not a directory, a FILE that cannot be
// opened, a cut file that could not be written, or a standard output that
// could not be written; with --files (tool/file_extract.h) also for a FILE
// with no Hu-BASIC file to take and a NAME that matches none.  Uses g_reader
// and g_diskBuffer, changes no working directory, and may be called more than
// once in a process.
int RunD88Cut(int argc, char** argv);

#endif  // TOOL_D88CUT_H_
