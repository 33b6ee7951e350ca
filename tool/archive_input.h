// SPDX-License-Identifier: MIT
// Disk images inside archives: which FILE operands are archives, which of
// their members are disk images, and the walk that reads each member into
// memory, for d88cut and d88info alike.  Prints nothing.
//
// A FILE is an archive when its name ends in ".zip", ".lzh", ".lha", ".7z",
// ".tar", ".tar.gz", ".tgz", ".tar.xz" or ".tar.bz2" (any case) and its
// first bytes are the signature of that kind: "PK\3\4" (or "PK\5\6", an
// empty zip) for zip; "-l?" with '-' two bytes on at bytes 2 to 6 for LZH
// ("-lh5-", "-lz5-", ...); "7z\xBC\xAF\x27\x1C" for 7z; for the tar names
// "ustar" at byte 257, or the start of a gzip, xz or bzip2 stream (any tar
// name takes any of the three).  Every other file (a D88 file named
// ".zip", a zip named ".d88") is no archive to us and is read as before.
// The same rule holds in every build, with or without the archive library.
//
// A member is a disk image when it is a regular file whose name ends in
// ".d88", ".d77", ".d68", ".88d", ".98d", ".1dd", ".2d" or ".imd" (any
// case); the reader then reads it exactly as a file of that name and
// content.  Every other member is passed over.  Members are only ever held
// in memory (on Windows, in a temporary file of the system's that it deletes
// when it is closed: tool/memory_stream.h): nothing is written under a
// member's name.

#ifndef TOOL_ARCHIVE_INPUT_H_
#define TOOL_ARCHIVE_INPUT_H_

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "diskimage/d88_reader.h"

// The largest member read: one that states a larger size is refused before
// it is read, one that states none is stopped here.
constexpr int64_t kMaxMemberSize = int64_t{256} * 1024 * 1024;

enum class ArchiveKind { kNone, kZip, kLzh, k7z, kTar };

// The first bytes of a file that tell an archive, at most.
constexpr size_t kArchiveHeadSize = 512;  // the first tar header

// The kind of archive the end of `path` names; kNone for every other name.
ArchiveKind ArchiveKindOfName(const char* path);

// Whether the `size` first bytes of a file, `head`, start an archive of
// `kind` (see above).  kNone is never matched.
bool StartsLikeArchive(ArchiveKind kind, const uint8_t* head, size_t size);

// The kind of archive the file open in `file`, named `name`, is, by the
// name and the first kArchiveHeadSize bytes, which it reads only where the
// name is an archive's; the stream is rewound to its start.  kNone when it
// is none, or when the bytes cannot be read.
ArchiveKind ArchiveKindOfStream(const char* name, std::FILE* file);

// ArchiveKindOfStream of the file `path`, opened for the question alone
// (the web page asks it); kNone when it cannot be opened.  The commands ask
// WalkInput (tool/input_walk.h), which opens each FILE once.
ArchiveKind ArchiveKindOfFile(const char* path);

// Whether a member named `name` is a disk image by its name (see above).
bool IsDiskImageName(const std::string& name);

// The text both commands write after "PROG: FILE: " for an archive that this
// build cannot read.
extern const char kNoArchiveSupportText[];

enum class MemberState {
  kImage,       // a disk image: `data` holds it, and the reader has it open
  kPassedOver,  // not a disk image (by its name, or not a regular file)
  kEncrypted,   // a disk image whose data is encrypted; not read
  kTooLarge,    // a disk image over kMaxMemberSize; not read in full
  kUnreadable,  // a disk image whose data could not be read; see `error`
};

struct FreeMemory {
  void operator()(uint8_t* p) const { std::free(p); }
};

struct ArchiveMember {
  // As the archive holds it: its own bytes, or UTF-8 where the archive
  // stores it as Unicode (a zip's UTF-8 flag, 7z, a pax header).
  std::string name;
  int64_t stated_size;  // the size the archive states; -1 when none
  MemberState state;
  // The member's data, for kImage: `size` bytes at `data`, released with
  // std::free.
  std::unique_ptr<uint8_t, FreeMemory> data;
  size_t size = 0;
  std::string error;  // the library's words, for kUnreadable
};

// What a walk of an archive came to.
struct ArchiveWalk {
  // Members whose names make them disk images (kImage and the three
  // failures).
  int image_members = 0;
  // Empty when the walk reached the archive's end; otherwise what was wrong,
  // as text after "PROG: FILE: " (the library's words, and after which
  // member).
  std::string damage;
  // Where `damage` (and so ArchiveProblem's text) names the member after
  // which the archive broke: that member's name, which stands in `damage`
  // from byte damage_member_at on; npos where it names none.
  std::string damage_member;
  size_t damage_member_at = std::string::npos;
};

// Reads the archive open in `file` (from its start, unbuffered; the walk
// closes it), of the `kind` its name and first bytes make it, member by
// member in archive order, and calls `visit` once for each member.  A
// disk-image member is read into memory first and, when read in full, opened
// in `reader` through OpenStream under the member's own name, so that the
// raw 2D and ImageDisk rules apply to that name and size; `visit` sees it as
// kImage and may use the reader until it returns, after which the reader is
// closed (Open(nullptr)).  A failure of one member is handed to `visit` in
// its state, and the walk goes on; a damaged archive ends the walk there.
// Each member's data is read once and freed before the next is read.
//
// In a build without archive support, calls nothing and returns a walk
// whose damage is kNoArchiveSupportText.  Where the archive library is loaded
// when the first archive is read and cannot be, calls nothing and returns a
// walk whose damage is "an archive; the archive library cannot be loaded: "
// and what the system said.
ArchiveWalk WalkArchiveFile(
    std::FILE* file, ArchiveKind kind, diskimage::D88Reader* reader,
    const std::function<void(const ArchiveMember&)>& visit);

// WalkArchiveFile of the file `path`; a walk whose damage is "damaged
// archive: cannot be opened", calling nothing, when it cannot be opened.
ArchiveWalk WalkArchive(const char* path, ArchiveKind kind,
                        diskimage::D88Reader* reader,
                        const std::function<void(const ArchiveMember&)>& visit);

// Opens `path` for reading in binary mode, unbuffered (each read is sized
// by its reader, as D88Reader::Open opens a file); null when it cannot.
std::FILE* OpenUnbuffered(const char* path);

// What is wrong with a member in one of the three failure states, as both
// commands write it after "PROG: FILE: MEMBER: ": "encrypted; not read",
// "300000000 bytes, over the limit of 268435456 bytes; not read" (or "over
// the limit of 268435456 bytes; not read" when no size was stated),
// "cannot be read: " and the library's words.  Empty for kImage and
// kPassedOver.
std::string MemberProblem(const ArchiveMember& member);

// What is wrong with the archive itself once `walk` has ended, as both
// commands write it after "PROG: FILE: ": the walk's damage when there is
// any, otherwise "no disk image in this archive" when no member's name made
// it a disk image.  Empty when neither: the archive was read to its end and
// held a disk image (whether or not every such member could be read).
std::string ArchiveProblem(const ArchiveWalk& walk);

#endif  // TOOL_ARCHIVE_INPUT_H_
