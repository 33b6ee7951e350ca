// SPDX-License-Identifier: MIT
// The X1's own names (a Hu-BASIC file's, a boot program's) as text, and the
// names d88cut --files gives the files it writes, the same on every build.
//
// The X1 writes names in single-byte JIS X 0201: printable ASCII, and the
// half-width katakana 0xA1 to 0xDF (U+FF61 to U+FF9F); it shows the bytes
// 0x80 to 0xA0 and 0xE0 to 0xFF as graphic characters that have no text.
//
// A host name is the name's bytes, then "." and the extension's where the
// extension is not empty, each byte as:
// - itself, for printable ASCII but / \ : * ? " < > | and %;
// - its katakana in UTF-8, for 0xA1 to 0xDF;
// - "%XX" (two upper-case hexadecimal digits) for every other byte.
// Then, so that every system takes the name as a plain file's:
// - a name ending in a dot or a blank has that character as %2E or %20;
// - a name Windows reserves (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9,
//   in any case, alone or before a dot) has its first character as %XX;
// - an empty name is "%20".
// "." and ".." end in a dot, and so become "%2E" and ".%2E".

#ifndef TOOL_X1_NAMES_H_
#define TOOL_X1_NAMES_H_

#include <ctime>
#include <set>
#include <string>

// The UTF-8 text of the name field `field` where it is more than its own
// bytes: every byte printable ASCII or half-width katakana, and at least
// one of them katakana.  Empty otherwise.
std::string X1NameText(const std::string& field);

// The host name of the file named `name` with the extension `extension`
// (without their padding blanks), by the rules above.
std::string HostName(const std::string& name, const std::string& extension);

// A host name (or a path of them) in Shift_JIS: each half-width katakana as
// its one byte, 0xA1 to 0xDF, every other byte as it is.
std::string HostNameShiftJis(const std::string& host_name);

// `name` made unique among `taken`, the host names of one folder so far,
// kept in lower case (ASCII letters folded): itself when it is not taken,
// otherwise the name with "~2", "~3", ... before its last dot (at its end
// where it has none), the first not taken.  Adds the result to `taken`.
std::string UniqueHostName(const std::string& name,
                           std::set<std::string>* taken);

// The fields of a Hu-BASIC date: 5 BCD bytes (year, month << 4 | weekday,
// day, hour, minute), the year in full (80 to 99 in the 1900s, 00 to 79 in
// the 2000s).
struct HuDate {
  int year, month, weekday, day, hour, minute;
};

// Decodes `date` into *out.  Returns false where the bytes are not 5, or a
// digit is above 9, the month outside 1 to 12, the weekday above 6, the
// day outside 1 to 31, the hour above 23 or the minute above 59; *out is
// then unspecified.  Whether the day exists in its month is not checked.
bool DecodeHuDate(const std::string& date, HuDate* out);

// The time of the Hu-BASIC date `date` (5 BCD bytes: year, month << 4 |
// weekday, day, hour, minute) as local time, years 80 to 99 in the 1900s and
// 00 to 79 in the 2000s.  Returns false where the bytes are no such date
// (a digit above 9, a month outside 1 to 12, a weekday above 6, a day
// outside 1 to 31 or past its month's end, an hour above 23, a minute above
// 59) or the system cannot make the time.
bool HuDateTime(const std::string& date, std::time_t* time);

#endif  // TOOL_X1_NAMES_H_
