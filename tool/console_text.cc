// SPDX-License-Identifier: MIT
// What every platform shares: the decision on POSIX, the UTF-16 form, the
// names and the per-run streams.  The POSIX stream calls are here too; Windows
// has its own in console_text_windows.cc.
#include "tool/console_text.h"

#ifndef _WIN32
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "tool/shift_jis.h"

namespace console_text_internal {

void TextNotInTable() { std::abort(); }

}  // namespace console_text_internal

namespace {

// Whether `codeset` (may be null) names UTF-8 in any spelling.
bool IsUtf8Codeset(const char* codeset) {
  if (codeset == nullptr) return false;
  // The letters and digits of the name, case aside: "UTF-8", "utf8" and
  // "UTF_8" are one character set.
  std::string name;
  for (const char* c = codeset; *c != '\0'; ++c) {
    const unsigned char byte = static_cast<unsigned char>(*c);
    if (std::isalnum(byte))
      name.push_back(static_cast<char>(std::toupper(byte)));
  }
  return name == "UTF8";
}

}  // namespace

TextForm PosixTextForm(bool is_terminal, const char* codeset) {
  return is_terminal && IsUtf8Codeset(codeset) ? TextForm::kUtf8
                                               : TextForm::kShiftJis;
}

std::u16string ConsoleUtf16(const char* utf8) {
  std::u16string wide;
  for (size_t in = 0; utf8[in] != '\0';) {
    size_t length = 0;
    const char32_t c = console_text_internal::DecodeUtf8(utf8 + in, &length);
    in += length;
    if (c == '\n') wide.push_back(u'\r');
    wide.push_back(static_cast<char16_t>(c));
  }
  return wide;
}

#ifndef _WIN32
namespace {

// The character set of the LC_CTYPE that the environment names (LC_ALL,
// then LC_CTYPE, then LANG), read through a locale object of its own so that
// the process's locale stays "C" for everything else; empty for a locale
// that is not installed, which is "C".
std::string EnvironmentCodeset() {
  const locale_t ctype = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (ctype == static_cast<locale_t>(0)) return {};
  const std::string codeset = nl_langinfo_l(CODESET, ctype);
  freelocale(ctype);
  return codeset;
}

}  // namespace

TextForm StreamTextForm(std::FILE* stream) {
  if (isatty(fileno(stream)) == 0) return TextForm::kShiftJis;
  return PosixTextForm(true, EnvironmentCodeset().c_str());
}

TextForm ReportTextForm(std::FILE*) {
  return PosixTextForm(true, EnvironmentCodeset().c_str());
}

void WriteUtf8OrBytes(std::FILE* stream, TextForm form, const std::string& utf8,
                      const std::string& bytes) {
  const std::string& text = form == TextForm::kUtf8 ? utf8 : bytes;
  std::fwrite(text.data(), 1, text.size(), stream);
}
#endif  // !_WIN32

void WriteText(std::FILE* stream, TextForm form, const JapaneseText& text) {
  WriteUtf8OrBytes(stream, form, text.utf8, text.shift_jis);
}

void WriteName(std::FILE* stream, TextForm form, const std::string& name) {
  const std::string text =
      form == TextForm::kShiftJis ? std::string() : ShiftJisName(name);
  if (text.empty()) {
    std::fwrite(name.data(), 1, name.size(), stream);
  } else {
    WriteUtf8OrBytes(stream, form, text, name);
  }
}

TextForm MessageStreams::FormOf(std::FILE* stream) {
  const int which = stream == stderr ? 1 : 0;
  if (!decided_[which]) {
    forms_[which] = StreamTextForm(stream);
    decided_[which] = true;
  }
  return forms_[which];
}

void MessageStreams::Write(std::FILE* stream, const JapaneseText& text) {
  WriteText(stream, FormOf(stream), text);
}

void MessageStreams::WriteName(std::FILE* stream, const std::string& name) {
  ::WriteName(stream, FormOf(stream), name);
}

void MessageStreams::WriteUtf8OrBytes(std::FILE* stream,
                                      const std::string& utf8,
                                      const std::string& bytes) {
  ::WriteUtf8OrBytes(stream, FormOf(stream), utf8, bytes);
}

void MessageStreams::WriteWithName(std::FILE* stream, const std::string& text,
                                   const std::string& name, size_t name_at) {
  if (name_at == std::string::npos || name_at > text.size()) {
    std::fwrite(text.data(), 1, text.size(), stream);
    return;
  }
  std::fwrite(text.data(), 1, name_at, stream);
  WriteName(stream, name);
  const size_t rest = std::min(text.size(), name_at + name.size());
  std::fwrite(text.data() + rest, 1, text.size() - rest, stream);
}
