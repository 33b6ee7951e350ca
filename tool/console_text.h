// SPDX-License-Identifier: MIT
// The Japanese messages of d88cut, the names in the messages of both
// commands, and the form each output stream gets them in.
//
// A stream that is a terminal gets the text in the terminal's own encoding:
// on POSIX, UTF-8 where the character set of the locale (LC_CTYPE from the
// environment, and nothing else) is UTF-8; on Windows, UTF-16 through
// WriteConsoleW on a console, which every console code page shows.  Anything
// else (a pipe, a file, /dev/null, a terminal of another character set)
// gets the Shift_JIS bytes.  Our own fixed texts are each written once, in
// UTF-8, and their Shift_JIS form is derived at compile time from the table
// of code page 932 made at build time.  A name (an archive member's) is its own
// bytes on such a stream, and its decoded text where it is Shift_JIS
// (tool/shift_jis.h) on the others.  A path, and a name that is not
// Shift_JIS, is written so that no stream mixes two encodings: its text on
// a terminal of UTF-8 and a Windows console, its text in Shift_JIS on a
// stream of Shift_JIS text (any other stream of a UTF-8 locale; on Windows
// a pipe or a file under code page 932), each with what the stream cannot
// hold escaped, and its own bytes where the locale names no encoding.
//
// d88info's report decides by the locale alone, terminal or not
// (ReportTextForm), since a script that reads it in a UTF-8 locale reads
// UTF-8.

#ifndef TOOL_CONSOLE_TEXT_H_
#define TOOL_CONSOLE_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Room for the Shift_JIS form of a message, its NUL included.
constexpr size_t kMaxShiftJisText = 64;

// A message in both of the encodings it is written in.
struct JapaneseText {
  const char* utf8;  // NUL-terminated; ASCII and characters of code page 932
  char shift_jis[kMaxShiftJisText];  // NUL-terminated
};

namespace console_text_internal {

// The code of each character of code page 932 outside ASCII that has one
// code, sorted by code point (a code below 0x100 is one byte): generated at
// build time from the build machine's iconv, as the table names are decoded
// with (tool/shift_jis.h).
struct ShiftJisCode {
  char32_t code_point;
  uint16_t shift_jis;
};
#include "tool/shift_jis_codes.inc"

// Called where a text cannot be derived.  Not constexpr on purpose: reaching
// it while a constexpr JapaneseText is being made stops the build.
void TextNotInTable();

// The code point of the UTF-8 sequence at `text`, and its length in bytes in
// `*length`.  The caller guarantees a complete sequence of at most 3 bytes
// (the messages have no character outside the Basic Multilingual Plane).
constexpr char32_t DecodeUtf8(const char* text, size_t* length) {
  const auto byte = [text](size_t i) {
    return static_cast<uint32_t>(static_cast<unsigned char>(text[i]));
  };
  if (byte(0) < 0x80) {
    *length = 1;
    return byte(0);
  }
  if ((byte(0) & 0xE0) == 0xC0) {
    *length = 2;
    return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
  }
  if ((byte(0) & 0xF0) != 0xE0) TextNotInTable();
  *length = 3;
  return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
}

// The index in kShiftJisCodes of `code_point`, by binary search; the index
// of the first larger code point, or the table's size, where it has none.
constexpr size_t CodeIndex(char32_t code_point) {
  size_t low = 0;
  size_t high = sizeof(kShiftJisCodes) / sizeof(kShiftJisCodes[0]);
  while (low < high) {
    const size_t mid = low + (high - low) / 2;
    if (kShiftJisCodes[mid].code_point < code_point) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low;
}

// Whether `code_point` has one code of code page 932 outside ASCII.
constexpr bool HasShiftJis(char32_t code_point) {
  const size_t at = CodeIndex(code_point);
  return at < sizeof(kShiftJisCodes) / sizeof(kShiftJisCodes[0]) &&
         kShiftJisCodes[at].code_point == code_point;
}

// The code of `code_point`, which must have one.
constexpr uint16_t ShiftJisOf(char32_t code_point) {
  if (!HasShiftJis(code_point)) TextNotInTable();
  return kShiftJisCodes[CodeIndex(code_point)].shift_jis;
}

}  // namespace console_text_internal

// Makes the JapaneseText of `utf8`, a string literal: ASCII is kept, every
// other character becomes its code of code page 932 (two bytes, one for a
// halfwidth katakana).  Declare the result constexpr: a character without
// exactly one code, or a Shift_JIS form longer than kMaxShiftJisText - 1
// bytes, is then a compile error.
constexpr JapaneseText MakeJapaneseText(const char* utf8) {
  JapaneseText text{utf8, {}};
  size_t out = 0;
  for (size_t in = 0; utf8[in] != '\0';) {
    size_t length = 0;
    const char32_t c = console_text_internal::DecodeUtf8(utf8 + in, &length);
    in += length;
    if (out + 2 >= kMaxShiftJisText) console_text_internal::TextNotInTable();
    if (c < 0x80) {
      text.shift_jis[out++] = static_cast<char>(c);
      continue;
    }
    const uint16_t code = console_text_internal::ShiftJisOf(c);
    if (code > 0xFF) text.shift_jis[out++] = static_cast<char>(code >> 8);
    text.shift_jis[out++] = static_cast<char>(code & 0xFF);
  }
  text.shift_jis[out] = '\0';
  return text;
}

// How a message reaches one stream.
enum class TextForm {
  // The bytes as they have always been, on a stream of no known encoding
  // (POSIX outside a UTF-8 locale; on Windows, a pipe or a file under a
  // code page other than 932): the Japanese messages in Shift_JIS, a path
  // or a name as its own bytes on POSIX, escaped past ASCII on Windows.
  kShiftJis,
  kUtf8,          // a POSIX terminal whose character set is UTF-8
  kConsoleUtf16,  // a Windows console, through WriteConsoleW
  // A stream whose text is Shift_JIS: on POSIX a pipe or a file (or a
  // terminal of no UTF-8) in a UTF-8 locale, on Windows a pipe or a file
  // where the system's ANSI code page is 932.  The Japanese messages are
  // the Shift_JIS bytes; every path and name is ASCII or Shift_JIS, with
  // what code page 932 cannot hold escaped.
  kShiftJisText,
};

// The form for a POSIX stream: kUtf8 when `is_terminal` and `codeset` (the
// locale's character set as nl_langinfo(CODESET) names it; may be null)
// names UTF-8 in any spelling ("UTF-8", "utf8"), kShiftJisText when only
// the codeset is UTF-8, kShiftJis otherwise.
TextForm PosixTextForm(bool is_terminal, const char* codeset);

// Whether the host's text is UTF-8: on POSIX where the LC_CTYPE of the
// environment names UTF-8, on Windows always (the programs take their
// command line in UTF-8, the code page of their manifest).
bool HostTextIsUtf8();

// `bytes` (a path as the system gives it, or a name that is not Shift_JIS)
// as text in `form`: each character of valid UTF-8 that is no control code
// (C0, DEL, C1) and no backslash is its text where the form holds it, in
// UTF-8 for kUtf8 and kConsoleUtf16 (every character), in code page 932 for
// kShiftJisText (ASCII, and a character with one code of code page 932),
// ASCII alone for kShiftJis; every other byte is \xNN.  With
// `backslash_is_text` (a Windows path, whose separator it is) a backslash
// is itself in every form.
std::string ShownText(const std::string& bytes, TextForm form,
                      bool backslash_is_text);

// Whether a backslash in a path is the system's separator (Windows), which
// ShownText then keeps as itself.
#ifdef _WIN32
constexpr bool kBackslashSeparates = true;
#else
constexpr bool kBackslashSeparates = false;
#endif

// Writes `bytes` to `stream` as ShownText gives it in `form`; where a
// console write fails, as it gives it in kShiftJis.  Returns nothing: check
// ferror.
void WriteShownText(std::FILE* stream, TextForm form, const std::string& bytes,
                    bool backslash_is_text);

// Whether `bytes` is valid UTF-8 throughout (empty is).
bool IsValidUtf8(const std::string& bytes);

// `utf8` in UTF-16 as a Windows console is written, with each "\n" as
// "\r\n", the line end a console stream has always written, and a
// character past the Basic Multilingual Plane as its surrogate pair.  The
// caller guarantees valid UTF-8.
std::u16string ConsoleUtf16(const char* utf8);

// The form that `stream` (stdout or stderr) takes: on POSIX by isatty and
// the LC_CTYPE of the environment (the process's own locale is neither read
// nor changed), on Windows by GetConsoleMode on the stream's handle.
TextForm StreamTextForm(std::FILE* stream);

// The form d88info's report takes on `stream`: on POSIX kUtf8 where the
// LC_CTYPE of the environment is UTF-8, whether the stream is a terminal or
// not, kShiftJis (the bytes alone) otherwise; on Windows as StreamTextForm
// (a console gets UTF-16, a pipe or a file the bytes alone).
TextForm ReportTextForm(std::FILE* stream);

#ifdef _WIN32
// Whether the Windows handle `handle` is a console: GetConsoleMode accepts
// it.  False for a null or invalid handle, a file, a pipe and NUL.
bool IsConsole(void* handle);
#endif

// Writes `text` in `form` to `stream`.  A console write goes after what the
// stream has buffered; where it fails, the Shift_JIS bytes go through the
// stream instead, so that a failure shows in the stream's error indicator
// (ferror) as for any other write.  Returns nothing: check ferror.
void WriteText(std::FILE* stream, TextForm form, const JapaneseText& text);

// Writes `utf8` (valid UTF-8 of the Basic Multilingual Plane) to `stream`:
// as it is in kUtf8, in UTF-16 in kConsoleUtf16 (after what the stream has
// buffered, with each "\n" as "\r\n"); `bytes` instead in kShiftJis, and
// where the console write fails.  Returns nothing: check ferror.
void WriteUtf8OrBytes(std::FILE* stream, TextForm form, const std::string& utf8,
                      const std::string& bytes);

// Writes the name `name` (an archive member's, as the archive gives it) to
// `stream` in `form`: in kShiftJis its own bytes; in kUtf8 and
// kConsoleUtf16 its text where it is Shift_JIS; in kShiftJisText its own
// bytes where it is Shift_JIS; otherwise as ShownText gives it (a name
// stored as Unicode is UTF-8).  Returns nothing: check ferror.
void WriteName(std::FILE* stream, TextForm form, const std::string& name);

// Writes the path `path` (as the command line gave it) to `stream` in
// `form`: its own bytes in kShiftJis on POSIX, as ShownText gives it
// otherwise, with the backslash as itself on Windows.  Returns nothing:
// check ferror.
void WritePath(std::FILE* stream, TextForm form, const std::string& path);

// The messages of one run of a command, to standard output and standard
// error: each stream's form is decided at the first message written to it,
// and kept for the life of the object, so make one for each run.
class MessageStreams {
 public:
  // The form `stream` (stdout or stderr) has in this run.
  TextForm FormOf(std::FILE* stream);

  // Writes `text` to `stream`, which must be stdout or stderr.
  void Write(std::FILE* stream, const JapaneseText& text);

  // Writes the name `name` to `stream` (stdout or stderr) as WriteName does.
  void WriteName(std::FILE* stream, const std::string& name);

  // Writes `text` to `stream` (stdout or stderr) as it is, but for the name
  // `name` that stands in it from byte `name_at` on, which goes as
  // WriteName writes it; npos for a text without a name.
  void WriteWithName(std::FILE* stream, const std::string& text,
                     const std::string& name, size_t name_at);

  // Writes `text` to `stream` (stdout or stderr) as WriteWithName does, but
  // for the `path_length` bytes from `path_at` on, a path, which go as
  // WritePath writes them.  The path stands before the name.
  void WriteWithPath(std::FILE* stream, const std::string& text, size_t path_at,
                     size_t path_length,
                     const std::string& name = std::string(),
                     size_t name_at = std::string::npos);

  // Writes `utf8` or `bytes` to `stream` (stdout or stderr) as
  // WriteUtf8OrBytes does in the stream's form: a text we made in both.
  void WriteUtf8OrBytes(std::FILE* stream, const std::string& utf8,
                        const std::string& bytes);

 private:
  bool decided_[2] = {false, false};
  TextForm forms_[2] = {TextForm::kShiftJis, TextForm::kShiftJis};
};

#endif  // TOOL_CONSOLE_TEXT_H_
