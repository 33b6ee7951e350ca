// SPDX-License-Identifier: MIT
// The X1 half of the fuzz targets: d88info's walk of a Hu-BASIC file system
// and the findings it makes of it, compared with fuzz/x1_model.h.

#ifndef FUZZ_X1_CHECK_H_
#define FUZZ_X1_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "diskimage/d88_reader.h"
#include "fuzz/reader_check.h"

namespace d88fuzz {

// Opens the input `data` of `size` bytes, known as `path`, in `reader`
// with `open`; on every image walks the Hu-BASIC file system with
// WalkHuBasic, whatever the image's shape, and checks that the walk ends,
// gives the model's files, chains and sector reads, and that the findings
// made of it are as many of each kind as the model counts.  Closes the
// reader with Open(nullptr).
void CheckHuBasicWalk(diskimage::D88Reader& reader, const uint8_t* data,
                      size_t size, const std::string& path, const Opener& open);

}  // namespace d88fuzz

#endif  // FUZZ_X1_CHECK_H_
