// SPDX-License-Identifier: MIT
#include "tool/replace_file.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <sys/utime.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Tries this many scratch names before giving up: each name is new unless
// another process made it first.
constexpr int kScratchAttempts = 100;

#ifdef _WIN32

// The coding of the paths of the current call (the scratch file's is its
// target's); the system's by default.
PathCoding g_coding = PathCoding::kSystem;

std::wstring Widen(const std::string& path) {
  const UINT page = g_coding == PathCoding::kUtf8 ? CP_UTF8 : CP_ACP;
  const int size = MultiByteToWideChar(page, 0, path.c_str(), -1, nullptr, 0);
  if (size <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(page, 0, path.c_str(), -1, wide.data(), size);
  wide.resize(static_cast<size_t>(size - 1));
  return wide;
}

std::string SystemToUtf8(const std::string& path) {
  g_coding = PathCoding::kSystem;
  const std::wstring wide = Widen(path);
  if (wide.empty()) return std::string();
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0,
                                       nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, utf8.data(), size, nullptr,
                      nullptr);
  utf8.resize(static_cast<size_t>(size - 1));
  return utf8;
}

int CreateExclusive(const std::string& path) {
  const std::wstring wide = Widen(path);
  if (wide.empty()) return -1;
  return _wopen(wide.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                _S_IREAD | _S_IWRITE);
}

std::FILE* StreamOf(int fd) { return _fdopen(fd, "wb"); }
void CloseFd(int fd) { _close(fd); }
long ProcessId() { return static_cast<long>(_getpid()); }

void RemoveFile(const std::string& path) {
  const std::wstring wide = Widen(path);
  if (!wide.empty()) _wunlink(wide.c_str());
}

// A read-only file is not replaced: MoveFileExW refuses it on Windows, and
// the check says so for every implementation of it (Wine's replaces it).
bool RenameOver(const std::string& from, const std::string& to) {
  const std::wstring wide_from = Widen(from);
  const std::wstring wide_to = Widen(to);
  if (wide_from.empty() || wide_to.empty()) return false;
  const DWORD attributes = GetFileAttributesW(wide_to.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return false;
  }
  return MoveFileExW(wide_from.c_str(), wide_to.c_str(),
                     MOVEFILE_REPLACE_EXISTING) != 0;
}

void SetCoding(PathCoding coding) { g_coding = coding; }

bool SetTime(std::FILE* out, std::time_t mtime) {
  __utimbuf64 times;
  times.actime = mtime;
  times.modtime = mtime;
  return _futime64(_fileno(out), &times) == 0;
}

bool MakeDirectoryPath(const std::string& path) {
  const std::wstring wide = Widen(path);
  if (wide.empty()) return false;
  CreateDirectoryW(wide.c_str(), nullptr);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

bool IsDirectoryPath(const std::string& path) {
  // Through the wide-character call: the C runtime's narrow stat fails on
  // paths longer than 260 characters.
  const std::wstring wide = Widen(path);
  const DWORD attributes =
      wide.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

#else

void SetCoding(PathCoding) {}
std::string SystemToUtf8(const std::string& path) { return path; }

int CreateExclusive(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

std::FILE* StreamOf(int fd) { return fdopen(fd, "wb"); }
void CloseFd(int fd) { close(fd); }
long ProcessId() { return static_cast<long>(getpid()); }
void RemoveFile(const std::string& path) { unlink(path.c_str()); }

bool RenameOver(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0;
}

bool SetTime(std::FILE* out, std::time_t mtime) {
  const struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
  return futimens(fileno(out), times) == 0;
}

bool MakeDirectoryPath(const std::string& path) {
  mkdir(path.c_str(), 0777);
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsDirectoryPath(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

#endif

// Creates a new scratch file beside `path`: the same directory, a name made
// of the file's own name, the process id and a counter.  Returns its
// descriptor and sets *scratch to its path, or returns -1.
int CreateScratch(const std::string& path, std::string* scratch) {
  static unsigned long counter = 0;
  for (int attempt = 0; attempt < kScratchAttempts; ++attempt) {
    *scratch = path + ".tmp" + std::to_string(ProcessId()) + "-" +
               std::to_string(counter++);
    const int fd = CreateExclusive(*scratch);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// Writes the new file beside `path` and renames it over `path` (see
// ReplaceFileWith).
bool WriteAndRename(const std::string& path, const uint8_t* data, size_t length,
                    const std::time_t* mtime) {
  std::string scratch;
  const int fd = CreateScratch(path, &scratch);
  if (fd < 0) return false;
  std::FILE* out = StreamOf(fd);
  if (out == nullptr) {
    CloseFd(fd);
    RemoveFile(scratch);
    return false;
  }
  bool ok = std::fwrite(data, 1, length, out) == length;
  ok = std::fflush(out) == 0 && ok;
  ok = ok && (mtime == nullptr || SetTime(out, *mtime));
  ok = std::fclose(out) == 0 && ok;
  ok = ok && RenameOver(scratch, path);
  if (!ok) RemoveFile(scratch);
  return ok;
}

}  // namespace

bool IsDirectory(const std::string& path) {
  return !path.empty() && IsDirectoryPath(path);
}

std::string SystemPathToUtf8(const std::string& path) {
  return SystemToUtf8(path);
}

bool MakeDirectory(const std::string& path, PathCoding coding) {
  SetCoding(coding);
  const bool made = !path.empty() && MakeDirectoryPath(path);
  SetCoding(PathCoding::kSystem);
  return made;
}

bool ReplaceFileWith(const std::string& path, const uint8_t* data,
                     size_t length) {
  return ReplaceFileWith(path, data, length, nullptr);
}

bool ReplaceFileWith(const std::string& path, const uint8_t* data,
                     size_t length, const std::time_t* mtime,
                     PathCoding coding) {
  SetCoding(coding);
  const bool replaced = WriteAndRename(path, data, length, mtime);
  SetCoding(PathCoding::kSystem);
  return replaced;
}
