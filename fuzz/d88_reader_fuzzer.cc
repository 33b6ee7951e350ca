// SPDX-License-Identifier: MIT
// libFuzzer target at the reader level: the input is handed to D88Reader as
// an in-memory stream (fmemopen and OpenStream), so that no file is written
// and no system call is made per input.  It runs the same checks as the
// end-to-end target (fuzz/reader_check.h: every member of the reader
// against the model of fuzz/d88_model.h), without the commands, and walks
// each image's Hu-BASIC file system as d88info does, against the model of
// fuzz/x1_model.h (fuzz/x1_check.h).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "diskimage/d88_reader.h"
#include "fuzz/hfe_check.h"
#include "fuzz/reader_check.h"
#include "fuzz/x1_check.h"

namespace {

// Larger inputs are skipped: they add run time, not new paths.  A raw 2D
// image (327,680 bytes) fits.
constexpr size_t kMaxInputSize = 1 << 20;

// Tracks driven per image besides the first and last few, chosen by the
// input (see d88fuzz::CheckReader).
constexpr int kPickedTracks = 12;

// Opens the input as an in-memory stream.
bool OpenInMemory(diskimage::D88Reader& reader, const d88fuzz::Input& input) {
  // fmemopen takes no empty buffer; an empty file is one too.
  std::FILE* stream =
      input.size == 0
          ? std::fopen("/dev/null", "rb")
          : fmemopen(const_cast<uint8_t*>(input.data), input.size, "rb");
  D88FUZZ_CHECK(stream != nullptr);
  return reader.OpenStream(stream, input.name.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size > kMaxInputSize) return 0;
  const d88fuzz::Input input = d88fuzz::MakeInput(bytes, size);
  // One reader for every input, as a program that reads many files keeps
  // one: nothing of one file may show in the next.
  static diskimage::D88Reader reader;
  const d88fuzz::Opener open = [&input](diskimage::D88Reader& opened) {
    return OpenInMemory(opened, input);
  };
  d88fuzz::CheckReader(reader, input.data, input.size, input.name, open,
                       kPickedTracks);
  // The Hu-BASIC model reads sectors through the model of D88, which knows
  // no HFE.
  if (d88fuzz::IsHfeInput(input.name, input.data, input.size)) return 0;
  d88fuzz::CheckHuBasicWalk(reader, input.data, input.size, input.name, open);
  return 0;
}
