// SPDX-License-Identifier: MIT
// Builds HFE (v1 "HXCPICFE", v3 "HXCHFEV3") files for tests, straight from
// the format's description and independent of the reader's constants:
//
//   block 0: header: signature 0-7, revision 8, cylinders 9, sides 10,
//            encoding 11, bit rate 12-13 (kbit/s), rpm 14-15, interface 16,
//            (1) 17, track list block 18-19, write allowed 20, single step
//            21, alternate encodings 22-25 (0xFF: none); 0xFF to 511
//   block 1: track list, per cylinder: first block (2), bytes of both
//            sides (2); 0xFF after
//   from block 2: each cylinder's blocks, bytes 0-255 of each side 0,
//            256-511 side 1; each byte 8 cells, least significant first
//
// A track is laid out as an IBM floppy controller formats it: MFM (each bit
// after a clock that is 1 only between two 0s; syncs A1 as 0x4489, C2 as
// 0x5224) or FM (clock 0xFF, marks with clock 0xC7, the index mark 0xD7),
// FM written at two cells per FM cell (0, then the cell).  Gaps: MFM gap 4a
// 80 x 4E, 12 x 00, index mark, gap 1 50 x 4E; per sector 12 x 00, 3 A1,
// ID, gap 2 22 x 4E, 12 x 00, 3 A1, data, gap 3 x 4E.  FM: 40 x FF, 6 x 00,
// index mark, 26 x FF; per sector 6 x 00, ID, 11 x FF, 6 x 00, data, gap 3
// x FF.  The rest of the revolution is gap 4b (4E, FF).  The CRC is
// CRC-16-CCITT (0x1021, from 0xFFFF) over the A1s (MFM), mark and field.

#ifndef TESTUTIL_HFE_BUILDER_H_
#define TESTUTIL_HFE_BUILDER_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "testutil/d88_builder.h"

namespace d88test {

struct HfeSector {
  uint8_t c = 0, h = 0, r = 1, n = 1;
  // The data field's bytes as written, whatever N says (a short or long
  // field when their count is not 128 << N).
  std::string data;
  uint8_t data_mark = 0xFB;  // 0xF8: deleted data
  bool has_data = true;      // false: an ID with no data field after it
  bool id_crc_error = false;
  bool data_crc_error = false;
  int gap2 = -1;  // bytes; -1: 22 in MFM, 11 in FM
  int gap3 = -1;  // bytes; -1: 54 in MFM, 27 in FM
};

// A version 3 opcode placed before cell `cell` of the track (counted after
// the rotation): 0xF0 NOP, 0xF1 SETINDEX, 0xF2 SETBITRATE (operand the
// rate value), 0xF3 SKIPBITS (operand n: the next byte gives 8 - n cells),
// 0xF4 RAND (the 8 cells from `cell` are written as random cells).
struct HfeOpcode {
  int64_t cell;
  uint8_t op;
  uint8_t operand = 0;
};

struct HfeTrack {
  bool fm = false;
  std::vector<HfeSector> sectors;
  // The track starts this many cells into its layout: the layout's first
  // cells come after its end, so a sector can run across the index.
  int64_t rotate = 0;
  // Version 3 only, in ascending cell order.
  std::vector<HfeOpcode> opcodes;
  // No sync, no mark: a track of gap bytes only (its sectors are ignored).
  bool blank = false;
  // Cells of this track's revolution; -1 for the disk's.
  int64_t cells = -1;
};

struct HfeDisk {
  int version = 1;  // 1 or 3
  int bit_rate = 250;
  int sides = 2;
  int cylinders = -1;  // -1: up to the last track's cylinder
  uint8_t encoding = 0;
  uint8_t interface_mode = 0;
  uint8_t single_step = 0xFF;
  // Cells of one revolution: 2 * bit rate * 200 (300 rpm); -1 for that.
  // A layout longer than this makes its track longer.
  int64_t cells = -1;
  std::map<int, HfeTrack> tracks;  // by track index cylinder * 2 + side
};

// The cells of one track, one per byte (0 or 1), in time order.
std::vector<uint8_t> HfeTrackCells(const HfeTrack& track, int64_t cells);

// The whole file.
std::string BuildHfe(const HfeDisk& disk);

// The HFE twin of a D88 image: each track of `image` written with its
// sectors in record order, FM where its first sector's density is 0x40;
// status 0xA0 as an ID CRC error, 0xB0 and 0xE0 as a data CRC error, 0xF0
// as an ID with no data, deleted mark 0x10 as a deleted data mark.
HfeDisk HfeFromImage(const ImageBuilder& image, int version = 1,
                     int bit_rate = 250);

// CRC-16-CCITT of `bytes` from `crc`.
uint16_t HfeCrc(uint16_t crc, const std::string& bytes);

}  // namespace d88test

#endif  // TESTUTIL_HFE_BUILDER_H_
