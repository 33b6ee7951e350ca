// SPDX-License-Identifier: MIT
// The d88info command: shows what D88 files hold, as d88cut sees them,
// without writing anything.

#ifndef D88INFO_D88INFO_H_
#define D88INFO_D88INFO_H_

// Runs the command with main's arguments, printing on standard output and
// standard error; returns the exit status (man/d88info.1): 1 for an unknown
// option, no FILE, a FILE that cannot be opened (the others are still
// reported), an archive that cannot be read in full or holds no disk image,
// or a standard output that cannot be written; 0 otherwise.  Uses g_reader
// and g_diskBuffer; keeps no state of its own from one call to the next, so
// it may be called more than once in a process.
int RunD88Info(int argc, char** argv);

#endif  // D88INFO_D88INFO_H_
