// SPDX-License-Identifier: MIT
// The names every build must read alike, as the bytes of a name field and
// the text each gives where it counts as Shift_JIS: the unit test checks the
// decoder with them (natively and under Wine), make_sample writes them into
// an image of their own for the end-to-end tests and the web page's test.

#ifndef TESTUTIL_SHIFT_JIS_NAMES_H_
#define TESTUTIL_SHIFT_JIS_NAMES_H_

#include <string>

namespace d88test {

struct ShiftJisNameCase {
  const char* label;
  std::string bytes;  // at most 16, to fit an image's name field
  const char* text;   // UTF-8; empty where the bytes are not Shift_JIS
};

inline const ShiftJisNameCase kShiftJisNames[] = {
    // ｻﾝﾌﾟﾙ, U+FF7B U+FF9D U+FF8C U+FF9F U+FF99
    {"half-width katakana", "\xBB\xDD\xCC\xDF\xD9",
     "\xEF\xBD\xBB\xEF\xBE\x9D\xEF\xBE\x8C\xEF\xBE\x9F\xEF\xBE\x99"},
    // 日本語, U+65E5 U+672C U+8A9E
    {"kanji", "\x93\xFA\x96\x7B\x8C\xEA",
     "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
    // ①㍉, U+2460 U+3349
    {"NEC row 13", "\x87\x40\x87\x5F", "\xE2\x91\xA0\xE3\x8D\x89"},
    // 髙, U+9AD9, at 0xFBFC among the IBM extensions
    {"IBM extension kanji", "\xFB\xFC", "\xE9\xAB\x99"},
    // 表\~: 0x5C as a trail byte, then 0x5C and 0x7E alone as in ASCII
    {"0x5C and 0x7E", "\x95\x5C\x5C\x7E", "\xE8\xA1\xA8\x5C\x7E"},
    {"lone lead byte at the end", "\x82\xA0\x82", ""},
    {"invalid trail byte", "\x82\xA0\x81\x7F", ""},
    {"control byte", "\x82\xA0\x09", ""},
    {"pure ASCII", "SAMPLE DISK", ""},
    // ｱ, U+FF71: the trailing NULs are not part of the name
    {"trailing NULs", std::string("\xB1\0\0", 3), "\xEF\xBD\xB1"},
    {"a NUL inside", std::string("\xB1\0\xB1", 3), ""},
    {"unassigned code", "\x85\x40", ""},
    {"user-defined code", "\xF0\x40", ""},
    {"0x80 alone, a C1 control", "\x80\xB1", ""},
    {"0xA0 alone", "\xA0\xB1", ""},
    // サ in UTF-8, which would read as two code page 932 codes
    {"UTF-8", "\xE3\x82\xB5", ""},
    {"a formatted disk's filler", "\xE5\xE5\xE5\xE5\xE5\xE5\xE5\xE5", ""},
};

}  // namespace d88test

#endif  // TESTUTIL_SHIFT_JIS_NAMES_H_
