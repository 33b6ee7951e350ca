// SPDX-License-Identifier: MIT
// Unit tests of the messages' forms: the Shift_JIS bytes derived from each
// text, the UTF-16 a Windows console gets, which streams count as a terminal
// of UTF-8, and on Windows which handles are a console.  These run on every
// platform the suite runs on, Windows under Wine included.

#ifdef _WIN32
#include <windows.h>
#endif

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testutil/test_files.h"
#include "tool/console_text.h"

namespace {

// Derived at compile time: a character missing from the table would stop the
// build here.
constexpr JapaneseText kDiskA = MakeJapaneseText(u8"Disk A を認識しました.\n");
static_assert(kDiskA.shift_jis[7] == '\x82' && kDiskA.shift_jis[8] == '\xF0',
              "を is 82 F0 in Shift_JIS");

TEST(ConsoleTextTest, ShiftJisOfEachText) {
  struct Case {
    JapaneseText text;
    const char* shift_jis;
  };
  const Case cases[] = {
      {MakeJapaneseText("cutting ... \n"), "cutting ... \n"},
      {kDiskA,
       "Disk A \x82\xF0\x94\x46\x8E\xAF\x82\xB5\x82\xDC\x82\xB5\x82\xBD.\n"},
      // The longest text, and every kana of the table's ranges.
      {MakeJapaneseText(u8" にはエラーのあるセクタがあります.\n"),
       " \x82\xC9\x82\xCD\x83\x47\x83\x89\x81\x5B\x82\xCC\x82\xA0\x82\xE9\x83"
       "\x5A\x83\x4E\x83\x5E\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7.\n"},
      {MakeJapaneseText(u8"ファイルをオープンできません.\n"),
       "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x83\x49\x81\x5B\x83\x76\x83"
       "\x93\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1.\n"},
      {MakeJapaneseText(u8"標準出力に書き込めません.\n"),
       "\x95\x57\x8F\x80\x8F\x6F\x97\xCD\x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82"
       "\xDF\x82\xDC\x82\xB9\x82\xF1.\n"},
      {MakeJapaneseText(u8" は不完全です.\n"),
       " \x82\xCD\x95\x73\x8A\xAE\x91\x53\x82\xC5\x82\xB7.\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::string(c.text.shift_jis), c.shift_jis) << c.text.utf8;
  }
}

TEST(ConsoleTextTest, ConsoleUtf16) {
  struct Case {
    const char* utf8;
    std::u16string utf16;
  };
  const Case cases[] = {
      {"", u""},
      {"PROG1", u"PROG1"},
      // Every line end becomes CR LF, as on a console stream.
      {"a\nb\n", u"a\r\nb\r\n"},
      {u8"Disk A を認識しました.\n",
       u"Disk A \u3092\u8A8D\u8B58\u3057\u307E\u3057\u305F.\r\n"},
      {u8"ファイル", u"\u30D5\u30A1\u30A4\u30EB"},
      {"\xC3\xA9", u"\u00E9"},  // a two-byte sequence
      // Past the Basic Multilingual Plane: a surrogate pair.
      {"\xF0\x9F\x92\xBE", u"\U0001F4BE"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(ConsoleUtf16(c.utf8) == c.utf16) << c.utf8;
  }
}

TEST(ConsoleTextTest, PosixTextForm) {
  struct Case {
    bool is_terminal;
    const char* codeset;
    TextForm form;
  };
  const Case cases[] = {
      {true, "UTF-8", TextForm::kUtf8},
      {true, "utf8", TextForm::kUtf8},
      {true, "UTF_8", TextForm::kUtf8},
      // Not a terminal: the Shift_JIS bytes; in a UTF-8 locale a stream of
      // Shift_JIS text, where a path is Shift_JIS too.
      {false, "UTF-8", TextForm::kShiftJisText},
      {false, "ANSI_X3.4-1968", TextForm::kShiftJis},
      {false, nullptr, TextForm::kShiftJis},
      // A terminal of Shift_JIS, or of a character set that has no Japanese.
      {true, "SHIFT_JIS", TextForm::kShiftJis},
      {true, "CP932", TextForm::kShiftJis},
      {true, "ANSI_X3.4-1968", TextForm::kShiftJis},
      {true, "ISO-8859-1", TextForm::kShiftJis},
      {true, "UTF-16", TextForm::kShiftJis},
      {true, "", TextForm::kShiftJis},
      {true, nullptr, TextForm::kShiftJis},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PosixTextForm(c.is_terminal, c.codeset), c.form)
        << c.is_terminal << " " << (c.codeset ? c.codeset : "(null)");
  }
}

// A path or a name as each form shows it.  Japanese is "ゲーム" (UTF-8 E3 82
// B2 E3 83 BC E3 83 A0, Shift_JIS 83 51 81 5B 83 80); "é" (C3 A9) is no
// character of code page 932.
TEST(ConsoleTextTest, ShownText) {
  struct Case {
    const char* label;
    std::string bytes;
    bool backslash_is_text;
    std::string utf8, shift_jis_text, bytes_form;
  };
  const std::string game = "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0";
  const std::string game_escaped =
      "\\xE3\\x82\\xB2\\xE3\\x83\\xBC\\xE3\\x83\\xA0";
  const Case cases[] = {
      {"ASCII", "dumps/a.d88", false, "dumps/a.d88", "dumps/a.d88",
       "dumps/a.d88"},
      {"a Japanese folder and name", game + "/" + game + ".d88", false,
       game + "/" + game + ".d88",
       "\x83\x51\x81\x5B\x83\x80/\x83\x51\x81\x5B\x83\x80.d88",
       game_escaped + "/" + game_escaped + ".d88"},
      {"an invalid byte", "a\xFF" + game, false, "a\\xFF" + game,
       "a\\xFF\x83\x51\x81\x5B\x83\x80", "a\\xFF" + game_escaped},
      {"a sequence cut short", "a\xE3\x82", false, "a\\xE3\\x82", "a\\xE3\\x82",
       "a\\xE3\\x82"},
      {"an overlong slash", "\xC0\xAF", false, "\\xC0\\xAF", "\\xC0\\xAF",
       "\\xC0\\xAF"},
      {"control codes", "a\nb\x7F\xC2\x85", false, "a\\x0Ab\\x7F\\xC2\\x85",
       "a\\x0Ab\\x7F\\xC2\\x85", "a\\x0Ab\\x7F\\xC2\\x85"},
      {"a character code page 932 lacks", "caf\xC3\xA9", false, "caf\xC3\xA9",
       "caf\\xC3\\xA9", "caf\\xC3\\xA9"},
      {"a backslash on POSIX", "a\\b", false, "a\\x5Cb", "a\\x5Cb", "a\\x5Cb"},
      {"a Windows path", "Z:\\tmp\\" + game + ".d88", true,
       "Z:\\tmp\\" + game + ".d88", "Z:\\tmp\\\x83\x51\x81\x5B\x83\x80.d88",
       "Z:\\tmp\\" + game_escaped + ".d88"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ShownText(c.bytes, TextForm::kUtf8, c.backslash_is_text), c.utf8);
    EXPECT_EQ(ShownText(c.bytes, TextForm::kConsoleUtf16, c.backslash_is_text),
              c.utf8);
    EXPECT_EQ(ShownText(c.bytes, TextForm::kShiftJisText, c.backslash_is_text),
              c.shift_jis_text);
    EXPECT_EQ(ShownText(c.bytes, TextForm::kShiftJis, c.backslash_is_text),
              c.bytes_form);
  }
  EXPECT_TRUE(IsValidUtf8(""));
  EXPECT_TRUE(IsValidUtf8(game));
  EXPECT_FALSE(IsValidUtf8("a\xE3\x82"));
  EXPECT_FALSE(IsValidUtf8("\x83\x51"));
}

#ifdef _WIN32
// A console is what GetConsoleMode accepts: not a file, a pipe or NUL (which
// _isatty calls a character device).  The test's own standard output is
// redirected by the test runner, so it gets the bytes.
TEST(ConsoleTextTest, WindowsConsoleDecision) {
  d88test::TempDir dir;
  const std::string file = dir / "file";
  const HANDLE file_handle =
      CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file_handle, INVALID_HANDLE_VALUE);
  HANDLE read_end = nullptr, write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
  const HANDLE nul = CreateFileA("NUL", GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(nul, INVALID_HANDLE_VALUE);

  EXPECT_FALSE(IsConsole(file_handle));
  EXPECT_FALSE(IsConsole(write_end));
  EXPECT_FALSE(IsConsole(nul));
  EXPECT_FALSE(IsConsole(nullptr));
  EXPECT_FALSE(IsConsole(INVALID_HANDLE_VALUE));
  if (!IsConsole(GetStdHandle(STD_OUTPUT_HANDLE))) {
    EXPECT_EQ(StreamTextForm(stdout), TextForm::kShiftJis);
  }
  CloseHandle(file_handle);
  CloseHandle(read_end);
  CloseHandle(write_end);
  CloseHandle(nul);
}
#endif  // _WIN32

}  // namespace
