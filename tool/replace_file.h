// SPDX-License-Identifier: MIT
// Replacing a file with new content, never through a link and never at the
// cost of what stood there before; and telling a directory.  The only code
// of the tool that calls the operating system's file primitives directly.

#ifndef TOOL_REPLACE_FILE_H_
#define TOOL_REPLACE_FILE_H_

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

// Writes the `length` bytes at `data` to a new scratch file in the directory
// of `path` (created exclusively, so it is neither a link nor a file that
// existed, with the permissions 0666 less the umask), flushes and closes it,
// then renames it over `path` in one step.  What stood under `path` (a
// regular file, or a symbolic link, which is replaced itself, never its
// target) is replaced only by the complete new file.
//
// Returns true on success.  Returns false when creating the scratch file, a
// write, the flush, the close or the rename fails (a directory under `path`,
// for one, or a file with the read-only attribute on Windows); the scratch
// file is then removed and `path` is left exactly as it was.  On POSIX the
// permissions of the directory decide, not those of the file replaced.
//
// POSIX: open(O_CREAT | O_EXCL) and rename().  Windows: _wopen(_O_CREAT |
// _O_EXCL) and MoveFileExW(MOVEFILE_REPLACE_EXISTING), with the path taken
// in the ANSI code page.
// (Not "ReplaceFile": <windows.h> makes that name a macro.)
bool ReplaceFileWith(const std::string& path, const uint8_t* data,
                     size_t length);

// How a path's bytes name a file: in the system's own coding (on Windows
// the ANSI code page), or in UTF-8 (on POSIX the same bytes; on Windows
// decoded as UTF-8).
enum class PathCoding { kSystem, kUtf8 };

// As above, and where `mtime` is not null sets the new file's modification
// (and access) time to *mtime before it is renamed; a failure to set it
// fails the whole as any other step does.  POSIX: futimens.  Windows:
// _futime64.
bool ReplaceFileWith(const std::string& path, const uint8_t* data,
                     size_t length, const std::time_t* mtime,
                     PathCoding coding = PathCoding::kSystem);

// `path`, in the system's coding, in UTF-8: itself on POSIX, decoded from
// the ANSI code page on Windows (empty where it does not decode).
std::string SystemPathToUtf8(const std::string& path);

// Makes the directory `path` (permissions 0777 less the umask), or finds it
// made: returns true when `path` is now a directory itself, false when it
// could not be made or something else stands there, a symbolic link (or, on
// Windows, a reparse point) to a directory included, so that nothing is
// written through a link.  POSIX: mkdir and lstat.  Windows:
// CreateDirectoryW and GetFileAttributesW, the path in `coding`.
bool MakeDirectory(const std::string& path,
                   PathCoding coding = PathCoding::kSystem);

// True when `path` names a directory, or a link to one; false for an empty
// path, a path that names nothing, and anything else.  Windows: the path in
// the ANSI code page, through GetFileAttributesW, which takes paths longer
// than 260 characters where the C runtime's stat does not.
bool IsDirectory(const std::string& path);

#endif  // TOOL_REPLACE_FILE_H_
