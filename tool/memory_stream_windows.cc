// SPDX-License-Identifier: MIT
// OpenMemoryStream on Windows (memory_stream.h): a copy of the bytes in a
// temporary file that the system deletes when its last handle is closed.

#ifdef _WIN32

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>

#include "tool/memory_stream.h"

namespace {

// Writes the `size` bytes at `data` to `file`, in pieces a DWORD can count.
bool WriteAll(HANDLE file, const uint8_t* data, size_t size) {
  constexpr size_t kPiece = size_t{1} << 30;
  while (size > 0) {
    const DWORD asked = static_cast<DWORD>(size < kPiece ? size : kPiece);
    DWORD written = 0;
    if (!WriteFile(file, data, asked, &written, nullptr) || written != asked) {
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

}  // namespace

std::FILE* OpenMemoryStream(const uint8_t* data, size_t size) {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  wchar_t path[MAX_PATH];
  if (length == 0 || length > MAX_PATH ||
      GetTempFileNameW(folder, L"d88", 0, path) == 0) {
    return nullptr;
  }
  // GetTempFileNameW made the file; it is opened anew to be deleted on
  // close, and to be kept in the cache rather than written out.
  HANDLE file = CreateFileW(
      path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DeleteFileW(path);
    return nullptr;
  }
  if (!WriteAll(file, data, size) ||
      SetFilePointer(file, 0, nullptr, FILE_BEGIN) ==
          INVALID_SET_FILE_POINTER) {
    CloseHandle(file);
    return nullptr;
  }
  const int fd =
      _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
  if (fd == -1) {
    CloseHandle(file);
    return nullptr;
  }
  std::FILE* stream = _fdopen(fd, "rb");
  if (stream == nullptr) _close(fd);
  return stream;
}

#endif  // _WIN32
