// SPDX-License-Identifier: MIT
// The raw 2D format: how a file is told to be one, its one image, and the
// records of a track, which the geometry gives without reading the file.
#include <cstring>

#include "diskimage/d88_reader.h"

namespace diskimage {

bool D88Reader::IsRaw2DFile(const char* name, int64_t size) {
  return size == kRaw2DSize && HasNameEnding(name, kRaw2DNameEnding);
}

bool D88Reader::ListRaw2DImage() {
  // As above: a file that cannot be read at all is not opened.
  if (Fetch(0, 1, 1, -1) == 0 && std::ferror(file_)) return false;
  image_offsets_[0] = 0;
  image_count_ = 1;
  return true;
}

bool D88Reader::SelectRaw2DImage() {
  image_format_ = ImageFormat::kRaw2D;
  image_base_ = 0;
  for (int& offset : track_offsets_) offset = 0;
  table_length_ = kRaw2DTracks;
  media_type_ = kMedia2D;
  write_protect_ = 0;
  disk_size_ = kRaw2DSize;
  std::memset(image_name_, 0, sizeof(image_name_));
  return true;
}

bool D88Reader::LoadRaw2DTrack(int track, TrackIndex* index) {
  if (track >= kRaw2DTracks) return false;
  if (!index->loaded) {
    // The geometry gives every record of the track.
    index->records.resize(kRaw2DSectors);
    for (int i = 0; i < kRaw2DSectors; ++i) {
      SectorRecord& record = index->records[i].record;
      record.c = static_cast<uint8_t>(track / 2);
      record.h = static_cast<uint8_t>(track % 2);
      record.r = static_cast<uint8_t>(i + 1);
      record.n = kRaw2DSizeCode;
      record.sector_count = kRaw2DSectors;
      record.density = 0;  // MFM
      record.deleted = 0;
      record.status = kStatusNormal;
      record.data_length = kRaw2DSectorSize;
      index->records[i].data_pos =
          static_cast<int64_t>(track * kRaw2DSectors + i) * kRaw2DSectorSize;
    }
    indexed_records_ += kRaw2DSectors;
    index->ended = true;
    index->hint_end =
        static_cast<int64_t>(track + 1) * kRaw2DSectors * kRaw2DSectorSize;
  }
  return true;
}

}  // namespace diskimage
