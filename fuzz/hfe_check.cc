// SPDX-License-Identifier: MIT
#include "fuzz/hfe_check.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "diskimage/hfe_decode.h"

#define CHECK D88FUZZ_CHECK

namespace d88fuzz {

namespace {

using diskimage::SectorRecord;

// Records per track whose fields are looked for in the cells, and tracks
// checked so, at most: the search is the slow part.
constexpr int kFieldsChecked = 4;
constexpr int kTracksSearched = 8;

uint32_t Le16(const uint8_t* p) { return p[0] | (uint32_t{p[1]} << 8); }

// True when the data bits of `bytes` stand in `cells` from some cell on,
// one every `step` cells from the cell `offset` after it: MFM and FM hold a
// data bit in every second cell (after its clock), FM at two cells per cell
// in every fourth.  Clock cells are not compared: a reader takes the data
// cells alone.
bool BitsStand(const std::vector<uint8_t>& cells,
               const std::vector<uint8_t>& bytes, size_t step, size_t offset) {
  const size_t bits = bytes.size() * 8;
  auto bit = [&](size_t k) { return (bytes[k / 8] >> (7 - k % 8)) & 1; };
  // The first 32 bits (the mark and three bytes) are found with a rolling
  // register over the cells of each phase, the rest compared there.
  const uint32_t head = (uint32_t{bytes[0]} << 24) |
                        (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
                        bytes[3];
  for (size_t phase = 0; phase < step; ++phase) {
    uint32_t reg = 0;
    size_t seen = 0;
    for (size_t c = phase + offset; c < cells.size(); c += step) {
      reg = (reg << 1) | cells[c];
      if (++seen < 32 || reg != head) continue;
      const size_t first = c - 31 * step;  // the cell of bit 0
      if (first + (bits - 1) * step >= cells.size()) break;
      size_t k = 32;
      while (k < bits && cells[first + k * step] == bit(k)) ++k;
      if (k == bits) return true;
    }
  }
  return false;
}

// The track's cells one per byte, with its first cells again after them
// (the track loops).
std::vector<uint8_t> Unpacked(const diskimage::hfe::CellTrack& track) {
  std::vector<uint8_t> cells;
  const int64_t total = track.count * 2;
  cells.reserve(static_cast<size_t>(total));
  for (int64_t i = 0; i < total && track.count > 0; ++i) {
    const int64_t at = i % track.count;
    cells.push_back((track.bytes[static_cast<size_t>(at / 8)] >> (7 - at % 8)) &
                    1);
  }
  return cells;
}

// True when one of the marks `marks` with `data` and its CRC stands in
// `cells`, in MFM or FM (a data field need not be in its ID's encoding).
bool FieldStands(const std::vector<uint8_t>& cells, const uint8_t (&marks)[2],
                 const std::string& data) {
  for (uint8_t mark : marks) {
    std::vector<uint8_t> field = {mark};
    field.insert(field.end(), data.begin(), data.end());
    for (int fm = 0; fm <= 1; ++fm) {
      const uint8_t a1[3] = {0xA1, 0xA1, 0xA1};
      uint16_t crc = fm != 0 ? 0xFFFF : diskimage::hfe::Crc16(0xFFFF, a1, 3);
      crc = diskimage::hfe::Crc16(crc, field.data(), field.size());
      std::vector<uint8_t> with_crc = field;
      with_crc.push_back(static_cast<uint8_t>(crc >> 8));
      with_crc.push_back(static_cast<uint8_t>(crc & 0xFF));
      if (BitsStand(cells, with_crc, 2, 1)) return true;
      if (fm != 0 && BitsStand(cells, with_crc, 4, 3)) return true;
    }
  }
  return false;
}

// A record as the decoding can make it.
void CheckRecord(const SectorRecord& s, int64_t walked) {
  CHECK(s.status == 0x00 || s.status == 0xA0 || s.status == 0xB0 ||
        s.status == 0xF0);
  CHECK(s.deleted == 0x00 || s.deleted == 0x10);
  CHECK(s.density == 0x00 || s.density == 0x40);
  CHECK(s.sector_count == walked);
  CHECK(s.data_length >= 0 && s.data_length <= (128 << 7));
  if (s.status == 0xF0) CHECK(s.data_length == 0 && s.deleted == 0);
  if (s.status == 0x00) CHECK(s.data_length == (128 << s.n));
}

// The records of `track` with a good CRC stand in its cells.
void CheckFields(diskimage::D88Reader& reader, const uint8_t* data, size_t size,
                 int track, const SectorRecord* records, int64_t count) {
  bool good = false;
  for (int64_t i = 0; i < count && i < kFieldsChecked; ++i) {
    good = good || (records[i].status == 0 && records[i].data_length > 0);
  }
  if (!good) return;
  const diskimage::HfeHeader h = reader.GetHfeHeader();
  const size_t entry =
      static_cast<size_t>(h.track_list_block) * 512 + (track / 2) * 4;
  if (entry + 4 > size) return;
  const size_t at = Le16(data + entry) * size_t{512};
  if (at >= size) return;
  diskimage::hfe::CellTrack cells;
  diskimage::hfe::ReadSide(data + at, size - at, Le16(data + entry + 2),
                           track % 2, h.version == 3, &cells);
  const std::vector<uint8_t> unpacked = Unpacked(cells);
  for (int64_t i = 0; i < count && i < kFieldsChecked; ++i) {
    const SectorRecord& s = records[i];
    if (s.status != 0 || s.data_length == 0) continue;
    // A lookup finds the first record of an ID.
    bool first = true;
    for (int64_t j = 0; j < i; ++j) {
      const SectorRecord& e = records[j];
      first = first && !(e.c == s.c && e.h == s.h && e.r == s.r && e.n == s.n);
    }
    if (!first) continue;
    std::string bytes(static_cast<size_t>(s.data_length), '\0');
    reader.ReadSector(track, s.c, s.h, s.r, s.n,
                      reinterpret_cast<uint8_t*>(&bytes[0]), s.data_length);
    const uint8_t data_marks[2] = {0xFB, 0xFA};
    const uint8_t deleted_marks[2] = {0xF8, 0xF9};
    CHECK(FieldStands(unpacked, s.deleted != 0 ? deleted_marks : data_marks,
                      bytes));
  }
}

void CheckHeader(const diskimage::D88Reader& reader, const uint8_t* data,
                 size_t size) {
  const diskimage::HfeHeader h = reader.GetHfeHeader();
  const diskimage::HfeEnd end = reader.GetHfeEnd();
  CHECK(end.stop != diskimage::HfeStop::kNone);
  CHECK(reader.GetMediaType() == 0x00 || reader.GetMediaType() == 0x10 ||
        reader.GetMediaType() == 0x20);
  if (end.stop == diskimage::HfeStop::kHeaderCut) {
    CHECK(end.offset == static_cast<int64_t>(size));
    return;
  }
  CHECK(size >= 22);
  CHECK(h.version == (data[7] == '3' ? 3 : 1));
  CHECK(h.cylinders == data[9] && h.sides == data[10]);
  CHECK(h.bit_rate == static_cast<int>(Le16(data + 12)));
  CHECK(h.track_list_block == static_cast<int>(Le16(data + 18)));
  if (end.stop == diskimage::HfeStop::kTrackCut) {
    CHECK(end.offset == static_cast<int64_t>(size));
  }
}

}  // namespace

bool IsHfeInput(const std::string& path, const uint8_t* data, size_t size) {
  if (!diskimage::HasNameEnding(path.c_str(), ".hfe") || size < 8) return false;
  return std::memcmp(data, "HXCPICFE", 8) == 0 ||
         std::memcmp(data, "HXCHFEV3", 8) == 0;
}

void CheckHfe(diskimage::D88Reader& reader, const uint8_t* data, size_t size,
              const Opener& open) {
  CHECK(open(reader));
  CHECK(reader.GetFormat() == diskimage::ImageFormat::kHfe);
  CHECK(reader.GetImageCount() == 1 && reader.GetImageOffset(0) == 0);
  CHECK(reader.SelectImage(0));
  CheckHeader(reader, data, size);
  static SectorRecord records[256];
  int64_t total = 0;
  for (int t = 0; t < diskimage::kTrackCount; ++t) {
    int64_t end = 0;
    const int64_t walked = reader.ListTrack(t, records, 256, &end);
    CHECK(walked >= 0);
    total += walked;
    CHECK(total <= diskimage::kMaxIndexedRecords);
    CHECK((walked == 0) == (reader.GetHfeTrackEncoding(t) ==
                            diskimage::HfeTrackEncoding::kNone));
    if (walked > 0) CHECK(end > 0 && end <= static_cast<int64_t>(size));
    for (int64_t i = 0; i < walked && i < 256; ++i)
      CheckRecord(records[i], walked);
    if (t < kTracksSearched) {
      CheckFields(reader, data, size, t, records,
                  std::min<int64_t>(walked, 256));
    }
  }
  CHECK(reader.Open(nullptr));
}

}  // namespace d88fuzz
