// SPDX-License-Identifier: MIT
// The reader half of both fuzz targets: drives every member of D88Reader
// over one input and compares each answer with d88model::Model, so that a
// wrong answer is a finding just like a crash: a count out of range, a byte
// the file does not hold, a byte written past what a call may touch, a
// status or a span report the records do not justify.

#ifndef FUZZ_READER_CHECK_H_
#define FUZZ_READER_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "diskimage/d88_reader.h"

namespace d88fuzz {

// Where check failures are reported; standard error unless a target moves
// it (the end-to-end target captures the tool's standard error).
extern int g_report_fd;

[[noreturn]] void Fail(const char* what, const char* file, int line);

#define D88FUZZ_CHECK(cond)                                \
  do {                                                     \
    if (!(cond)) d88fuzz::Fail(#cond, __FILE__, __LINE__); \
  } while (0)

// Opens the input in `reader` (by path or as a stream); returns what the
// reader's open call returned.
using Opener = std::function<bool(diskimage::D88Reader&)>;

// Runs the checks on the input `data` of `size` bytes, known to the reader
// by the name `path`.  `reader` is new or was left by an earlier call; the
// checks open it with `open` twice and close it with Open(nullptr), so that
// whatever it keeps from one file to the next is checked too.  With
// `picked_tracks` 0 every track of the first images is driven; otherwise
// the first and last few and `picked_tracks` more that the input chooses,
// in the order it chooses: many times faster, and every order of lookups.
void CheckReader(diskimage::D88Reader& reader, const uint8_t* data, size_t size,
                 const std::string& path, const Opener& open,
                 int picked_tracks);

// A fuzzer input as the targets hand it to the reader: a file name, and the
// file's bytes.  The last byte of the fuzzer's bytes chooses (modulo 16):
//   4     "in.2d", the bytes as they are (raw only at exactly 327,680);
//   5     "IN.2D", the bytes cut or padded with zeros to 327,680: raw;
//   6     "in.2d.d88", cut or padded with 0xFF to 327,680: a D88 file by
//         its name;
//   7     "in.imd", the bytes as they are (ImageDisk when they start with
//         "IMD ");
//   8     "IN.IMD", the bytes after the header text "IMD " 0x1A: an
//         ImageDisk file whose track records they are;
//   9     "in.hfe", the bytes as they are (HFE when they start with either
//         signature; checked by fuzz/hfe_check.h);
//   10    "IN.HFE", the bytes after the signature "HXCHFEV3": an HFE file
//         whose header and tracks they are;
//   other "in.d88", the bytes as they are.
// So every format and every rule of the raw, ImageDisk and HFE names are
// reached from inputs of any size.  The bytes stay valid until the next call.
struct Input {
  std::string name;
  const uint8_t* data;
  size_t size;
};
Input MakeInput(const uint8_t* data, size_t size);

}  // namespace d88fuzz

#endif  // FUZZ_READER_CHECK_H_
