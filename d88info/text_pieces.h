// SPDX-License-Identifier: MIT
// The pieces of text that the findings, the text report and the JSON report
// share, each made in one place: numbers, number runs, track sets, a
// track's shape, escaped bytes and the names of values.

#ifndef D88INFO_TEXT_PIECES_H_
#define D88INFO_TEXT_PIECES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "d88info/facts.h"
#include "diskimage/d88_reader.h"
#include "tool/disk_labels.h"

// The text printf makes of `format` and the arguments, at most 511 bytes.
std::string Printf(const char* format, ...)
    __attribute__((format(printf, 1, 2)));

// "3", "1-4", "1-4, 7, 9-10" for increasing numbers.  With max_runs >= 0,
// at most that many runs, then ", ..." where more follow.
std::string NumberRuns(const std::vector<int>& numbers, int max_runs = -1);

// "track 5", "tracks 1-69" (every index), "tracks 1-69, every odd one" (every
// second index, three or more), otherwise "tracks 1-3, 7, 9".  The caller
// guarantees at least one track, in increasing order.
std::string TrackSet(const std::vector<int>& tracks);

// "16 sectors, R 1-16, N 1", with ", FM" or ", FM and MFM" after it for
// single or mixed density.
std::string ShapeText(const TrackShape& shape);

// "track 1 (C0 H1) R3".
std::string SectorText(int track, int r);

// `length` bytes, printable ASCII as it is and every other byte, and the
// backslash itself, as \xNN.
std::string Escaped(const char* bytes, size_t length);
std::string Escaped(const std::string& bytes);

// Every byte as two upper-case hexadecimal digits.
std::string Hex(const std::string& bytes);

// "2D", "2DD", "2HD" for the media types 0x00, 0x10, 0x20; "unknown".
const char* MediaName(int type);

// "ID CRC error", "data CRC error", "no address mark", "no data mark" for
// the four error statuses; "normal" for 0x00, "deleted data" for 0x10,
// "other" for every other value.
const char* StatusName(uint8_t status);

// "off" for 0, "on" for a write-protected image, "other".
const char* WriteProtectName(int flag);

// "Disk A", "Disk B", "neither".
const char* DiskName(Disk disk);

// "FM" for a record whose density byte is 0x40, "MFM" for any other.
const char* RecordDensityName(uint8_t density);

// The names the JSON report gives: a cut's read "reads", "skipped",
// "padded"; a boot record "read", "short", "missing"; the end of a Hu-BASIC
// file's chain "last", "free", "reserved", "past_last_cluster",
// "past_fat_end", "loop", "not_a_cluster"; a finding's kind, e.g.
// "sector_ids" ("unknown" for no kind).
const char* CutReadName(SpanRead read);
const char* BootRecordName(BootRecord boot);
const char* ChainEndName(ChainEnd end);
const char* FindingKindName(FindingKind kind);

// The mode of a Hu-BASIC file as six letters, each standing for its bit or
// '-' where the bit is clear: D directory (0x80), R read-only (0x40), H
// hidden (0x10), A ASCII (0x04), B BASIC (0x02), X binary (0x01); "----B-"
// for a BASIC file.  Bits 0x20 and 0x08 have no letter.
std::string ModeLetters(uint8_t mode);

// The 5 date bytes of a Hu-BASIC file, BCD year, month << 4 | weekday
// (0 Sunday), BCD day, hour and minute, as "2022-02-02 Wed 21:33"; years 80
// to 99 are 1980 to 1999, 00 to 79 are 2000 to 2079.  Empty when a field is
// out of its range (a nibble past 9, a month of 0 or past 12, a weekday
// past 6, a day of 0 or past 31, an hour past 23, a minute past 59).
std::string HuDateText(const std::string& date);

// "MFM", "FM", "mixed".
const char* DensityName(Density density);

// The format as the JSON report names it: "D88", "raw 2D", "ImageDisk".
const char* FormatName(diskimage::ImageFormat format);

// What a file of the format is called in a sentence: "a D88 file", "a raw
// 2D image", "an ImageDisk file".
const char* FormatCalled(diskimage::ImageFormat format);

// The format as the text report gives it: its name, with the geometry for a
// raw 2D image.
std::string FormatText(diskimage::ImageFormat format);

#endif  // D88INFO_TEXT_PIECES_H_
