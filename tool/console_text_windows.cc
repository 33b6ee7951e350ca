// SPDX-License-Identifier: MIT
// The Windows part: a console is a handle that GetConsoleMode accepts, and
// it is written in UTF-16 with WriteConsoleW, which shows the text whatever
// the console's code page.  A redirected stream (a file, a pipe, NUL, which
// _isatty would call a terminal) gets the bytes.

#ifdef _WIN32

#include <io.h>
#include <windows.h>

#include "tool/console_text.h"

bool IsConsole(void* handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetConsoleMode(static_cast<HANDLE>(handle), &mode) != 0;
}

namespace {

void* StreamHandle(std::FILE* stream) {
  return reinterpret_cast<void*>(_get_osfhandle(_fileno(stream)));
}

// Whether the system's ANSI code page is 932.  GetACP would say the
// programs' own, UTF-8 by their manifest; the system's is the one a
// redirected stream's reader takes the bytes in.
bool SystemCodePageIs932() {
  DWORD code_page = 0;
  const int got = GetLocaleInfoW(
      LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
      reinterpret_cast<LPWSTR>(&code_page), sizeof(code_page) / sizeof(WCHAR));
  return got != 0 && code_page == 932;
}

}  // namespace

TextForm StreamTextForm(std::FILE* stream) {
  if (IsConsole(StreamHandle(stream))) return TextForm::kConsoleUtf16;
  return SystemCodePageIs932() ? TextForm::kShiftJisText : TextForm::kShiftJis;
}

bool HostTextIsUtf8() { return true; }

TextForm ReportTextForm(std::FILE* stream) { return StreamTextForm(stream); }

void WriteUtf8OrBytes(std::FILE* stream, TextForm form, const std::string& utf8,
                      const std::string& bytes) {
  if (form == TextForm::kConsoleUtf16) {
    // What the stream holds goes first, so that the lines stay in order.
    std::fflush(stream);
    const std::u16string wide = ConsoleUtf16(utf8.c_str());
    DWORD written = 0;
    if (WriteConsoleW(static_cast<HANDLE>(StreamHandle(stream)),
                      reinterpret_cast<const wchar_t*>(wide.data()),
                      static_cast<DWORD>(wide.size()), &written,
                      nullptr) != 0) {
      return;
    }
  }
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
}

#endif  // _WIN32
