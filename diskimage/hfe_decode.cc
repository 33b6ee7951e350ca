// SPDX-License-Identifier: MIT
// HFE track decoding: a side's bytes into cells, and the cells into
// sectors.  Cells are read 64 at a time from any position and bytes are
// decoded by table, so that a track costs a few operations per byte.
#include "diskimage/hfe_decode.h"

#include <algorithm>
#include <array>

namespace diskimage {
namespace hfe {

namespace {

// Bytes of each 512-byte block that belong to one side.
constexpr size_t kHalfBlock = 256;
constexpr size_t kBlock = 512;

// Cells copied after the last one, and zero bytes after those: every read
// of 64 cells from a position before the last cell stays inside.
constexpr int64_t kWrapCells = 128;
constexpr size_t kZeroBytes = 16;

// Version 3 opcodes, in time order, and the SKIPBITS limit.
constexpr uint8_t kOpcodeMask = 0xF0;
constexpr uint8_t kOpSetBitRate = 0xF2;
constexpr uint8_t kOpSkipBits = 0xF3;
constexpr uint8_t kOpRand = 0xF4;
constexpr uint8_t kMaxSkip = 7;

// Marks.
constexpr uint16_t kMfmSync = 0x4489;
constexpr int kMaxSyncs = 16;  // syncs passed at most before a mark
constexpr uint8_t kFmMarkClock = 0xC7;
constexpr uint8_t kIdMark = 0xFE;
constexpr uint8_t kDataMark = 0xFB;
constexpr uint8_t kDataMarkAlt = 0xFA;
constexpr uint8_t kDeletedMark = 0xF8;
constexpr uint8_t kDeletedMarkAlt = 0xF9;
constexpr uint8_t kA1 = 0xA1;

// The first eight cells of a mark: an MFM sync, an FM mark (clock C7 data
// F_: 0xF5), an FM mark at two cells per FM cell (0x55).
constexpr uint8_t kMfmLead = 0x44;
constexpr uint8_t kFmLead = 0xF5;
constexpr uint8_t kFmDoubledLead = 0x55;

// Bytes after the ID's CRC within which a data mark must end.
constexpr int64_t kMfmDataWindow = 43;
constexpr int64_t kFmDataWindow = 30;

constexpr int kIdBytes = 4;
constexpr int kCrcBytes = 2;
constexpr uint8_t kMaxSizeCode = 7;

constexpr uint8_t kStatusIdCrc = 0xA0;
constexpr uint8_t kStatusDataCrc = 0xB0;
constexpr uint8_t kStatusNoData = 0xF0;
constexpr uint8_t kDeleted = 0x10;

template <typename F>
constexpr std::array<uint16_t, 256> MakeTable(F f) {
  std::array<uint16_t, 256> table{};
  for (int i = 0; i < 256; ++i) table[static_cast<size_t>(i)] = f(i);
  return table;
}

constexpr uint16_t Reverse(int b) {
  int r = 0;
  for (int i = 0; i < 8; ++i) r |= ((b >> i) & 1) << (7 - i);
  return static_cast<uint16_t>(r);
}

// Cells 1, 3, 5, 7 of a byte (bits 6, 4, 2, 0) as four bits.
constexpr uint16_t OddCells(int b) {
  return static_cast<uint16_t>(((b >> 3) & 8) | ((b >> 2) & 4) |
                               ((b >> 1) & 2) | (b & 1));
}

// Cells 3 and 7 of a byte (bits 4 and 0) as two bits.
constexpr uint16_t FourthCells(int b) {
  return static_cast<uint16_t>(((b >> 3) & 2) | (b & 1));
}

constexpr uint16_t CrcOfByte(int b) {
  uint32_t crc = static_cast<uint32_t>(b) << 8;
  for (int i = 0; i < 8; ++i) {
    crc = (crc & 0x8000u) != 0 ? (crc << 1) ^ 0x1021u : crc << 1;
  }
  return static_cast<uint16_t>(crc);
}

// For the 15 cells from a position (the first in bit 14), bit i set when
// the 8 cells from position i may lead a mark: a search looks up eight
// positions at once.  Made on first use (too many steps for a constant
// expression).
using LeadTable = std::array<uint8_t, 1 << 15>;
LeadTable MakeLeads() {
  LeadTable table{};
  for (int cells = 0; cells < (1 << 15); ++cells) {
    int mask = 0;
    for (int i = 0; i < 8; ++i) {
      const int lead = (cells >> (7 - i)) & 0xFF;
      if (lead == kMfmLead || lead == kFmLead || lead == kFmDoubledLead) {
        mask |= 1 << i;
      }
    }
    table[static_cast<size_t>(cells)] = static_cast<uint8_t>(mask);
  }
  return table;
}

const LeadTable& Leads() {
  static const LeadTable table = MakeLeads();
  return table;
}

constexpr std::array<uint16_t, 256> kReverse = MakeTable(Reverse);
constexpr std::array<uint16_t, 256> kOdd = MakeTable(OddCells);
constexpr std::array<uint16_t, 256> kFourth = MakeTable(FourthCells);
constexpr std::array<uint16_t, 256> kCrc = MakeTable(CrcOfByte);

inline uint16_t CrcStep(uint16_t crc, uint8_t b) {
  return static_cast<uint16_t>((crc << 8) ^ kCrc[((crc >> 8) ^ b) & 0xFF]);
}

// The data byte of 16 cells (clock, data, ...), and its clock byte.
inline uint8_t Byte2(uint32_t cells16) {
  return static_cast<uint8_t>((kOdd[(cells16 >> 8) & 0xFF] << 4) |
                              kOdd[cells16 & 0xFF]);
}
inline uint8_t Clock2(uint32_t cells16) { return Byte2(cells16 >> 1); }

// The data byte of 32 cells that hold an FM byte at two cells per FM cell.
inline uint8_t Byte4(uint32_t cells32) {
  return static_cast<uint8_t>(
      (kFourth[cells32 >> 24] << 6) | (kFourth[(cells32 >> 16) & 0xFF] << 4) |
      (kFourth[(cells32 >> 8) & 0xFF] << 2) | kFourth[cells32 & 0xFF]);
}

inline uint64_t LoadBigEndian64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
  return v;
}

// Appends cells to a track.
class CellWriter {
 public:
  explicit CellWriter(CellTrack* track) : track_(track) {}
  // The last `n` (0 to 8) cells of `cells`, the highest first.
  void Put(uint32_t cells, int n) {
    acc_ = (acc_ << n) | (cells & ((1u << n) - 1));
    bits_ += n;
    track_->count += n;
    if (bits_ >= 8) {
      bits_ -= 8;
      track_->bytes.push_back(static_cast<uint8_t>(acc_ >> bits_));
    }
  }
  // Writes the last part-filled byte.
  void Flush() {
    if (bits_ > 0) {
      track_->bytes.push_back(static_cast<uint8_t>(acc_ << (8 - bits_)));
    }
    bits_ = 0;
  }

 private:
  CellTrack* track_;
  uint32_t acc_ = 0;
  int bits_ = 0;
};

// Appends the copy of the first cells and the zero bytes (see CellTrack).
void Finish(CellTrack* track) {
  const int64_t count = track->count;
  if (count > 0 && count % 8 == 0) {
    for (int64_t i = 0; i < kWrapCells / 8; ++i) {
      track->bytes.push_back(
          track->bytes[static_cast<size_t>(i % (count / 8))]);
    }
  } else if (count > 0) {
    CellWriter writer(track);
    // The writer goes on from the last cell: take its part-filled byte.
    const int tail = static_cast<int>(count % 8);
    const uint8_t last = track->bytes.back();
    track->bytes.pop_back();
    track->count -= tail;
    writer.Put(static_cast<uint32_t>(last >> (8 - tail)), tail);
    for (int64_t i = 0; i < kWrapCells; ++i) {
      const int64_t at = i % count;
      writer.Put(track->bytes[static_cast<size_t>(at / 8)] >> (7 - at % 8), 1);
    }
    writer.Flush();
    track->count = count;
  }
  track->bytes.insert(track->bytes.end(), kZeroBytes, 0);
}

// Version 3: the opcodes, then the cells of the data bytes.
void ReadOpcodes(const std::vector<uint8_t>& raw, CellTrack* track) {
  CellWriter writer(track);
  int skip = 0;  // cells the next byte drops
  for (size_t i = 0; i < raw.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(kReverse[raw[i]]);
    if ((b & kOpcodeMask) != kOpcodeMask) {
      writer.Put(b, 8 - skip);
      skip = 0;
    } else if (b == kOpSetBitRate) {
      ++i;  // the rate changes timing only
    } else if (b == kOpSkipBits && i + 1 < raw.size()) {
      const uint8_t n = static_cast<uint8_t>(kReverse[raw[++i]]);
      skip = n <= kMaxSkip ? n : kMaxSkip;
    } else if (b == kOpRand) {
      track->weak_start.push_back(track->count);
      writer.Put(0, 8 - skip);
      track->weak_end.push_back(track->count);
      skip = 0;
    }
    // NOP, SETINDEX (the index is at the first cell) and unknown opcodes
    // take no cells.
  }
  writer.Flush();
}

// Where a mark was found and what it is.
enum class MarkKind { kNone, kId, kData, kDeleted };

struct Mark {
  MarkKind kind;
  int64_t start;  // its first cell
  int64_t field;  // the cell after it: the field's first cell
  int cells;      // cells per byte: 16, or 32 for FM at two cells per cell
  uint16_t crc;   // the CRC up to and including the mark
  bool fm;
};

MarkKind KindOf(uint8_t mark) {
  switch (mark) {
    case kIdMark:
      return MarkKind::kId;
    case kDataMark:
    case kDataMarkAlt:
      return MarkKind::kData;
    case kDeletedMark:
    case kDeletedMarkAlt:
      return MarkKind::kDeleted;
    default:
      return MarkKind::kNone;
  }
}

// The search over one track's cells.
class TrackDecoder {
 public:
  TrackDecoder(const CellTrack& track, bool loops)
      : track_(track), count_(track.count), loops_(loops) {
    const uint8_t a1[3] = {kA1, kA1, kA1};
    mfm_crc_ = Crc16(0xFFFF, a1, 3);
  }

  bool Decode(size_t max_data, std::vector<Sector>* sectors,
              std::vector<uint8_t>* data);

 private:
  // 64 cells from `pos` (wrapped into the track when it loops).
  uint64_t At(int64_t pos) const {
    if (pos >= count_) pos %= count_;
    const uint8_t* p = track_.bytes.data() + (pos >> 3);
    const int shift = static_cast<int>(pos & 7);
    const uint64_t v = LoadBigEndian64(p);
    return shift == 0 ? v : (v << shift) | (p[8] >> (8 - shift));
  }
  // The first mark starting in [from, to), into *mark.
  bool FindMark(int64_t from, int64_t to, Mark* mark) const;
  bool MarkAt(int64_t pos, Mark* mark) const;
  bool MfmMarkAt(int64_t pos, Mark* mark) const;
  // Reads `size` bytes of a field from cell `pos`, `cells` a byte, into
  // `dest` (null: not kept); returns the CRC from `crc` over them.
  uint16_t ReadField(int64_t pos, int cells, int size, uint16_t crc,
                     uint8_t* dest) const;
  // Bytes of a field at `pos` the track holds, of `wanted`.
  int64_t Held(int64_t pos, int cells, int64_t wanted) const {
    if (loops_) return wanted;
    const int64_t held = pos >= count_ ? 0 : (count_ - pos) / cells;
    return held < wanted ? held : wanted;
  }
  bool Weak(int64_t start, int64_t end) const;
  // The data field of `id` (at `id_end`) into *sector and *data; false when
  // it would pass max_data.
  bool ReadData(const Mark& id, int64_t id_end, size_t max_data, Sector* sector,
                std::vector<uint8_t>* data, int64_t* next) const;

  const CellTrack& track_;
  const int64_t count_;
  const bool loops_;
  uint16_t mfm_crc_;  // of three A1s
};

bool TrackDecoder::FindMark(int64_t from, int64_t to, Mark* mark) const {
  const LeadTable& table = Leads();
  for (int64_t base = from; base < to; base += 8) {
    unsigned leads = table[static_cast<size_t>(At(base) >> 49)];
    if (to - base < 8) leads &= (1u << (to - base)) - 1;
    for (int k = 0; leads != 0; ++k, leads >>= 1) {
      if ((leads & 1) != 0 && MarkAt(base + k, mark)) return true;
    }
  }
  return false;
}

bool TrackDecoder::MfmMarkAt(int64_t pos, Mark* mark) const {
  int64_t p = pos + 16;
  for (int syncs = 1; syncs < kMaxSyncs && (At(p) >> 48) == kMfmSync; ++syncs) {
    p += 16;
  }
  const uint8_t byte = Byte2(static_cast<uint32_t>(At(p) >> 48));
  *mark = {KindOf(byte), pos, p + 16, 16, CrcStep(mfm_crc_, byte), false};
  return mark->kind != MarkKind::kNone;
}

bool TrackDecoder::MarkAt(int64_t pos, Mark* mark) const {
  const uint64_t cells = At(pos);
  const uint32_t cells16 = static_cast<uint32_t>(cells >> 48);
  bool found = false;
  if (cells16 == kMfmSync) {
    found = MfmMarkAt(pos, mark);
  } else if (Clock2(cells16) == kFmMarkClock) {
    const uint8_t byte = Byte2(cells16);
    *mark = {KindOf(byte), pos, pos + 16, 16, CrcStep(0xFFFF, byte), true};
    found = mark->kind != MarkKind::kNone;
  } else {
    // FM at two cells per cell: every other cell is 0.
    const uint32_t cells32 = static_cast<uint32_t>(cells >> 32);
    if ((cells32 & 0xAAAAAAAAu) != 0) return false;
    const uint32_t fm = (static_cast<uint32_t>(Byte2(cells32 >> 16)) << 8) |
                        Byte2(cells32 & 0xFFFF);
    const uint8_t byte = Byte2(fm);
    *mark = {KindOf(byte), pos, pos + 32, 32, CrcStep(0xFFFF, byte), true};
    found = Clock2(fm) == kFmMarkClock && mark->kind != MarkKind::kNone;
  }
  // A mark must lie in the cells the track holds.
  return found && (loops_ || mark->field <= count_);
}

uint16_t TrackDecoder::ReadField(int64_t pos, int cells, int size, uint16_t crc,
                                 uint8_t* dest) const {
  for (int i = 0; i < size; ++i, pos += cells) {
    const uint64_t v = At(pos);
    const uint8_t byte = cells == 16 ? Byte2(static_cast<uint32_t>(v >> 48))
                                     : Byte4(static_cast<uint32_t>(v >> 32));
    if (dest != nullptr) dest[i] = byte;
    crc = CrcStep(crc, byte);
  }
  return crc;
}

bool TrackDecoder::Weak(int64_t start, int64_t end) const {
  const std::vector<int64_t>& ends = track_.weak_end;
  if (ends.empty()) return false;
  // In every revolution the field passes through, the first run that ends
  // after the field starts (the runs ascend and do not overlap).
  for (int64_t base = start / count_ * count_; base < end; base += count_) {
    const auto run = std::upper_bound(ends.begin(), ends.end(), start - base);
    if (run != ends.end() &&
        track_.weak_start[static_cast<size_t>(run - ends.begin())] + base <
            end) {
      return true;
    }
  }
  return false;
}

bool TrackDecoder::ReadData(const Mark& id, int64_t id_end, size_t max_data,
                            Sector* sector, std::vector<uint8_t>* data,
                            int64_t* next) const {
  const int64_t window = (id.fm ? kFmDataWindow : kMfmDataWindow) * id.cells;
  Mark mark;
  const bool found = FindMark(id_end, id_end + window, &mark) &&
                     mark.kind != MarkKind::kId &&
                     mark.field <= id_end + window;
  if (!found || sector->n > kMaxSizeCode) {
    sector->status = kStatusNoData;
    return true;
  }
  const int size = 128 << sector->n;
  if (data->size() + static_cast<size_t>(size) > max_data) return false;
  sector->offset = data->size();
  const int64_t held = Held(mark.field, mark.cells, size + kCrcBytes);
  const int kept = static_cast<int>(held < size ? held : size);
  data->resize(data->size() + static_cast<size_t>(kept));
  uint16_t crc = ReadField(mark.field, mark.cells, kept, mark.crc,
                           data->data() + sector->offset);
  crc = ReadField(mark.field + kept * int64_t{mark.cells}, mark.cells,
                  static_cast<int>(held) - kept, crc, nullptr);
  const int64_t end = mark.field + (size + kCrcBytes) * int64_t{mark.cells};
  const bool good =
      held == size + kCrcBytes && crc == 0 && !Weak(mark.start, end);
  sector->length = static_cast<uint32_t>(kept);
  sector->deleted = mark.kind == MarkKind::kDeleted ? kDeleted : 0;
  if (!good && sector->status == 0) sector->status = kStatusDataCrc;
  if (good) *next = end;
  return true;
}

bool TrackDecoder::Decode(size_t max_data, std::vector<Sector>* sectors,
                          std::vector<uint8_t>* data) {
  if (count_ < 32) return true;
  // Marks that start before the last cell (or, on a track that does not
  // loop, that the track holds whole).
  const int64_t last_start = loops_ ? count_ : count_ - 16;
  int64_t pos = 0;
  int64_t last_id_end = 0;
  std::vector<int64_t> starts;
  const size_t first = sectors->size();
  Mark id;
  while (FindMark(pos, last_start, &id)) {
    pos = id.start + 1;
    if (id.kind != MarkKind::kId) continue;
    constexpr int kIdField = kIdBytes + kCrcBytes;
    if (Held(id.field, id.cells, kIdField) < kIdField) break;
    uint8_t field[kIdField];
    const uint16_t crc = ReadField(id.field, id.cells, kIdField, id.crc, field);
    const int64_t id_end = id.field + kIdField * int64_t{id.cells};
    Sector sector = {field[0], field[1], field[2], field[3], id.fm, 0, 0, 0, 0};
    if (crc != 0 || Weak(id.start, id_end)) sector.status = kStatusIdCrc;
    pos = id_end;
    if (!ReadData(id, id_end, max_data, &sector, data, &pos)) return false;
    sectors->push_back(sector);
    starts.push_back(id.start);
    last_id_end = id_end;
  }
  // The syncs of an ID that runs across the index end in a second mark at
  // the first cells: the one found first is the same ID.
  size_t ghosts = 0;
  while (loops_ && ghosts + 1 < starts.size() &&
         starts[ghosts] < last_id_end - count_) {
    ++ghosts;
  }
  sectors->erase(
      sectors->begin() + static_cast<std::ptrdiff_t>(first),
      sectors->begin() + static_cast<std::ptrdiff_t>(first + ghosts));
  return true;
}

}  // namespace

uint16_t Crc16(uint16_t crc, const uint8_t* bytes, size_t size) {
  for (size_t i = 0; i < size; ++i) crc = CrcStep(crc, bytes[i]);
  return crc;
}

bool ReadSide(const uint8_t* blocks, size_t held, uint32_t track_length,
              int side, bool version3, CellTrack* track) {
  std::vector<uint8_t> raw;
  const size_t wanted = track_length / 2;
  raw.reserve(wanted);
  bool whole = true;
  for (size_t done = 0; done < wanted; done += kHalfBlock) {
    const size_t at = done / kHalfBlock * kBlock + side * kHalfBlock;
    size_t part = wanted - done < kHalfBlock ? wanted - done : kHalfBlock;
    if (at >= held) {
      whole = false;
      break;
    }
    if (held - at < part) {
      part = held - at;
      whole = false;
    }
    raw.insert(raw.end(), blocks + at, blocks + at + part);
    if (!whole) break;
  }
  track->bytes.clear();
  track->count = 0;
  track->weak_start.clear();
  track->weak_end.clear();
  if (version3) {
    ReadOpcodes(raw, track);
  } else {
    for (uint8_t& b : raw) b = static_cast<uint8_t>(kReverse[b]);
    track->bytes.swap(raw);
    track->count = static_cast<int64_t>(track->bytes.size()) * 8;
  }
  Finish(track);
  return whole;
}

bool DecodeTrack(const CellTrack& track, bool loops, size_t max_data,
                 std::vector<Sector>* sectors, std::vector<uint8_t>* data) {
  TrackDecoder decoder(track, loops);
  return decoder.Decode(max_data, sectors, data);
}

}  // namespace hfe
}  // namespace diskimage
