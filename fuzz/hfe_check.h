// SPDX-License-Identifier: MIT
// The HFE half of the reader checks: the model of fuzz/d88_model.h knows no
// HFE, so an HFE input is checked against the decoder's promises instead.
// The walk of every track ends; every record is one the decoding can make
// (its status, marks and length); the header fields are the file's bytes;
// where the decoding stopped lies within the file; and every record read
// with a good CRC holds what its data field held: its mark, data and CRC,
// encoded again as MFM or FM cells, stand in the track's cells.

#ifndef FUZZ_HFE_CHECK_H_
#define FUZZ_HFE_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "diskimage/d88_reader.h"
#include "fuzz/reader_check.h"

namespace d88fuzz {

// True when the reader reads `data` named `path` as an HFE file: the name
// ends in ".hfe" (any case) and the bytes start with either signature.
bool IsHfeInput(const std::string& path, const uint8_t* data, size_t size);

// Opens the input with `open` and checks it as above; closes the reader.
void CheckHfe(diskimage::D88Reader& reader, const uint8_t* data, size_t size,
              const Opener& open);

}  // namespace d88fuzz

#endif  // FUZZ_HFE_CHECK_H_
