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

#include "rapidjson/encodings.h"
#include "rapidjson/memorystream.h"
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
  if (!IsUtf8Codeset(codeset)) return TextForm::kShiftJis;
  return is_terminal ? TextForm::kUtf8 : TextForm::kShiftJisText;
}

namespace {

// The character of valid UTF-8 at byte `at` of `bytes`: its code point in
// *code_point and its length in bytes, or 0 where no valid sequence starts
// there (an overlong form, a surrogate, a sequence cut short).
size_t Utf8At(const std::string& bytes, size_t at, unsigned* code_point) {
  rapidjson::MemoryStream in(bytes.data() + at, bytes.size() - at);
  if (!rapidjson::UTF8<>::Decode(in, code_point)) return 0;
  // MemoryStream gives NUL past its end: a sequence that took one is cut.
  return in.Tell() <= bytes.size() - at ? in.Tell() : 0;
}

// Whether `code_point` is a control code: C0, DEL or C1.
bool IsControl(unsigned code_point) {
  return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F);
}

// The character `code_point`, `length` bytes of UTF-8 at `utf8`, as `form`
// holds it; empty where it does not.
std::string CharacterIn(TextForm form, unsigned code_point, const char* utf8,
                        size_t length) {
  if (code_point < 0x80) return std::string(1, static_cast<char>(code_point));
  switch (form) {
    case TextForm::kUtf8:
    case TextForm::kConsoleUtf16:
      return std::string(utf8, length);
    case TextForm::kShiftJisText: {
      if (!console_text_internal::HasShiftJis(code_point)) return {};
      const uint16_t code = console_text_internal::ShiftJisOf(code_point);
      std::string text;
      if (code > 0xFF) text.push_back(static_cast<char>(code >> 8));
      text.push_back(static_cast<char>(code & 0xFF));
      return text;
    }
    case TextForm::kShiftJis:
      break;
  }
  return {};
}

void AppendEscaped(std::string* text, const char* bytes, size_t length) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (size_t i = 0; i < length; ++i) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    *text += "\\x";
    *text += kDigits[b >> 4];
    *text += kDigits[b & 0x0F];
  }
}

}  // namespace

std::string ShownText(const std::string& bytes, TextForm form,
                      bool backslash_is_text) {
  std::string text;
  for (size_t at = 0; at < bytes.size();) {
    unsigned code_point = 0;
    size_t length = Utf8At(bytes, at, &code_point);
    std::string shown;
    if (length != 0 && !IsControl(code_point) &&
        (code_point != '\\' || backslash_is_text)) {
      shown = CharacterIn(form, code_point, bytes.data() + at, length);
    }
    if (length == 0) length = 1;
    if (shown.empty()) {
      AppendEscaped(&text, bytes.data() + at, length);
    } else {
      text += shown;
    }
    at += length;
  }
  return text;
}

bool IsValidUtf8(const std::string& bytes) {
  unsigned code_point = 0;
  for (size_t at = 0; at < bytes.size();) {
    const size_t length = Utf8At(bytes, at, &code_point);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::u16string ConsoleUtf16(const char* utf8) {
  const std::string bytes = utf8;
  std::u16string wide;
  for (size_t in = 0; in < bytes.size();) {
    unsigned c = 0xFFFD;
    const size_t length = Utf8At(bytes, in, &c);
    in += length != 0 ? length : 1;
    if (length == 0) c = 0xFFFD;
    if (c == '\n') wide.push_back(u'\r');
    if (c >= 0x10000) {
      wide.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      c = 0xDC00 + ((c - 0x10000) & 0x3FF);
    }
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
  return PosixTextForm(isatty(fileno(stream)) != 0,
                       EnvironmentCodeset().c_str());
}

TextForm ReportTextForm(std::FILE*) {
  return PosixTextForm(true, EnvironmentCodeset().c_str());
}

bool HostTextIsUtf8() { return IsUtf8Codeset(EnvironmentCodeset().c_str()); }

void WriteUtf8OrBytes(std::FILE* stream, TextForm form, const std::string& utf8,
                      const std::string& bytes) {
  const std::string& text = form == TextForm::kUtf8 ? utf8 : bytes;
  std::fwrite(text.data(), 1, text.size(), stream);
}
#endif  // !_WIN32

void WriteText(std::FILE* stream, TextForm form, const JapaneseText& text) {
  WriteUtf8OrBytes(stream, form, text.utf8, text.shift_jis);
}

void WriteShownText(std::FILE* stream, TextForm form, const std::string& bytes,
                    bool backslash_is_text) {
  const TextForm bytes_form =
      form == TextForm::kConsoleUtf16 ? TextForm::kShiftJis : form;
  WriteUtf8OrBytes(stream, form, ShownText(bytes, form, backslash_is_text),
                   ShownText(bytes, bytes_form, backslash_is_text));
}

void WriteName(std::FILE* stream, TextForm form, const std::string& name) {
  const std::string text =
      form == TextForm::kShiftJis ? std::string() : ShiftJisName(name);
  if (form == TextForm::kShiftJis ||
      (form == TextForm::kShiftJisText && !text.empty())) {
    std::fwrite(name.data(), 1, name.size(), stream);
  } else if (!text.empty()) {
    WriteUtf8OrBytes(stream, form, text, name);
  } else {
    WriteShownText(stream, form, name, false);
  }
}

void WritePath(std::FILE* stream, TextForm form, const std::string& path) {
  if (form == TextForm::kShiftJis && !kBackslashSeparates) {
    std::fwrite(path.data(), 1, path.size(), stream);
    return;
  }
  WriteShownText(stream, form, path, kBackslashSeparates);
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

void MessageStreams::WriteWithPath(std::FILE* stream, const std::string& text,
                                   size_t path_at, size_t path_length,
                                   const std::string& name, size_t name_at) {
  if (path_at > text.size() || path_length > text.size() - path_at) {
    WriteWithName(stream, text, name, name_at);
    return;
  }
  std::fwrite(text.data(), 1, path_at, stream);
  ::WritePath(stream, FormOf(stream), text.substr(path_at, path_length));
  const size_t rest = path_at + path_length;
  const bool name_after = name_at != std::string::npos && name_at >= rest;
  WriteWithName(stream, text.substr(rest), name,
                name_after ? name_at - rest : std::string::npos);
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
