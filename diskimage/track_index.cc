// SPDX-License-Identifier: MIT
// The record walk and the track index: every sector operation steps through
// a track's records here, with the stop rules in one place, and the records
// the first walk of a track meets after SelectImage are kept for every later
// one.
#include <algorithm>
#include <cstring>

#include "diskimage/d88_reader.h"

namespace diskimage {

namespace {

// Records' room a track keeps from one image to the next.
constexpr size_t kKeptRecordRoom = 64;

}  // namespace

void D88Reader::ForgetTracks() {
  for (int i = 0; loaded_tracks_ > 0 && i < kTrackCount; ++i) {
    TrackIndex& track = tracks_[i];
    if (!track.loaded) continue;
    track.loaded = false;
    track.ended = false;
    // The room of a usual track is kept for the next image; a hostile
    // image's records are let go of.
    if (track.records.capacity() <= kKeptRecordRoom) {
      track.records.clear();
    } else {
      std::vector<IndexedRecord>().swap(track.records);
    }
    --loaded_tracks_;
  }
  indexed_records_ = 0;
  filled_at_.clear();
  std::vector<uint8_t>().swap(hfe_data_);
  for (HfeTrackEncoding& encoding : hfe_encodings_) {
    encoding = HfeTrackEncoding::kNone;
  }
  window_start_ = -1;
  window_length_ = 0;
  window_at_end_ = false;
  // A window that held a whole ImageDisk file is let go of.
  if (window_capacity_ > kWindowSize) {
    window_.reset();
    window_capacity_ = 0;
  }
}

bool D88Reader::BeginWalk(int track, int64_t ahead, Walk* walk) {
  if (file_ == nullptr || track < 0 || track >= kTrackCount) return false;
  if (image_base_ < 0) return false;
  TrackIndex& index = tracks_[track];
  // Each format locates the track and, the first time, starts its index.
  bool located = false;
  switch (image_format_) {
    case ImageFormat::kD88:
      located = LoadD88Track(track, &index);
      break;
    case ImageFormat::kRaw2D:
      located = LoadRaw2DTrack(track, &index);
      break;
    case ImageFormat::kImageDisk:
      located = LoadImageDiskTrack(track, &index);
      break;
    case ImageFormat::kHfe:
      located = LoadHfeTrack(track, &index);
      break;
    case ImageFormat::kNone:
      break;
  }
  if (!located) return false;
  if (!index.loaded) {
    index.loaded = true;
    ++loaded_tracks_;
  }
  walk->track = track;
  walk->next = 0;
  walk->pos = index.resume;
  walk->done = false;
  walk->ahead = ahead;
  walk->fetched_from = -1;
  return true;
}

bool D88Reader::Step(Walk* walk, SectorRecord* record, int64_t* data_pos) {
  if (walk->done) return false;
  TrackIndex& index = tracks_[walk->track];
  const int64_t indexed = static_cast<int64_t>(index.records.size());
  if (walk->next < indexed) {
    const IndexedRecord& kept = index.records[static_cast<size_t>(walk->next)];
    *record = kept.record;
    *data_pos = kept.data_pos;
  } else {
    if (walk->next == indexed) {
      if (index.ended) {
        walk->done = true;
        return false;
      }
      walk->pos = index.resume;
    }
    int64_t ahead = 0;  // to the track's end
    if (walk->ahead > 0) {
      // What the caller wants read ahead counts from where the walk first
      // needed the file: records walked past use it up.
      if (walk->fetched_from < 0) walk->fetched_from = walk->pos;
      ahead = walk->ahead - (walk->pos - walk->fetched_from);
      if (ahead < kSectorHeaderSize) ahead = kSectorHeaderSize;
    }
    // A header already in the window is taken from it without a call.
    const bool at_hand =
        window_start_ >= 0 && walk->pos >= window_start_ &&
        walk->pos + kSectorHeaderSize <= window_start_ + window_length_;
    const int got =
        at_hand ? kSectorHeaderSize
                : Fetch(walk->pos, kSectorHeaderSize, ahead, walk->track);
    // Only a walk at the end of the index adds to it, while there is room.
    const bool keep = walk->next == indexed && !index.ended &&
                      indexed_records_ < kMaxIndexedRecords;
    if (got < kSectorHeaderSize) {
      if (walk->next == indexed) index.ended = true;
      walk->done = true;
      return false;
    }
    // The header is decoded into each place that keeps it rather than
    // copied from one to the other: a copy read back right after the
    // field-by-field writes would wait for them.
    const uint8_t* header = Window(walk->pos);
    *record = DecodeSectorHeader(header);
    *data_pos = walk->pos + kSectorHeaderSize;
    if (keep) {
      index.records.emplace_back();
      IndexedRecord& kept = index.records.back();
      kept.record = DecodeSectorHeader(header);
      kept.data_pos = *data_pos;
      ++indexed_records_;
      index.resume = *data_pos + record->data_length;
    }
  }
  walk->pos = *data_pos + record->data_length;
  ++walk->next;
  // The record whose position equals its own sector count is the last.
  if (walk->next == record->sector_count) {
    walk->done = true;
    if (walk->next == static_cast<int64_t>(index.records.size())) {
      index.ended = true;
    }
  }
  return true;
}

int64_t D88Reader::SkipIndexed(Walk* walk) {
  const TrackIndex& index = tracks_[walk->track];
  const int64_t indexed = static_cast<int64_t>(index.records.size());
  if (walk->done || walk->next >= indexed) return 0;
  // Only the last record kept can end the walk by its sector count: the
  // first walk keeps no record after one that does.
  const IndexedRecord& last = index.records.back();
  const int64_t skipped = indexed - walk->next;
  walk->next = indexed;
  walk->pos = last.data_pos + last.record.data_length;
  if (walk->next == last.record.sector_count) walk->done = true;
  return skipped;
}

bool D88Reader::Find(int track, int c, int h, int r, int n, int64_t ahead,
                     IndexedRecord* found, int64_t* position) {
  Walk walk;
  if (!BeginWalk(track, ahead, &walk)) return false;
  IndexedRecord record;
  while (Step(&walk, &record.record, &record.data_pos)) {
    // A sector count of 0 ends a lookup before its record is looked at.
    if (record.record.sector_count == 0) return false;
    if (record.record.c == c && record.record.h == h && record.record.r == r &&
        record.record.n == n) {
      *found = record;
      if (position != nullptr) *position = walk.next - 1;
      return true;
    }
  }
  return false;
}

int D88Reader::ReadData(int track, const IndexedRecord& found, uint8_t* dest,
                        int limit, int64_t ahead) {
  const int wanted =
      found.record.data_length < limit ? found.record.data_length : limit;
  if (wanted <= 0) return 0;
  // An HFE sector's data is held decoded.
  if (image_format_ == ImageFormat::kHfe) {
    std::memcpy(dest, hfe_data_.data() + found.data_pos,
                static_cast<size_t>(wanted));
    return wanted;
  }
  // A compressed ImageDisk sector holds one byte, which fills all of it.
  const bool filled =
      image_format_ == ImageFormat::kImageDisk &&
      std::binary_search(filled_at_.begin(), filled_at_.end(), found.data_pos);
  if (filled) {
    if (Fetch(found.data_pos, 1, ahead, track) < 1) return 0;
    std::memset(dest, *Window(found.data_pos), static_cast<size_t>(wanted));
    return wanted;
  }
  const int got = Fetch(found.data_pos, wanted, ahead, track);
  if (got > 0) std::memcpy(dest, Window(found.data_pos), got);
  return got;
}

}  // namespace diskimage
