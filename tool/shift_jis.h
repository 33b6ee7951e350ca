// SPDX-License-Identifier: MIT
// Names in Shift_JIS: the disk names, boot labels and archive members' names
// that Japanese tools write, read as Windows code page 932 (JIS X 0201
// half-width katakana, JIS X 0208 and the NEC and IBM extensions).  The table
// is made at build time from iconv's CP932 (make_shift_jis_table.cc), so that
// every build reads a name the same way.

#ifndef TOOL_SHIFT_JIS_H_
#define TOOL_SHIFT_JIS_H_

#include <string>

// Decodes `bytes` as code page 932.  Returns true, with the text's code points
// (each of the Basic Multilingual Plane) in *text, when every byte belongs to
// a code of the table: a byte alone, or a lead byte and the byte after it.
// Returns false for a byte that is no code, a lead byte at the end or before
// a byte that makes no code with it, and for a code the table leaves
// unassigned; *text is then unspecified.  Control codes decode as themselves.
bool DecodeCp932(const std::string& bytes, std::u32string* text);

// The text of a name field, in UTF-8, where it counts as Shift_JIS; empty
// where it does not.  `field`, once its trailing NULs are dropped, counts
// when it decodes whole as code page 932 to characters that are neither
// control codes (C0, DEL, C1) nor of the Private Use Area (where the
// user-defined codes 0xF040 to 0xF9FC fall, which no font shows as their
// maker meant), and it is none of these:
// - all printable ASCII, which is its own text;
// - valid UTF-8: a name in UTF-8, which often decodes as code page 932 too,
//   stays a name in UTF-8;
// - one byte over and over, the filler a format leaves (0xE5 0xE5 ... on
//   most disks, which would read as a row of one kanji).
std::string ShiftJisName(const std::string& field);

#endif  // TOOL_SHIFT_JIS_H_
