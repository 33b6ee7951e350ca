// SPDX-License-Identifier: MIT
#include "testutil/hfe_builder.h"

#include <algorithm>

namespace d88test {

namespace {

constexpr size_t kBlock = 512;
// The two sides of a cylinder alternate in halves of a block.
constexpr size_t kHalf = 256;

// Moves bit i to bit 7 - i, so 0xF1 becomes 0x8F.
uint8_t ReverseBits(uint8_t b) {
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i)
    r = static_cast<uint8_t>(r | ((b >> i) & 1) << (7 - i));
  return r;
}

// A track's cells as a controller writes them.
class Layout {
 public:
  explicit Layout(bool fm) : fm_(fm) {}

  // Ordinary FM bytes carry all eight clocks; marks call Fm directly with some of them missing.
  void Byte(uint8_t data) { fm_ ? Fm(data, 0xFF) : Mfm(data); }
  void Bytes(const std::string& bytes) {
    for (char c : bytes) Byte(static_cast<uint8_t>(c));
  }
  void Gap(uint8_t value, int count) {
    for (int i = 0; i < count; ++i) Byte(value);
  }
  // Writes a clock cell and a data cell per bit, the clock being 1 just between two 0 bits. prev_
  // carries the last bit over from the byte before, so the order of calls matters. After a 0 bit,
  // 0x4E becomes the cells 0x9254.
  void Mfm(uint8_t data) {
    for (int i = 7; i >= 0; --i) {
      const int bit = (data >> i) & 1;
      cells_.push_back(prev_ == 0 && bit == 0 ? 1 : 0);
      cells_.push_back(static_cast<uint8_t>(bit));
      prev_ = bit;
    }
  }
  // 16 cells as given (a sync with a clock missing).
  void MfmRaw(uint16_t raw) {
    for (int i = 15; i >= 0; --i) cells_.push_back((raw >> i) & 1);
    // The last raw cell is a data cell, and the clock of the next byte's first bit depends on it.
    prev_ = raw & 1;
  }
  // An FM byte with its clock, each FM cell written as 0 then the cell.
  void Fm(uint8_t data, uint8_t clock) {
    // A byte takes 32 cells here against 16 in MFM, so both encodings share one cell rate.
    for (int i = 7; i >= 0; --i) {
      for (int cell : {(clock >> i) & 1, (data >> i) & 1}) {
        cells_.push_back(0);
        cells_.push_back(static_cast<uint8_t>(cell));
      }
    }
  }
  std::vector<uint8_t>& cells() { return cells_; }

 private:
  bool fm_;
  int prev_ = 0;
  std::vector<uint8_t> cells_;
};

std::string Crc(uint16_t crc, bool error) {
  // Flips the lowest bit of both CRC bytes, so the stored value never matches the computed one.
  if (error) crc ^= 0x0101;
  return std::string{static_cast<char>(crc >> 8),
                     static_cast<char>(crc & 0xFF)};
}

// A mark and its field with their CRC; the A1s count in MFM.
void Field(Layout* layout, bool fm, uint8_t mark, const std::string& field,
           bool error) {
  std::string covered = fm ? "" : "\xA1\xA1\xA1";
  covered += static_cast<char>(mark);
  covered += field;
  if (fm) {
    layout->Gap(0x00, 6);
    layout->Fm(mark, 0xC7);
  } else {
    layout->Gap(0x00, 12);
    // Mfm(0xA1) would give 0x44A9. The sync 0x4489 lacks one clock, so it has to be written raw.
    for (int i = 0; i < 3; ++i) layout->MfmRaw(0x4489);
    layout->Mfm(mark);
  }
  layout->Bytes(field);
  // The CRC is computed over the bytes, not the cells, and follows the field as ordinary data,
  // high byte first.
  layout->Bytes(Crc(HfeCrc(0xFFFF, covered), error));
}

void WriteSector(Layout* layout, bool fm, const HfeSector& s) {
  const std::string id{static_cast<char>(s.c), static_cast<char>(s.h),
                       static_cast<char>(s.r), static_cast<char>(s.n)};
  const uint8_t gap = fm ? 0xFF : 0x4E;
  Field(layout, fm, 0xFE, id, s.id_crc_error);
  // A negative gap selects the default for the encoding, while 0 really leaves the gap out.
  layout->Gap(gap, s.gap2 >= 0 ? s.gap2 : fm ? 11 : 22);
  // Without data the sync, mark and CRC are dropped as well, leaving an ID followed by both gaps.
  if (s.has_data) Field(layout, fm, s.data_mark, s.data, s.data_crc_error);
  layout->Gap(gap, s.gap3 >= 0 ? s.gap3 : fm ? 27 : 54);
}

void IndexMark(Layout* layout, bool fm) {
  if (fm) {
    layout->Gap(0xFF, 40);
    layout->Gap(0x00, 6);
    layout->Fm(0xFC, 0xD7);
    layout->Gap(0xFF, 26);
  } else {
    layout->Gap(0x4E, 80);
    layout->Gap(0x00, 12);
    // 0x5224 is 0xC2 with a clock missing; Mfm would write 0x52A4. No CRC follows an index mark.
    for (int i = 0; i < 3; ++i) layout->MfmRaw(0x5224);
    layout->Mfm(0xFC);
    layout->Gap(0x4E, 50);
  }
}

// A version 1 side: 8 cells a byte, the first in the least significant bit.
std::string PackV1(const std::vector<uint8_t>& cells) {
  std::string bytes((cells.size() + 7) / 8, '\0');
  for (size_t i = 0; i < cells.size(); ++i) {
    // The cells 1, 0, 1 give 0x05.
    bytes[i / 8] = static_cast<char>(bytes[i / 8] | cells[i] << (i % 8));
  }
  return bytes;
}

// The time-ordered byte of `count` cells from `at` (zeros past the end),
// in its low bits.
uint8_t TimeByte(const std::vector<uint8_t>& cells, size_t at, int count) {
  uint8_t b = 0;
  for (int i = 0; i < count; ++i) {
    const size_t c = at + static_cast<size_t>(i);
    b = static_cast<uint8_t>(b << 1 | (c < cells.size() ? cells[c] : 0));
  }
  return b;
}

// A version 3 side: the writers' SETINDEX and SETBITRATE first, then the
// cells with the track's opcodes.
std::string PackV3(const std::vector<uint8_t>& cells,
                   const std::vector<HfeOpcode>& opcodes, int bit_rate) {
  std::string bytes;
  auto put = [&](uint8_t time_ordered) {
    // Everything in the stream, opcodes and operands included, is turned round so that the first
    // cell lands in the least significant bit.
    bytes += static_cast<char>(ReverseBits(time_ordered));
  };
  put(0xF1);
  put(0xF2);
  // Integer division: a bit rate of 250 gives 72.
  put(static_cast<uint8_t>(18000 / bit_rate));
  size_t next = 0;
  for (size_t pos = 0; pos < cells.size();) {
    // Opcodes must be sorted by cell, since next moves forward only. One falls at the first byte
    // boundary at or after its cell: with whole bytes before it, cell 10 is served at 16. Those
    // not yet due when the cells run out are not written.
    if (next < opcodes.size() &&
        opcodes[next].cell <= static_cast<int64_t>(pos)) {
      const HfeOpcode& op = opcodes[next++];
      put(op.op);
      if (op.op == 0xF2 || op.op == 0xF3) put(op.operand);
      if (op.op == 0xF3) {
        // An operand of 3 leaves 5 cells for the byte after it, so later bytes start at positions
        // that are no longer multiples of 8.
        const int count = 8 - op.operand;
        put(TimeByte(cells, pos, count));
        pos += static_cast<size_t>(count);
      } else if (op.op == 0xF4) {
        // Passes over eight cells without writing them.
        pos += 8;
      }
      // Goes back to the test above, so several opcodes at one cell come out together before its
      // cells.
      continue;
    }
    put(TimeByte(cells, pos, 8));
    pos += 8;
  }
  return bytes;
}

void PutLe16At(std::string* bytes, size_t pos, uint32_t value) {
  (*bytes)[pos] = static_cast<char>(value & 0xFF);
  (*bytes)[pos + 1] = static_cast<char>((value >> 8) & 0xFF);
}

std::string Header(const HfeDisk& disk, int cylinders) {
  std::string h(kBlock, '\xFF');
  // Both signatures are 8 bytes long, so the header stays one block.
  h.replace(0, 8, disk.version == 3 ? "HXCHFEV3" : "HXCPICFE");
  h[8] = 0;
  h[9] = static_cast<char>(cylinders);
  h[10] = static_cast<char>(disk.sides);
  h[11] = static_cast<char>(disk.encoding);
  PutLe16At(&h, 12, static_cast<uint32_t>(disk.bit_rate));
  PutLe16At(&h, 14, 0);
  h[16] = static_cast<char>(disk.interface_mode);
  h[17] = 1;
  PutLe16At(&h, 18, 1);
  h[20] = '\xFF';
  h[21] = static_cast<char>(disk.single_step);
  return h;
}

}  // namespace

// Bitwise CRC with polynomial 0x1021, most significant bit first. The caller passes the start
// value, so a result can be passed in again to continue over more bytes.
uint16_t HfeCrc(uint16_t crc, const std::string& bytes) {
  for (char c : bytes) {
    crc = static_cast<uint16_t>(crc ^ (static_cast<uint8_t>(c) << 8));
    for (int i = 0; i < 8; ++i) {
      crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021
                                                 : crc << 1);
    }
  }
  return crc;
}

std::vector<uint8_t> HfeTrackCells(const HfeTrack& track, int64_t cells) {
  Layout layout(track.fm);
  const uint8_t gap = track.fm ? 0xFF : 0x4E;
  if (!track.blank) {
    IndexMark(&layout, track.fm);
    for (const HfeSector& s : track.sectors) WriteSector(&layout, track.fm, s);
  }
  std::vector<uint8_t>& out = layout.cells();
  // Gap 4b to the end of the revolution (a longer layout is kept whole).
  if (static_cast<int64_t>(out.size()) < cells) {
    while (static_cast<int64_t>(out.size()) < cells) layout.Byte(gap);
    out.resize(static_cast<size_t>(cells));
  }
  if (track.rotate > 0 && !out.empty()) {
    // Cell number rotate becomes the first and those before it move to the end, so a sector may
    // run across the index. The remainder allows values beyond one revolution.
    std::rotate(out.begin(),
                out.begin() + static_cast<long>(track.rotate % out.size()),
                out.end());
  }
  return out;
}

std::string BuildHfe(const HfeDisk& disk) {
  int cylinders = disk.cylinders;
  if (cylinders < 0) {
    // The highest track index decides: 79 gives 40 cylinders.
    cylinders = disk.tracks.empty() ? 0 : disk.tracks.rbegin()->first / 2 + 1;
  }
  // A bit rate of 250 gives 100,000 cells, which is 12,500 bytes a side in version 1.
  const int64_t cells = disk.cells >= 0 ? disk.cells : disk.bit_rate * 400;
  std::string file = Header(disk, cylinders);
  std::string list(kBlock, '\xFF');
  std::string data;
  for (int c = 0; c < cylinders; ++c) {
    std::string sides[2];
    for (int s = 0; s < 2; ++s) {
      const auto it = disk.tracks.find(c * 2 + s);
      HfeTrack blank;
      blank.blank = true;
      const HfeTrack& track = it != disk.tracks.end() ? it->second : blank;
      const std::vector<uint8_t> t =
          HfeTrackCells(track, track.cells >= 0 ? track.cells : cells);
      sides[s] = disk.version == 3 ? PackV3(t, track.opcodes, disk.bit_rate)
                                   : PackV1(t);
    }
    const size_t length = std::max(sides[0].size(), sides[1].size());
    // A shorter side 3 track is made up with NOPs, a version 1 one with
    // cells without flux.
    for (std::string& side : sides) {
      side.resize(length, disk.version == 3 ? '\x0F' : '\x00');
    }
    // Rounds up: 12,500 bytes need 49 halves a side.
    const size_t blocks = (length + kHalf - 1) / kHalf;
    // Blocks 0 and 1 are the header and this list, so data starts at block 2. Each cylinder adds
    // whole blocks, which keeps the division exact: after one of 49 blocks the next starts at 51.
    PutLe16At(&list, static_cast<size_t>(c) * 4,
              static_cast<uint32_t>(2 + data.size() / kBlock));
    // Counts both sides without the padding, 25,000 for 12,500 a side, and has to fit in 16 bits.
    PutLe16At(&list, static_cast<size_t>(c) * 4 + 2,
              static_cast<uint32_t>(length * 2));
    for (size_t b = 0; b < blocks; ++b) {
      for (const std::string& side : sides) {
        std::string half = side.substr(std::min(side.size(), b * kHalf), kHalf);
        // Fills the last half of a side up to 256 bytes, so that the other side's half starts
        // where it should.
        half.resize(kHalf, '\x88');
        data += half;
      }
    }
  }
  return file + list + data;
}

HfeDisk HfeFromImage(const ImageBuilder& image, int version, int bit_rate) {
  HfeDisk disk;
  disk.version = version;
  disk.bit_rate = bit_rate;
  for (const auto& entry : image.tracks()) {
    HfeTrack& track = disk.tracks[entry.first];
    // The first record decides the encoding of the whole track.
    track.fm = !entry.second.empty() && entry.second[0].density == 0x40;
    for (const Sector& s : entry.second) {
      HfeSector sector;
      sector.c = s.c;
      sector.h = s.h;
      sector.r = s.r;
      sector.n = s.n;
      // The field is as long as the data really is, even where N names a longer sector; the
      // sector_count and data_length overrides are not carried over.
      sector.data = s.data;
      sector.data_mark = s.deleted == 0x10 ? 0xF8 : 0xFB;
      // The status byte chooses the damage: 0xA0 spoils the CRC of the ID, 0xB0 and 0xE0 that of
      // the data, and 0xF0 leaves the data field out.
      sector.id_crc_error = s.status == 0xA0;
      sector.data_crc_error = s.status == 0xB0 || s.status == 0xE0;
      sector.has_data = s.status != 0xF0;
      track.sectors.push_back(sector);
    }
  }
  return disk;
}

}  // namespace d88test
