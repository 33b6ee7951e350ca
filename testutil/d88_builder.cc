// SPDX-License-Identifier: MIT
#include "testutil/d88_builder.h"

#include <cstdio>
#include <cstdlib>

namespace d88test {

namespace {

// Counts the bytes the record really holds, not the data_length its header may claim, because
// DataOffset must step over the same length that Build appends.
size_t RecordSize(const Sector& sector) {
  return kRecordHeaderBytes + sector.data.size();
}

}  // namespace

const char kDiskALabelBytes[] = "MOLUVINE:X1  Sys";
const char kDiskBLabelBytes[] = "DUVRA:X1     Sys";

void PutLe16(std::string* bytes, size_t pos, uint32_t value) {
  (*bytes)[pos] = static_cast<char>(value & 0xFF);
  (*bytes)[pos + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void PutLe32(std::string* bytes, size_t pos, uint32_t value) {
  PutLe16(bytes, pos, value & 0xFFFF);
  PutLe16(bytes, pos + 2, value >> 16);
}

std::string PatternData(int seed, int track, int r, int size) {
  std::string data(static_cast<size_t>(size), '\0');
  for (int i = 0; i < size; ++i) {
    // Unsigned arithmetic keeps the sum well defined, and the low byte is kept. With seed 2, track
    // 3, R 5 and i = 10 it is 262 + 51 + 35 + 10 = 358, stored as 102.
    const unsigned v = static_cast<unsigned>(seed) * 131u +
                       static_cast<unsigned>(track) * 17u +
                       static_cast<unsigned>(r) * 7u + static_cast<unsigned>(i);
    data[static_cast<size_t>(i)] = static_cast<char>(v & 0xFF);
  }
  // The first bytes say where the sector belongs.
  if (size > 0) data[0] = static_cast<char>(track);
  if (size > 1) data[1] = static_cast<char>(r);
  if (size > 2) data[2] = static_cast<char>(seed);
  return data;
}

std::vector<Sector> StandardTrack(int seed, int track) {
  return RegularTrack(seed, track, 16, 1);
}

std::vector<Sector> RegularTrack(int seed, int track, int count, int n) {
  std::vector<Sector> sectors;
  for (int r = 1; r <= count; ++r) {
    Sector s;
    // Two track indexes share a cylinder: index 5 gives C 2, H 1.
    s.c = static_cast<uint8_t>(track / 2);
    s.h = static_cast<uint8_t>(track % 2);
    s.r = static_cast<uint8_t>(r);
    s.n = static_cast<uint8_t>(n);
    s.data = PatternData(seed, track, r, 128 << n);
    sectors.push_back(s);
  }
  return sectors;
}

ImageBuilder ImageBuilder::Standard2D(int seed) {
  ImageBuilder image;
  for (int track = 0; track < 80; ++track) {
    image.SetTrack(track, StandardTrack(seed, track));
  }
  return image;
}

ImageBuilder& ImageBuilder::SetName(const std::string& name) {
  name_ = name.substr(0, 17);
  return *this;
}

ImageBuilder& ImageBuilder::SetMediaType(uint8_t type) {
  media_type_ = type;
  return *this;
}

ImageBuilder& ImageBuilder::SetWriteProtect(uint8_t flag) {
  write_protect_ = flag;
  return *this;
}

ImageBuilder& ImageBuilder::SetTrackTableEntries(int entries) {
  table_entries_ = entries;
  return *this;
}

ImageBuilder& ImageBuilder::SetTrack(int index, std::vector<Sector> sectors) {
  tracks_[index] = std::move(sectors);
  return *this;
}

ImageBuilder& ImageBuilder::RemoveTrack(int index) {
  tracks_.erase(index);
  return *this;
}

ImageBuilder& ImageBuilder::SetBootLabel(const std::string& label) {
  // Indexing the map creates an empty track 0 if there was none; the loop then finds no R 1 and no
  // label is written.
  for (Sector& s : tracks_[0]) {
    if (s.r != 1) continue;
    // A short sector grows just enough for the label: 16 label bytes from byte 1 need 17 bytes. A
    // longer sector keeps its size, and the bytes around the label keep their pattern.
    if (s.data.size() < 1 + label.size()) s.data.resize(1 + label.size());
    s.data.replace(1, label.size(), label);
    break;
  }
  return *this;
}

std::string ImageBuilder::Build() const {
  // With the default 164 entries this is 32 + 656 = 688 bytes.
  const size_t header_bytes =
      kTrackTableAt + 4 * static_cast<size_t>(table_entries_);
  std::string bytes(header_bytes, '\0');
  // Overwrites zeros in place, so the header keeps its length. The 17-byte cut in SetName keeps
  // the name clear of the flags at 26 and 27.
  bytes.replace(0, name_.size(), name_);
  bytes[kWriteProtectAt] = static_cast<char>(write_protect_);
  bytes[kMediaTypeAt] = static_cast<char>(media_type_);
  for (const auto& [index, sectors] : tracks_) {
    // A track beyond the table has no slot to name it, so its records are left out too. DataOffset
    // has to skip the same tracks.
    if (index >= table_entries_) continue;
    // The entry must be set before the track's records are appended, since the current length is
    // where they will start, counted from the start of this image. Tracks that are absent keep an
    // offset of zero.
    PutLe32(&bytes, kTrackTableAt + 4 * static_cast<size_t>(index),
            static_cast<uint32_t>(bytes.size()));
    for (const Sector& s : sectors) {
      std::string header(kRecordHeaderBytes, '\0');
      header[0] = static_cast<char>(s.c);
      header[1] = static_cast<char>(s.h);
      header[2] = static_cast<char>(s.r);
      header[3] = static_cast<char>(s.n);
      header[kDensityAt] = static_cast<char>(s.density);
      header[kDeletedAt] = static_cast<char>(s.deleted);
      header[kStatusAt] = static_cast<char>(s.status);
      // Zero is a value a test may ask for, so the test is for negative numbers, not for zero.
      PutLe16(&header, kSectorCountAt,
              static_cast<uint32_t>(s.sector_count >= 0 ? s.sector_count
                                                        : sectors.size()));
      PutLe16(&header, kDataLengthAt,
              static_cast<uint32_t>(s.data_length >= 0 ? s.data_length
                                                       : s.data.size()));
      bytes += header;
      bytes += s.data;
    }
  }
  // The total is known once every record is in, so the size field is filled last.
  PutLe32(&bytes, kDiskSizeAt, static_cast<uint32_t>(bytes.size()));
  return bytes;
}

std::string ImageBuilder::BuildRaw2D() const {
  std::string bytes;
  for (int track = 0; track < 80; ++track) {
    for (int r = 1; r <= 16; ++r) {
      std::string data = SectorData(track, r);
      data.resize(256, '\0');
      bytes += data;
    }
  }
  return bytes;
}

// Retraces Build's walk without building: same table size, same track order, same skipped tracks.
// For track 1, record 2 (counted from 0) of a standard disk, 18 records of 272 bytes come before
// it, so the result is 688 + 4896 + 16 = 5600. If there is no such record, the result is the
// length of the whole image.
size_t ImageBuilder::DataOffset(int index, int record) const {
  size_t pos = kTrackTableAt + 4 * static_cast<size_t>(table_entries_);
  for (const auto& [i, sectors] : tracks_) {
    if (i >= table_entries_) continue;
    for (int k = 0; k < static_cast<int>(sectors.size()); ++k) {
      if (i == index && k == record) return pos + kRecordHeaderBytes;
      pos += RecordSize(sectors[static_cast<size_t>(k)]);
    }
  }
  return pos;
}

std::string ImageBuilder::SectorData(int index, int r) const {
  auto it = tracks_.find(index);
  if (it == tracks_.end()) return "";
  for (const Sector& s : it->second) {
    // The first match wins, so of the two R 9 records on track 76 of DamagedDiskA the earlier one
    // is returned.
    if (s.r == r) return s.data;
  }
  return "";
}

std::string Concat(const ImageBuilder& image,
                   const std::vector<SectorRun>& runs) {
  std::string out;
  for (const SectorRun& run : runs) {
    for (int r = run.first_r; r <= run.last_r; ++r) {
      out += image.SectorData(run.track, r);
    }
  }
  return out;
}

ImageBuilder SampleDiskA() {
  ImageBuilder disk_a = ImageBuilder::Standard2D(2);
  disk_a.SetName("SAMPLE DISK A").SetBootLabel(kDiskALabelBytes);
  return disk_a;
}

namespace {

// The reference points into the builder's own track, so writing through it changes the image; it
// must not be used after that track is replaced or removed. A missing sector ends the program, so
// a wrong number in a test disk cannot go unnoticed.
Sector& SectorAt(ImageBuilder* image, int track, int r) {
  for (Sector& s : image->Track(track)) {
    if (s.r == r) return s;
  }
  std::fprintf(stderr, "d88_builder: no R%d on track %d\n", r, track);
  std::abort();
}

}  // namespace

ImageBuilder DamagedDiskA() {
  ImageBuilder disk = ImageBuilder::Standard2D(3);
  disk.SetName("DAMAGED DISK A").SetBootLabel(kDiskALabelBytes);
  SectorAt(&disk, 1, 5).deleted = 0x10;
  SectorAt(&disk, 1, 5).status = 0x10;
  SectorAt(&disk, 5, 3).status = 0xA0;
  SectorAt(&disk, 20, 4).status = 0xB0;
  disk.RemoveTrack(30);
  SectorAt(&disk, 43, 6).status = 0xE0;
  SectorAt(&disk, 50, 1).deleted = 0x10;
  SectorAt(&disk, 50, 2).deleted = 0x10;
  SectorAt(&disk, 68, 10).data.resize(100);
  SectorAt(&disk, 72, 7).status = 0xF0;
  std::vector<Sector> interleaved;
  // Collects copies, odd R first and then even, while track 76 is still in its old order; SetTrack
  // replaces it afterwards.
  for (int first : {1, 2}) {
    for (int r = first; r <= 16; r += 2) {
      interleaved.push_back(SectorAt(&disk, 76, r));
    }
  }
  // A copy, so the marks set next leave the first R 9 readable.
  Sector again = SectorAt(&disk, 76, 9);
  again.deleted = 0x10;
  again.status = 0xB0;
  interleaved.push_back(again);
  disk.SetTrack(76, interleaved);
  return disk;
}

std::string SampleFile() {
  ImageBuilder disk_b = ImageBuilder::Standard2D(1);
  disk_b.SetName("SAMPLE DISK B").SetBootLabel(kDiskBLabelBytes);
  // Track offsets count from the start of each image, so the two can be joined without adjusting
  // them.
  return disk_b.Build() + SampleDiskA().Build();
}

}  // namespace d88test
