// SPDX-License-Identifier: MIT
// The record walk and the track index: every sector operation steps through
// a track's records here, with the stop rules in one place, and the records
// the first walk of a track meets after SelectImage are kept for every later
// one.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "diskimage/d88_reader.h"
#include "diskimage/image_formats.h"
#include "diskimage/reader_internals.h"

namespace diskimage {

namespace {

// Records' room a track keeps from one image to the next.
constexpr size_t kKeptRecordRoom = 64;

}  // namespace

void ReaderInternals::ForgetTracks(D88Reader* reader) {
  for (int i = 0; reader->loaded_tracks_ > 0 && i < kTrackCount; ++i) {
    TrackIndex& track = reader->tracks_[i];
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
    --reader->loaded_tracks_;
  }
  reader->indexed_records_ = 0;
  reader->filled_at_.clear();
  std::vector<uint8_t>().swap(reader->hfe_data_);
  std::fill(std::begin(reader->hfe_encodings_),
            std::end(reader->hfe_encodings_), HfeTrackEncoding::kNone);
  reader->window_start_ = -1;
  reader->window_length_ = 0;
  reader->window_at_end_ = false;
  // A window that held a whole ImageDisk file is let go of.
  if (reader->window_capacity_ > kWindowSize) {
    reader->window_.reset();
    reader->window_capacity_ = 0;
  }
}

bool ReaderInternals::BeginWalk(D88Reader* reader, int track, int64_t ahead,
                                Walk* walk) {
  if (reader->file_ == nullptr || track < 0 || track >= kTrackCount)
    return false;
  if (reader->image_base_ < 0) return false;
  TrackIndex& index = reader->tracks_[track];
  // Each format locates the track and, the first time, starts its index.
  const bool located =
      FindFormat(reader->image_format_)->loaders->load_track(reader, track);
  if (!located) return false;
  if (!index.loaded) {
    index.loaded = true;
    ++reader->loaded_tracks_;
  }
  walk->track = track;
  walk->next = 0;
  walk->pos = index.resume;
  walk->done = false;
  walk->ahead = ahead;
  walk->fetched_from = -1;
  return true;
}

namespace {

using IndexedRecord = ReaderInternals::IndexedRecord;
using TrackIndex = ReaderInternals::TrackIndex;
using Walk = ReaderInternals::Walk;

// The bytes to read ahead for the walk's next header: what the caller wants
// read ahead counts from where the walk first needed the file, and records
// walked past use it up; 0 (to the track's end) when it wants nothing.
int64_t HeaderAhead(Walk* walk) {
  if (walk->ahead <= 0) return 0;
  if (walk->fetched_from < 0) walk->fetched_from = walk->pos;
  const int64_t ahead = walk->ahead - (walk->pos - walk->fetched_from);
  return ahead < kSectorHeaderSize ? kSectorHeaderSize : ahead;
}

// Adds the record whose header is at `header`, its data at `data_pos`, to
// the end of *index.
void KeepRecord(TrackIndex* index, const uint8_t* header, int64_t data_pos) {
  index->records.emplace_back();
  IndexedRecord& kept = index->records.back();
  kept.record = ReaderInternals::DecodeSectorHeader(header);
  kept.data_pos = data_pos;
  index->resume = data_pos + kept.record.data_length;
}

// Moves the walk past `record`, whose data is at `data_pos`: the record
// whose position equals its own sector count is the last.
void PassRecord(TrackIndex* index, Walk* walk, const SectorRecord& record,
                int64_t data_pos) {
  walk->pos = data_pos + record.data_length;
  ++walk->next;
  if (walk->next != record.sector_count) return;
  walk->done = true;
  if (walk->next == static_cast<int64_t>(index->records.size())) {
    index->ended = true;
  }
}

}  // namespace

bool ReaderInternals::Step(D88Reader* reader, Walk* walk, SectorRecord* record,
                           int64_t* data_pos) {
  if (walk->done) return false;
  TrackIndex& index = reader->tracks_[walk->track];
  if (walk->next < static_cast<int64_t>(index.records.size())) {
    const IndexedRecord& kept = index.records[static_cast<size_t>(walk->next)];
    *record = kept.record;
    *data_pos = kept.data_pos;
  } else if (!StepInFile(reader, walk, record, data_pos)) {
    return false;
  }
  PassRecord(&index, walk, *record, *data_pos);
  return true;
}

bool ReaderInternals::StepInFile(D88Reader* reader, Walk* walk,
                                 SectorRecord* record, int64_t* data_pos) {
  TrackIndex& index = reader->tracks_[walk->track];
  // Only a walk at the end of the index adds to it, while there is room.
  const bool at_index_end =
      walk->next == static_cast<int64_t>(index.records.size());
  if (at_index_end) {
    if (index.ended) {
      walk->done = true;
      return false;
    }
    walk->pos = index.resume;
  }
  const int64_t ahead = HeaderAhead(walk);
  // A header already in the window is taken from it without a call.
  const bool at_hand = reader->window_start_ >= 0 &&
                       walk->pos >= reader->window_start_ &&
                       walk->pos + kSectorHeaderSize <=
                           reader->window_start_ + reader->window_length_;
  const int got =
      at_hand ? kSectorHeaderSize
              : Fetch(reader, walk->pos, kSectorHeaderSize, ahead, walk->track);
  if (got < kSectorHeaderSize) {
    if (at_index_end) index.ended = true;
    walk->done = true;
    return false;
  }
  // The header is decoded into each place that keeps it rather than
  // copied from one to the other: a copy read back right after the
  // field-by-field writes would wait for them.
  const uint8_t* header = Window(reader, walk->pos);
  *record = DecodeSectorHeader(header);
  *data_pos = walk->pos + kSectorHeaderSize;
  if (at_index_end && reader->indexed_records_ < kMaxIndexedRecords) {
    KeepRecord(&index, header, *data_pos);
    ++reader->indexed_records_;
  }
  return true;
}

int64_t ReaderInternals::SkipIndexed(D88Reader* reader, Walk* walk) {
  const TrackIndex& index = reader->tracks_[walk->track];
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

bool ReaderInternals::Find(D88Reader* reader, int track, int c, int h, int r,
                           int n, int64_t ahead, IndexedRecord* found,
                           int64_t* position) {
  Walk walk;
  if (!BeginWalk(reader, track, ahead, &walk)) return false;
  IndexedRecord record;
  while (Step(reader, &walk, &record.record, &record.data_pos)) {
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

int ReaderInternals::ReadData(D88Reader* reader, int track,
                              const IndexedRecord& found, uint8_t* dest,
                              int limit, int64_t ahead) {
  const int wanted =
      found.record.data_length < limit ? found.record.data_length : limit;
  if (wanted <= 0) return 0;
  // A format that holds its sectors' data decoded holds each one whole.
  const FormatLoaders& loaders = *FindFormat(reader->image_format_)->loaders;
  if (loaders.held_data != nullptr) {
    std::memcpy(dest, loaders.held_data(reader) + found.data_pos,
                static_cast<size_t>(wanted));
    return wanted;
  }
  // A compressed ImageDisk sector holds one byte, which fills all of it.
  const bool filled =
      !reader->filled_at_.empty() &&
      std::binary_search(reader->filled_at_.begin(), reader->filled_at_.end(),
                         found.data_pos);
  if (filled) {
    if (Fetch(reader, found.data_pos, 1, ahead, track) < 1) return 0;
    std::memset(dest, *Window(reader, found.data_pos),
                static_cast<size_t>(wanted));
    return wanted;
  }
  const int got = Fetch(reader, found.data_pos, wanted, ahead, track);
  if (got > 0) std::memcpy(dest, Window(reader, found.data_pos), got);
  return got;
}

}  // namespace diskimage
