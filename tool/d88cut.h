// The d88cut command: lists the images of a D88 file, recognises Disk A and
// Disk B by their boot records, and cuts the pieces of kCutTable out of every
// Disk A into files in the current directory.

#ifndef TOOL_D88CUT_H_
#define TOOL_D88CUT_H_

// Runs the command with main's arguments; returns the exit status: 1 for a
// wrong argument count, a file that cannot be opened, or a cut file that
// could not be written; 0 otherwise, whether or not any disk was found.
// Uses g_reader and g_diskBuffer, and may be called more than once.
int RunD88Cut(int argc, char** argv);

#endif  // TOOL_D88CUT_H_
