// SPDX-License-Identifier: MIT
// The ImageDisk input format: how a file is told to be one, its header text,
// and the one walk over its track records that indexes every track.

#include <algorithm>
#include <cstring>

#include "diskimage/d88_reader.h"

namespace diskimage {

namespace {

// The signature that starts the header text (kImageDiskSignature), and the
// byte that ends it.
constexpr int kSignatureSize = sizeof kImageDiskSignature - 1;
constexpr uint8_t kHeaderEnd = 0x1A;

// Track record header fields.
constexpr int kModeOffset = 0;
constexpr int kCylinderOffset = 1;
constexpr int kHeadOffset = 2;
constexpr int kCountOffset = 3;
constexpr int kSizeCodeOffset = 4;
constexpr int kRecordHeaderSize = 5;

constexpr uint8_t kPhysicalHead = 0x01;
constexpr uint8_t kHasCylinderMap = 0x80;
constexpr uint8_t kHasHeadMap = 0x40;

constexpr int kMaxMode = 5;
constexpr int kLastFmMode = 2;
constexpr int kMaxSizeCode = 6;
constexpr int kMaxSectorType = 8;

// What a sector type says of the sector.
constexpr uint8_t kTypeNoData = 0;
bool IsCompressedType(uint8_t type) { return type != 0 && type % 2 == 0; }
bool IsDeletedType(uint8_t type) {
  return type == 3 || type == 4 || type == 7 || type == 8;
}
bool IsErrorType(uint8_t type) { return type >= 5; }

// The modes at 500 kbps, of a high-density disk.
bool IsHighRateMode(uint8_t mode) { return mode == 0 || mode == 3; }

// Cylinders above this make a 2D image a 2DD one.
constexpr int kLast2DCylinder = 41;

// Bytes read at once by the walk of a file that is not held whole.
constexpr int64_t kWalkAhead = kWindowSize;

}  // namespace

bool D88Reader::IsImageDiskFile(const char* name) {
  if (!HasNameEnding(name, kImageDiskNameEnding)) return false;
  return Fetch(0, kSignatureSize, kSignatureSize, -1) == kSignatureSize &&
         std::memcmp(Window(0), kImageDiskSignature, kSignatureSize) == 0;
}

bool D88Reader::ListImageDiskImage() {
  image_offsets_[0] = 0;
  image_count_ = 1;
  return true;
}

void D88Reader::HoldFile(int64_t size) {
  if (window_capacity_ < size) {
    window_.reset(new uint8_t[static_cast<size_t>(size)]);
    window_capacity_ = size;
  }
  window_start_ = 0;
  window_length_ = 0;
  // Nothing past the file is ever asked for; a file that has shrunk since
  // its size was taken shows as a walk cut short.
  window_at_end_ = true;
  if (!SeekTo(0)) return;
  const size_t got =
      std::fread(window_.get(), 1, static_cast<size_t>(size), file_);
  window_length_ = static_cast<int64_t>(got);
  file_pos_ = got == static_cast<size_t>(size) ? size : -1;
}

bool D88Reader::SelectImageDiskImage() {
  image_format_ = ImageFormat::kImageDisk;
  image_base_ = 0;
  for (int& offset : track_offsets_) offset = 0;
  table_length_ = kTrackCount;
  write_protect_ = 0;
  std::memset(image_name_, 0, sizeof(image_name_));

  // The file is read anew: its size, and the whole of it when it is small.
  int64_t size = -1;
  if (std::fseek(file_, 0, SEEK_END) == 0) size = std::ftell(file_);
  file_pos_ = -1;
  if (size >= 0 && size <= kImageDiskHoldSize) HoldFile(size);
  disk_size_ =
      size < 0 ? 0 : static_cast<int>(std::min<int64_t>(size, INT32_MAX));

  // The header text runs to the first 0x1A.
  int64_t pos = 0;
  int64_t records_at = -1;
  for (;;) {
    const int got = Fetch(pos, static_cast<int>(kWalkAhead), kWalkAhead, -1);
    if (got <= 0) break;
    const uint8_t* bytes = Window(pos);
    const void* end = std::memchr(bytes, kHeaderEnd, static_cast<size_t>(got));
    const int64_t text =
        end == nullptr ? got : static_cast<const uint8_t*>(end) - bytes;
    const int64_t room =
        kMaxCommentSize - static_cast<int64_t>(image_comment_.size());
    image_comment_.append(reinterpret_cast<const char*>(bytes),
                          static_cast<size_t>(std::min(text, room)));
    if (end != nullptr) {
      records_at = pos + text + 1;
      break;
    }
    pos += got;
  }
  media_type_ = kMedia2D;
  if (records_at < 0) {
    image_disk_end_ = {ImageDiskStop::kNoHeaderEnd, pos, pos, -1, -1};
  } else {
    WalkImageDiskRecords(records_at);
  }
  return true;
}

void D88Reader::WalkImageDiskRecords(int64_t pos) {
  std::vector<IndexedRecord> records;
  std::vector<int64_t> filled;
  uint8_t r_map[256];
  uint8_t c_map[256];
  uint8_t h_map[256];
  for (;;) {
    const int got = Fetch(pos, kRecordHeaderSize, kWalkAhead, -1);
    ImageDiskEnd end = {ImageDiskStop::kEndOfFile, pos, pos, -1, -1};
    if (got == 0) {
      image_disk_end_ = end;
      return;
    }
    uint8_t header[kRecordHeaderSize];
    std::memcpy(header, Window(pos), static_cast<size_t>(got));
    const auto stop = [&](ImageDiskStop why, int64_t at, int value) {
      end.stop = why;
      end.offset = at;
      end.value = value;
      image_disk_end_ = end;
    };
    // The faults in the order of their bytes; the track index is named
    // wherever the file holds it.
    const uint8_t head = got > kHeadOffset ? header[kHeadOffset] : 0;
    const int cylinder = got > kHeadOffset ? header[kCylinderOffset] : 0;
    const int track = cylinder * 2 + (head & kPhysicalHead);
    if (got > kHeadOffset) end.track = track;
    const uint8_t mode = header[kModeOffset];
    if (mode > kMaxMode) return stop(ImageDiskStop::kUnknownMode, pos, mode);
    if (got <= kHeadOffset) {
      return stop(ImageDiskStop::kCutShort, pos + got, -1);
    }
    if (track >= kTrackCount) {
      return stop(ImageDiskStop::kTrackOutOfRange, pos + kCylinderOffset, -1);
    }
    // SelectImage forgot every track: a loaded one was listed before.
    if (tracks_[track].loaded) {
      return stop(ImageDiskStop::kRepeatedTrack, pos + kCylinderOffset, -1);
    }
    if (got < kRecordHeaderSize) {
      return stop(ImageDiskStop::kCutShort, pos + got, -1);
    }
    const int count = header[kCountOffset];
    const uint8_t size_code = header[kSizeCodeOffset];
    if (size_code > kMaxSizeCode) {
      return stop(ImageDiskStop::kUnknownSizeCode, pos + kSizeCodeOffset,
                  size_code);
    }
    const int size = 128 << size_code;

    // The maps, each `count` bytes, in this order.
    int64_t at = pos + kRecordHeaderSize;
    uint8_t* maps[3] = {r_map, (head & kHasCylinderMap) ? c_map : nullptr,
                        (head & kHasHeadMap) ? h_map : nullptr};
    for (uint8_t* map : maps) {
      if (map == nullptr || count == 0) continue;
      const int map_got = Fetch(at, count, kWalkAhead, -1);
      if (map_got < count) {
        return stop(ImageDiskStop::kCutShort, at + map_got, -1);
      }
      std::memcpy(map, Window(at), static_cast<size_t>(count));
      at += count;
    }

    // The sectors; the track is indexed only once its record is whole.  The
    // maps the file holds bound `count`.
    records.clear();
    filled.clear();
    records.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      if (Fetch(at, 1, kWalkAhead, -1) < 1) {
        return stop(ImageDiskStop::kCutShort, at, -1);
      }
      const uint8_t type = *Window(at);
      if (type > kMaxSectorType) {
        return stop(ImageDiskStop::kUnknownSectorType, at, type);
      }
      const int data = type == kTypeNoData      ? 0
                       : IsCompressedType(type) ? 1
                                                : size;
      // The data must be in the file; with a file held whole this reads
      // nothing, otherwise it reads on as the walk goes.
      const int data_got = data == 0 ? 0 : Fetch(at + 1, data, kWalkAhead, -1);
      if (data_got < data) {
        return stop(ImageDiskStop::kCutShort, at + 1 + data_got, -1);
      }
      IndexedRecord indexed;
      SectorRecord& record = indexed.record;
      record.c = maps[1] != nullptr ? c_map[i] : static_cast<uint8_t>(cylinder);
      record.h = maps[2] != nullptr
                     ? h_map[i]
                     : static_cast<uint8_t>(head & kPhysicalHead);
      record.r = r_map[i];
      record.n = size_code;
      record.sector_count = count;
      record.density = mode <= kLastFmMode ? kDensityFm : 0;
      record.deleted = IsDeletedType(type) ? kDeletedMark : 0;
      record.status = type == kTypeNoData ? kStatusNoDataMark
                      : IsErrorType(type) ? kStatusDataCrcError
                                          : 0;
      record.data_length = type == kTypeNoData ? 0 : size;
      indexed.data_pos = at + 1;
      if (IsCompressedType(type)) filled.push_back(indexed.data_pos);
      records.push_back(indexed);
      at += 1 + data;
    }

    TrackIndex& index = tracks_[track];
    index.records.swap(records);
    index.loaded = true;
    index.ended = true;
    index.resume = at;
    index.hint_end = at;
    indexed_records_ += count;
    ++loaded_tracks_;
    filled_at_.insert(filled_at_.end(), filled.begin(), filled.end());
    // The media type, from the tracks that hold sectors.
    if (count > 0 && IsHighRateMode(mode)) {
      media_type_ = kMedia2HD;
    } else if (count > 0 && cylinder > kLast2DCylinder &&
               media_type_ == kMedia2D) {
      media_type_ = kMedia2DD;
    }
    pos = at;
  }
}

bool D88Reader::LoadImageDiskTrack(int, TrackIndex* index) {
  // SelectImage indexed every track the file holds in full.
  return index->loaded;
}

}  // namespace diskimage
