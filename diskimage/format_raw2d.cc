// SPDX-License-Identifier: MIT
// The raw 2D format: its one image, the records of a track, which the
// geometry gives without reading the file, and its description.
#include <cstring>

#include "diskimage/d88_reader.h"
#include "diskimage/image_formats.h"
#include "diskimage/reader_internals.h"

namespace diskimage {

bool ReaderInternals::ListRaw2DImage(D88Reader* reader) {
  // A file that cannot be read at all is not opened.
  if (Fetch(reader, 0, 1, 1, -1) == 0 && std::ferror(reader->file_))
    return false;
  reader->image_offsets_[0] = 0;
  reader->image_count_ = 1;
  return true;
}

bool ReaderInternals::SelectRaw2DImage(D88Reader* reader, int) {
  reader->image_format_ = ImageFormat::kRaw2D;
  reader->image_base_ = 0;
  for (int& offset : reader->track_offsets_) offset = 0;
  reader->table_length_ = kRaw2DTracks;
  reader->media_type_ = kMedia2D;
  reader->write_protect_ = 0;
  reader->disk_size_ = kRaw2DSize;
  std::memset(reader->image_name_, 0, sizeof(reader->image_name_));
  return true;
}

bool ReaderInternals::LoadRaw2DTrack(D88Reader* reader, int track) {
  TrackIndex* index = &reader->tracks_[track];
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
    reader->indexed_records_ += kRaw2DSectors;
    index->ended = true;
    index->hint_end =
        static_cast<int64_t>(track + 1) * kRaw2DSectors * kRaw2DSectorSize;
  }
  return true;
}

int64_t ReaderInternals::Raw2DTrackStartFrom(D88Reader*, int64_t pos) {
  constexpr int64_t kTrackBytes = kRaw2DSectors * kRaw2DSectorSize;
  const int64_t start = (pos + kTrackBytes - 1) / kTrackBytes * kTrackBytes;
  return start <= kRaw2DSize ? start : -1;
}

namespace {

const char* const kRaw2DEndings[] = {".2d", nullptr};

const FormatLoaders kRaw2DLoaders = {
    ReaderInternals::ListRaw2DImage,
    ReaderInternals::SelectRaw2DImage,
    ReaderInternals::LoadRaw2DTrack,
    ReaderInternals::Raw2DTrackStartFrom,
    nullptr,  // the sectors' data lie in the file
    false,    // a track ends after its last sector
};

}  // namespace

// A file named ".2d" of exactly the image's size.
extern const FormatDescription kRaw2DFormat = {
    ImageFormat::kRaw2D,
    "raw 2D",
    "a raw 2D image",
    kRaw2DEndings,
    ".2d",
    kRaw2DSize,
    nullptr,  // any first bytes
    {kRaw2DCylinders, kRaw2DHeads, kRaw2DSectors, kRaw2DSectorSize},
    &kRaw2DLoaders,
};

}  // namespace diskimage
