// SPDX-License-Identifier: MIT
// OpenMemoryStream where the C library has fmemopen (memory_stream.h).

#ifndef _WIN32

#include "tool/memory_stream.h"

std::FILE* OpenMemoryStream(const uint8_t* data, size_t size) {
  // musl's fmemopen (Emscripten's) takes no empty buffer: an empty stream
  // is an empty temporary file, into which nothing is written.
  if (size == 0) return std::tmpfile();
  return fmemopen(const_cast<uint8_t*>(data), size, "rb");
}

#endif  // !_WIN32
