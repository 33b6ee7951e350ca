// SPDX-License-Identifier: MIT
// Builds ImageDisk (.imd) files for tests, straight from the format's
// description and independent of the reader's constants:
//
//   header: "IMD 1.18: DD/MM/YYYY HH:MM:SS" CR LF, the comment, 0x1A
//   track record: mode (0-2 FM, 3-5 MFM at 500, 300, 250 kbps), cylinder,
//                 head (bit 0; bit 7: cylinder map, bit 6: head map),
//                 sector count, size code (128 << code bytes), the R map,
//                 the C map, the H map, then per sector a type byte and its
//                 data: 0 none, 1 normal, 2 compressed (one byte), 3 and 4
//                 deleted, 5 and 6 data error, 7 and 8 deleted with error
//
// ImageDisk() writes the twin of a D88 image made by ImageBuilder, so that
// the two can be read side by side.

#ifndef TESTUTIL_IMD_BUILDER_H_
#define TESTUTIL_IMD_BUILDER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "testutil/d88_builder.h"

namespace d88test {

struct ImdSector {
  uint8_t r = 1;
  uint8_t c = 0, h = 0;  // written only where the track has that map
  uint8_t type = 1;
  // What follows the type byte: 128 << size code bytes for the odd types,
  // one byte for the even ones, nothing for type 0 (whatever the type, the
  // record holds exactly these bytes).
  std::string data;
};

struct ImdTrack {
  uint8_t mode = 5;  // MFM, 250 kbps
  uint8_t cylinder = 0;
  uint8_t head = 0;  // bit 0; the map bits are added for the maps below
  uint8_t size_code = 1;
  bool cylinder_map = false;
  bool head_map = false;
  int count = -1;  // the sector count written; -1 for sectors.size()
  std::vector<ImdSector> sectors;
};

// The header text: the signature line of version 1.18, then `comment`, then
// the 0x1A that ends it.
std::string ImdHeader(const std::string& comment);

// One track record.
std::string ImdRecord(const ImdTrack& track);

// How ImageDisk() writes an image.
struct ImdOptions {
  std::string comment = "d88cut test image\r\n";
  // Sectors whose bytes are all equal as compressed sectors (types 2, 4, 6
  // and 8).
  bool compress = true;
  int kbps = 250;  // the data rate of every track: 250, 300 or 500
};

// The track records of `image`, in track index order: cylinder index / 2,
// head index % 2, FM where every sector's density is 0x40 (else MFM), the
// first sector's N as the size code, the maps where a sector's C or H
// differs from the cylinder and head.  A sector's type: 0 for status 0xF0
// (its data is left out), a data error for the statuses 0xA0, 0xB0 and 0xE0,
// deleted for the mark 0x10; its data cut or padded with zeros to the size.
std::vector<ImdTrack> ImdTracks(const ImageBuilder& image,
                                const ImdOptions& options = {});

// The header, then ImdTracks(image) one after another.
std::string ImageDisk(const ImageBuilder& image,
                      const ImdOptions& options = {});

}  // namespace d88test

#endif  // TESTUTIL_IMD_BUILDER_H_
