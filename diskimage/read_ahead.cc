// SPDX-License-Identifier: MIT
// The read-ahead window: every byte the reader takes from the file comes
// through Fetch, which reads ahead as far as the operation is likely to go
// and seeks only where a read does not follow the one before.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "diskimage/d88_reader.h"
#include "diskimage/image_formats.h"
#include "diskimage/reader_internals.h"

namespace diskimage {

namespace {

// Bytes read at once, at least, by a walk that goes to a track's end or a
// lookup outside a span: the next tracks are likely to be walked too.
constexpr int64_t kReadChunk = 128 * 1024;

#ifndef _WIN32
// Steps of LONG_MAX bytes back from a stream's end that StreamSize takes at
// most where ftell cannot tell the end itself: files of up to 2 TiB where
// long is 32 bits.
constexpr int kMaxSizeSteps = 1024;
#endif

}  // namespace

bool ReaderInternals::SeekTo(D88Reader* reader, int64_t pos) {
  if (pos == reader->file_pos_) return true;
  bool ok = false;
  if (pos >= 0 && pos <= LONG_MAX) {
    ok = std::fseek(reader->file_, static_cast<long>(pos), SEEK_SET) == 0;
  } else if (pos >= 0 && reader->file_pos_ >= 0 &&
             pos - reader->file_pos_ <= LONG_MAX) {
    // Where long is 32 bits, a position past 2 GiB is reached from here.
    ok = std::fseek(reader->file_, static_cast<long>(pos - reader->file_pos_),
                    SEEK_CUR) == 0;
  }
  reader->file_pos_ = ok ? pos : -1;
  return ok;
}

int64_t ReaderInternals::StreamSize(D88Reader* reader) {
  reader->file_pos_ = -1;
#ifdef _WIN32
  // Windows' ftell gives a position past 4 GiB modulo 2^32, with nothing
  // to tell it from a true one: its C library's 64-bit calls find the end.
  if (_fseeki64(reader->file_, 0, SEEK_END) != 0) return -1;
  return _ftelli64(reader->file_);
#else
  if (std::fseek(reader->file_, 0, SEEK_END) != 0) return -1;
  // Where long is 32 bits, ftell cannot tell a position past 2 GiB: the
  // stream steps back from its end until it can, and the steps count too.
  // A directory may say its end is at 2^63 - 1: after kMaxSizeSteps steps
  // the size is not known.
  int64_t stepped = 0;
  for (int step = 0;; ++step) {
    const long pos = std::ftell(reader->file_);
    if (pos >= 0) return stepped + pos;
    if (step == kMaxSizeSteps) return -1;
    if (std::fseek(reader->file_, -LONG_MAX, SEEK_CUR) != 0) return -1;
    stepped += LONG_MAX;
  }
#endif
}

int ReaderInternals::Fetch(D88Reader* reader, int64_t pos, int size,
                           int64_t ahead, int track) {
  const int64_t window_end = reader->window_start_ + reader->window_length_;
  const bool inside = reader->window_start_ >= 0 &&
                      pos >= reader->window_start_ && pos <= window_end;
  if (inside) {
    const int64_t have = window_end - pos;
    if (have >= size) return size;
    if (reader->window_at_end_) return static_cast<int>(have);
  }
  if (ahead <= 0) ahead = TrackAhead(reader, track, pos);
  int64_t wanted = ahead > size ? ahead : size;
  if (wanted > kWindowSize) wanted = size > kWindowSize ? size : kWindowSize;
  // Where the stream stands at the window's end, the bytes from `pos` on
  // are kept and the read goes on from there, without a seek.
  const bool read_on = inside && reader->file_pos_ == window_end;
  const int64_t kept = read_on ? window_end - pos : 0;
  if (reader->window_capacity_ < wanted) {
    std::unique_ptr<uint8_t[]> larger(new uint8_t[wanted]);
    if (kept > 0) std::memcpy(larger.get(), Window(reader, pos), kept);
    reader->window_ = std::move(larger);
    reader->window_capacity_ = wanted;
  } else if (kept > 0) {
    std::memmove(reader->window_.get(), Window(reader, pos),
                 static_cast<size_t>(kept));
  }
  if (!read_on && !SeekTo(reader, pos)) {
    reader->window_start_ = pos;
    reader->window_length_ = 0;
    reader->window_at_end_ = true;
    return 0;
  }
  reader->window_start_ = pos;
  const size_t asked = static_cast<size_t>(wanted - kept);
  const size_t got =
      std::fread(reader->window_.get() + kept, 1, asked, reader->file_);
  reader->window_length_ = kept + static_cast<int64_t>(got);
  reader->window_at_end_ = got < asked;
  // After a short read the stream's end-of-file flag is set; the next read
  // seeks, which clears it.
  reader->file_pos_ =
      reader->window_at_end_ ? -1 : pos + reader->window_length_;
  return reader->window_length_ < size
             ? static_cast<int>(reader->window_length_)
             : size;
}

int64_t ReaderInternals::TrackAhead(D88Reader* reader, int track, int64_t pos) {
  TrackIndex& index = reader->tracks_[track];
  if (index.hint_end < 0) index.hint_end = TrackHintEnd(reader, track);
  const int64_t ahead = index.hint_end - pos;
  if (ahead >= kReadChunk) return ahead;
  // The next tracks are likely to be walked too: read on to where a track
  // starts, so that the next read follows this one without a seek.
  const int64_t boundary =
      FindFormat(reader->image_format_)
          ->loaders->track_start_from(reader, pos + kReadChunk);
  if (boundary > pos && boundary - pos <= kWindowSize) return boundary - pos;
  // Near the image's end no track starts any more: read to that end, where
  // the next image's header follows without a seek, and not into that
  // image, whose bytes SelectImage lets go of.
  const int64_t image_end =
      static_cast<int64_t>(reader->image_base_) + reader->disk_size_;
  if (image_end > pos && image_end - pos < kReadChunk) return image_end - pos;
  return kReadChunk;
}

void ReaderInternals::SortOffsets(D88Reader* reader) {
  if (reader->offsets_sorted_) return;
  std::copy(reader->track_offsets_,
            reader->track_offsets_ + reader->table_length_,
            reader->sorted_offsets_);
  std::sort(reader->sorted_offsets_,
            reader->sorted_offsets_ + reader->table_length_);
  reader->offsets_sorted_ = true;
}

int64_t ReaderInternals::TrackHintEnd(D88Reader* reader, int track) {
  SortOffsets(reader);
  const int32_t offset = reader->track_offsets_[track];
  int64_t end = reader->disk_size_ > offset ? reader->disk_size_ : offset;
  const int32_t* next =
      std::upper_bound(reader->sorted_offsets_,
                       reader->sorted_offsets_ + reader->table_length_, offset);
  if (next != reader->sorted_offsets_ + reader->table_length_ && *next < end)
    end = *next;
  return static_cast<int64_t>(reader->image_base_) + end;
}

int64_t ReaderInternals::TableTrackStartFrom(D88Reader* reader, int64_t pos) {
  const int64_t from = pos - reader->image_base_;
  if (from < 0 || from > INT32_MAX) return -1;
  SortOffsets(reader);
  int64_t start = reader->disk_size_ >= from ? reader->disk_size_ : -1;
  const int32_t* next = std::lower_bound(
      reader->sorted_offsets_, reader->sorted_offsets_ + reader->table_length_,
      static_cast<int32_t>(from));
  if (next != reader->sorted_offsets_ + reader->table_length_ &&
      (start < 0 || *next < start)) {
    start = *next;
  }
  return start < 0 ? -1 : reader->image_base_ + start;
}

}  // namespace diskimage
