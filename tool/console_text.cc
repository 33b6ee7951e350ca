// SPDX-License-Identifier: MIT
// What every platform shares: the decision on POSIX, the UTF-16 form and the
// per-run streams.  The POSIX stream calls are here too; Windows has its own
// in console_text_windows.cc.
#include "tool/console_text.h"

#ifndef _WIN32
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>
#endif

#include <cctype>
#include <cstdlib>

namespace console_text_internal {

void TextNotInTable() { std::abort(); }

}  // namespace console_text_internal

TextForm PosixTextForm(bool is_terminal, const char* codeset) {
  if (!is_terminal || codeset == nullptr) return TextForm::kShiftJis;
  // The letters and digits of the name, case aside: "UTF-8", "utf8" and
  // "UTF_8" are one character set.
  std::string name;
  for (const char* c = codeset; *c != '\0'; ++c) {
    const unsigned char byte = static_cast<unsigned char>(*c);
    if (std::isalnum(byte))
      name.push_back(static_cast<char>(std::toupper(byte)));
  }
  return name == "UTF8" ? TextForm::kUtf8 : TextForm::kShiftJis;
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
TextForm StreamTextForm(std::FILE* stream) {
  if (isatty(fileno(stream)) == 0) return TextForm::kShiftJis;
  // The character set of the LC_CTYPE that the environment names (LC_ALL,
  // then LC_CTYPE, then LANG), read through a locale object of its own so
  // that the process's locale stays "C" for everything else.  A locale that
  // is not installed is "C": the bytes.
  const locale_t ctype = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (ctype == static_cast<locale_t>(0)) return TextForm::kShiftJis;
  const TextForm form = PosixTextForm(true, nl_langinfo_l(CODESET, ctype));
  freelocale(ctype);
  return form;
}

void WriteText(std::FILE* stream, TextForm form, const JapaneseText& text) {
  std::fputs(form == TextForm::kUtf8 ? text.utf8 : text.shift_jis, stream);
}
#endif  // !_WIN32

void MessageStreams::Write(std::FILE* stream, const JapaneseText& text) {
  const int which = stream == stderr ? 1 : 0;
  if (!decided_[which]) {
    forms_[which] = StreamTextForm(stream);
    decided_[which] = true;
  }
  WriteText(stream, forms_[which], text);
}
