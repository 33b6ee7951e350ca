// SPDX-License-Identifier: MIT
// TempDir and Run on Windows: a scratch directory under the user's temporary
// directory, and a child process started with CreateProcessW.  Strings are
// UTF-8 throughout, as the test programs' manifest makes them (the active
// code page is UTF-8), and are widened only at the calls into Windows.

#ifdef _WIN32

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testutil/test_files.h"

namespace d88test {

namespace {

std::wstring Widen(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  const int size =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                          static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                      static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

std::string Narrow(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(),
                                       static_cast<int>(wide.size()), nullptr,
                                       0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                      utf8.data(), size, nullptr, nullptr);
  return utf8;
}

// One argument as the C runtime's command-line parser reads it back: quoted
// when empty or holding blanks or quotes, with the backslashes before a quote
// doubled.
void AppendQuoted(const std::string& arg, std::wstring* line) {
  const std::wstring wide = Widen(arg);
  if (!wide.empty() && wide.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line->append(wide);
    return;
  }
  line->push_back(L'"');
  size_t backslashes = 0;
  for (const wchar_t c : wide) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') backslashes = 2 * backslashes + 1;
    line->append(backslashes, L'\\');
    backslashes = 0;
    line->push_back(c);
  }
  line->append(2 * backslashes, L'\\');
  line->push_back(L'"');
}

// An inheritable handle on `path`, for a standard stream of the child.
HANDLE OpenInheritable(const std::wstring& path, bool write) {
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  return CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     write ? CREATE_ALWAYS : OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The console streams are text streams, so every line the child wrote ends
// in CR LF.  Returns the text with LF line ends, as the tests state it, and
// fails the test where a line ends in a bare LF.
std::string LinesOf(const std::string& bytes, const char* stream) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      continue;
    }
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) {
      ADD_FAILURE() << stream << ": a line ends in LF without CR at byte " << i;
    }
    text.push_back(bytes[i]);
  }
  return text;
}

// Removes the directory `dir` and everything in it, read-only files too (a
// read-only file cannot be deleted on Windows until it is made writable).  A
// link to a directory is removed itself, never what it points to.
void RemoveTree(const std::wstring& dir) {
  WIN32_FIND_DATAW entry;
  const HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = dir + L"\\" + name;
      const DWORD attributes = entry.dwFileAttributes;
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      } else if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        RemoveDirectoryW(path.c_str());
      } else {
        RemoveTree(path);
      }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
  }
  RemoveDirectoryW(dir.c_str());
}

}  // namespace

TempDir::TempDir() {
  wchar_t base[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, base);
  if (length == 0 || length > MAX_PATH) {
    ADD_FAILURE() << "GetTempPathW failed";
    return;
  }
  for (unsigned attempt = 0; attempt < 10000; ++attempt) {
    const std::wstring candidate = std::wstring(base, length) + L"d88test-" +
                                   std::to_wstring(GetCurrentProcessId()) +
                                   L"-" + std::to_wstring(attempt);
    if (CreateDirectoryW(candidate.c_str(), nullptr)) {
      path_ = Narrow(candidate);
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  ADD_FAILURE() << "cannot create a temporary directory";
}

TempDir::~TempDir() {
  // In the extended-length form (\\?\C:\...), which reaches files deeper
  // than 260 characters; the tests make such files.
  if (!path_.empty()) RemoveTree(L"\\\\?\\" + Widen(path_));
}

RunResult Run(const std::string& program, const std::vector<std::string>& argv,
              const std::string& cwd, const RunOptions& options) {
  RunResult result;
  // A file-size limit, a umask, another standard output, a pseudo-terminal
  // and another environment are POSIX options; the tests that need them do
  // not run here.
  if (options.file_size_limit >= 0 || options.umask >= 0 ||
      !options.stdout_path.empty() || options.stdout_terminal ||
      options.stderr_terminal || options.stdout_hung_up_terminal ||
      options.use_environment) {
    ADD_FAILURE() << "RunOptions are not supported on Windows";
    return result;
  }
  TempDir streams;
  const std::wstring out_path = Widen(streams / "stdout");
  const std::wstring err_path = Widen(streams / "stderr");

  std::wstring line;
  for (size_t i = 0; i < argv.size(); ++i) {
    if (i != 0) line.push_back(L' ');
    AppendQuoted(argv[i], &line);
  }
  std::vector<wchar_t> command_line(line.begin(), line.end());
  command_line.push_back(L'\0');

  HANDLE in = OpenInheritable(L"NUL", false);
  HANDLE out = OpenInheritable(out_path, true);
  HANDLE err = OpenInheritable(err_path, true);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process = {};
  std::fflush(nullptr);
  const std::wstring application = Widen(program);
  const std::wstring directory = Widen(cwd);
  const bool handles_open = in != INVALID_HANDLE_VALUE &&
                            out != INVALID_HANDLE_VALUE &&
                            err != INVALID_HANDLE_VALUE;
  bool started = false;
  // Wine, when busy starting many processes at once, now and then fails a
  // start with ERROR_INTERNAL_ERROR; that is worth another try.
  for (int attempt = 0; handles_open && !started && attempt < 3; ++attempt) {
    started = CreateProcessW(application.c_str(), command_line.data(), nullptr,
                             nullptr, TRUE, 0, nullptr, directory.c_str(),
                             &startup, &process);
    if (!started && GetLastError() != ERROR_INTERNAL_ERROR) break;
  }
  const DWORD start_error = started ? 0 : GetLastError();
  for (HANDLE handle : {in, out, err}) {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  if (!started) {
    ADD_FAILURE() << "cannot start " << program << " (error " << start_error
                  << ")";
    return result;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  if (GetExitCodeProcess(process.hProcess, &code) && code < 0xC0000000u) {
    result.exit_status = static_cast<int>(code);  // else ended by an exception
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  result.out = LinesOf(ReadFile(streams / "stdout"), "standard output");
  result.err = LinesOf(ReadFile(streams / "stderr"), "standard error");
  return result;
}

}  // namespace d88test

#endif  // _WIN32
