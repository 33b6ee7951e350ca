// SPDX-License-Identifier: MIT
// The decoder of names in Shift_JIS: the table of names every build reads
// alike, the codes as the table holds them, and, on Windows, every code of
// one and two bytes against the system's own MultiByteToWideChar.

#include "tool/shift_jis.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <string>

#include "gtest/gtest.h"
#include "testutil/shift_jis_names.h"

namespace {

TEST(ShiftJisTest, TheTableOfNames) {
  for (const d88test::ShiftJisNameCase& c : d88test::kShiftJisNames) {
    EXPECT_EQ(ShiftJisName(c.bytes), c.text) << c.label;
  }
}

TEST(ShiftJisTest, CodesAsTheTableHoldsThem) {
  struct Case {
    const char* label;
    std::string bytes;
    bool decodes;
    std::u32string text;
  };
  const Case cases[] = {
      {"empty", "", true, U""},
      {"a control code is itself", "\x09\x1A\x7F", true, U"\x09\x1A\x7F"},
      {"0x80 alone, as Windows reads it", "\x80", true, U"\x80"},
      {"0xA0 alone", "\xA0", false, U""},
      {"0xFD alone", "\xFD", false, U""},
      {"user-defined", "\xF0\x40", true, U"\xE000"},
      {"trail byte 0x3F", "\x88\x3F", false, U""},
      {"trail byte 0xFD", "\x88\xFD", false, U""},
      {"lone lead byte", "\x88", false, U""},
      {"half-width katakana before ASCII",
       "\xB1"
       "A",
       true,
       U"\xFF71"
       "A"},
  };
  for (const Case& c : cases) {
    std::u32string text;
    EXPECT_EQ(DecodeCp932(c.bytes, &text), c.decodes) << c.label;
    if (c.decodes) {
      EXPECT_EQ(text, c.text) << c.label;
    }
  }
}

#ifdef _WIN32
// Windows' reading of `bytes`, or false where MB_ERR_INVALID_CHARS finds
// no character in them.
bool WindowsReading(const std::string& bytes, std::u32string* text) {
  wchar_t wide[4];
  const int n = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(),
                                    static_cast<int>(bytes.size()), wide, 4);
  if (n <= 0) return false;
  text->assign(wide, wide + n);
  return true;
}

// Each byte alone, and each byte from 0x80 on before every byte: the table
// made from iconv reads every one as the system does.
TEST(ShiftJisTest, EveryCodeAsWindowsReadsIt) {
  int compared = 0;
  int differ = 0;
  for (int first = 0; first < 256; ++first) {
    const int last_second = first < 0x80 ? -1 : 255;  // -1: the byte alone
    for (int second = -1; second <= last_second; ++second) {
      std::string bytes(1, static_cast<char>(first));
      if (second >= 0) bytes.push_back(static_cast<char>(second));
      std::u32string ours, windows;
      const bool we_decode = DecodeCp932(bytes, &ours);
      const bool windows_decodes = WindowsReading(bytes, &windows);
      ++compared;
      if (we_decode != windows_decodes || (we_decode && ours != windows)) {
        if (++differ <= 10) {
          ADD_FAILURE() << "code " << std::hex << first << " " << second;
        }
      }
    }
  }
  EXPECT_EQ(compared, 128 + 128 * 257);
  EXPECT_EQ(differ, 0);
}
#endif  // _WIN32

}  // namespace
