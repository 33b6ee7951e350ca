// SPDX-License-Identifier: MIT
// Decoding of HFE bitstream tracks into sectors: internal to the reader,
// not installed.
//
// An HFE track stores the flux cells of one revolution, one cell per bit (a
// 1 a flux transition), least significant bit first in time.  The two sides
// of a cylinder share its 512-byte blocks: bytes 0-255 of each block belong
// to side 0, bytes 256-511 to side 1.  In a version 3 file a byte whose
// high nibble (in time order) is 0xF is an opcode: 0xF0 nothing, 0xF1 the
// index (which the decoding takes at the first cell, where every writer
// puts it), 0xF2 a bit rate (one operand byte; it changes timing only),
// 0xF3 skip the first n cells of the next byte (one operand byte, n 1 to
// 7), 0xF4 eight random cells (8 - n after 0xF3); 0xF5 to 0xFF are skipped.
//
// Sectors are found as a floppy controller finds them.  MFM: one or more
// sync marks 0x4489 (A1 with a clock missing), then the mark byte; FM: the
// mark byte with clock 0xC7, at one file bit per FM cell or, as HFE files
// usually hold FM, two (a 0, then the cell).  An ID mark (0xFE) is followed
// by C H R N and a CRC; a data mark (0xFB or 0xFA; deleted 0xF8 or 0xF9) by
// 128 << N bytes and a CRC.  The CRC is CRC-16-CCITT (polynomial 0x1021,
// initial 0xFFFF) over the three A1s (MFM only), the mark and the field;
// a correct field runs it to 0.  A data mark belongs to the ID before it
// when its last cell comes at most 43 bytes (MFM; 30 in FM) after the ID's
// CRC and no other mark comes between them.  Cells of a random run are
// unreadable: a field that holds one fails its CRC.

#ifndef DISKIMAGE_HFE_DECODE_H_
#define DISKIMAGE_HFE_DECODE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace diskimage {
namespace hfe {

// One side's cells in time order: cell i is bit 7 - i % 8 of bytes[i / 8].
// `bytes` holds the cells, then (Finish) a copy of the first cells and
// zero bytes, so that reads a little past the last cell need no check.
struct CellTrack {
  std::vector<uint8_t> bytes;
  int64_t count = 0;  // cells of the track
  // Runs of unreadable cells [start, end), ascending.
  std::vector<int64_t> weak_start, weak_end;
};

// Replaces *track with the side `side` (0 or 1) of a cylinder whose track
// list entry gives `track_length` bytes for both sides, from the `held`
// bytes of its blocks at `blocks` (fewer than the entry asks for when the
// file ends inside them).  `version3` reads the bytes as version 3 does,
// with its opcodes.  Returns true when the file held all the side's bytes.
bool ReadSide(const uint8_t* blocks, size_t held, uint32_t track_length,
              int side, bool version3, CellTrack* track);

// A sector the decoding found, in the order its ID passes the head from
// the index.
struct Sector {
  uint8_t c, h, r, n;
  bool fm;          // its ID is in FM
  uint8_t deleted;  // 0x10: a deleted data mark
  uint8_t status;   // 0x00, 0xA0 (ID CRC), 0xB0 (data CRC), 0xF0 (no data)
  uint32_t length;  // data bytes held at `offset` of the data buffer
  size_t offset;
};

// Decodes the sectors of `track` into *sectors, appending their data to
// *data.  With `loops` the track is a loop: a field that runs past the last
// cell goes on from cell 0.  Without it (a track the file ends inside) a
// field cut by the end holds the bytes before it and fails its CRC.  A data
// field is not read when *data would pass `max_data` bytes: it stops there
// and returns false, with the sectors before it decoded; true otherwise.
// The work is linear in the track's cells plus the data decoded.
bool DecodeTrack(const CellTrack& track, bool loops, size_t max_data,
                 std::vector<Sector>* sectors, std::vector<uint8_t>* data);

// CRC-16-CCITT of `size` bytes from `crc` (0xFFFF to start).
uint16_t Crc16(uint16_t crc, const uint8_t* bytes, size_t size);

}  // namespace hfe
}  // namespace diskimage

#endif  // DISKIMAGE_HFE_DECODE_H_
