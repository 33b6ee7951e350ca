// SPDX-License-Identifier: MIT
// A stdio stream that reads bytes held in memory, for the reader's
// OpenStream (an archive's member, say).

#ifndef TOOL_MEMORY_STREAM_H_
#define TOOL_MEMORY_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Returns a stream, open for reading in binary mode, whose content is the
// `size` bytes at `data` (none when `size` is 0), positioned at its start
// and seekable within it; the caller closes it with fclose.  Returns null
// when none can be made.  The bytes must stay as they are until the stream
// is closed.
//
// Where the C library has fmemopen the stream reads the bytes themselves.
// Windows has no memory stream: there the bytes are copied into a temporary
// file of the system's, under a name of its own in the system's temporary
// folder, that the system keeps in memory where it can and deletes when the
// stream is closed (or the program ends).
std::FILE* OpenMemoryStream(const uint8_t* data, size_t size);

#endif  // TOOL_MEMORY_STREAM_H_
