// SPDX-License-Identifier: MIT
// The ImageDisk input format: its header text, the one walk over its track
// records that indexes every track, and its description.

#include <algorithm>
#include <cstring>

#include "diskimage/d88_reader.h"
#include "diskimage/image_formats.h"
#include "diskimage/reader_internals.h"

namespace diskimage {

namespace {

// The byte that ends the header text.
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

// The media type once a track of `count` sectors in `mode` on `cylinder`
// is read, from `media_type` before it: only tracks that hold sectors count.
int MediaTypeWith(int media_type, uint8_t mode, int count, int cylinder) {
  if (count > 0 && IsHighRateMode(mode)) return kMedia2HD;
  if (count > 0 && cylinder > kLast2DCylinder && media_type == kMedia2D) {
    return kMedia2DD;
  }
  return media_type;
}

}  // namespace

bool ReaderInternals::ListImageDiskImage(D88Reader* reader) {
  reader->image_offsets_[0] = 0;
  reader->image_count_ = 1;
  return true;
}

void ReaderInternals::HoldFile(D88Reader* reader, int64_t size) {
  if (reader->window_capacity_ < size) {
    reader->window_.reset(new uint8_t[static_cast<size_t>(size)]);
    reader->window_capacity_ = size;
  }
  reader->window_start_ = 0;
  reader->window_length_ = 0;
  // Nothing past the file is ever asked for; a file that has shrunk since
  // its size was taken shows as a walk cut short.
  reader->window_at_end_ = true;
  if (!SeekTo(reader, 0)) return;
  const size_t got = std::fread(reader->window_.get(), 1,
                                static_cast<size_t>(size), reader->file_);
  reader->window_length_ = static_cast<int64_t>(got);
  reader->file_pos_ = got == static_cast<size_t>(size) ? size : -1;
}

int64_t ReaderInternals::ReadImageDiskComment(D88Reader* reader, int64_t* end) {
  // The header text runs to the first 0x1A.
  int64_t pos = 0;
  for (;;) {
    const int got =
        Fetch(reader, pos, static_cast<int>(kWalkAhead), kWalkAhead, -1);
    if (got <= 0) break;
    const uint8_t* bytes = Window(reader, pos);
    const void* stop = std::memchr(bytes, kHeaderEnd, static_cast<size_t>(got));
    const int64_t text =
        stop == nullptr ? got : static_cast<const uint8_t*>(stop) - bytes;
    const int64_t room =
        kMaxCommentSize - static_cast<int64_t>(reader->image_comment_.size());
    reader->image_comment_.append(reinterpret_cast<const char*>(bytes),
                                  static_cast<size_t>(std::min(text, room)));
    if (stop != nullptr) return pos + text + 1;
    pos += got;
  }
  *end = pos;
  return -1;
}

bool ReaderInternals::SelectImageDiskImage(D88Reader* reader, int) {
  reader->image_format_ = ImageFormat::kImageDisk;
  reader->image_base_ = 0;
  for (int& offset : reader->track_offsets_) offset = 0;
  reader->table_length_ = kTrackCount;
  reader->write_protect_ = 0;
  std::memset(reader->image_name_, 0, sizeof(reader->image_name_));

  // The file is read anew: its size, and the whole of it when it is small.
  const int64_t size = StreamSize(reader);
  if (size >= 0 && size <= kImageDiskHoldSize) HoldFile(reader, size);
  reader->disk_size_ =
      size < 0 ? 0 : static_cast<int>(std::min<int64_t>(size, INT32_MAX));

  int64_t end = 0;
  const int64_t records_at = ReadImageDiskComment(reader, &end);
  reader->media_type_ = kMedia2D;
  if (records_at < 0) {
    reader->image_disk_end_ = {ImageDiskStop::kNoHeaderEnd, end, end, -1, -1};
  } else {
    WalkImageDiskRecords(reader, records_at);
  }
  return true;
}

// A track record as the walk reads it: where it starts, its header's
// fields, its maps, and the byte after the part read so far.
struct ImageDiskRecord {
  int64_t pos;
  int64_t next;
  uint8_t mode;
  int cylinder;
  uint8_t head;  // with the map flags
  int track;     // -1 until the head byte is read
  int count;
  uint8_t size_code;
  bool has_c_map;
  bool has_h_map;
  uint8_t r_map[256];
  uint8_t c_map[256];
  uint8_t h_map[256];
};

void ReaderInternals::WalkImageDiskRecords(D88Reader* reader, int64_t pos) {
  std::vector<IndexedRecord> records;
  std::vector<int64_t> filled;
  ImageDiskRecord record{};
  record.next = pos;
  while (ReadImageDiskHeader(reader, record.next, &record) &&
         ReadImageDiskMaps(reader, &record) &&
         ReadImageDiskSectors(reader, &record, &records, &filled)) {
    IndexImageDiskTrack(reader, record, &records, filled);
    reader->media_type_ = MediaTypeWith(reader->media_type_, record.mode,
                                        record.count, record.cylinder);
  }
}

bool ReaderInternals::StopImageDiskWalk(D88Reader* reader,
                                        const ImageDiskRecord& record,
                                        ImageDiskStop why, int64_t at,
                                        int value) {
  reader->image_disk_end_ = {why, record.pos, at, record.track, value};
  return false;
}

bool ReaderInternals::ReadImageDiskHeader(D88Reader* reader, int64_t pos,
                                          ImageDiskRecord* record) {
  record->pos = pos;
  record->track = -1;
  const int got = Fetch(reader, pos, kRecordHeaderSize, kWalkAhead, -1);
  if (got == 0) {
    return StopImageDiskWalk(reader, *record, ImageDiskStop::kEndOfFile, pos);
  }
  uint8_t header[kRecordHeaderSize];
  std::memcpy(header, Window(reader, pos), static_cast<size_t>(got));
  // The faults in the order of their bytes; the track index is named
  // wherever the file holds it.
  if (got > kHeadOffset) {
    record->head = header[kHeadOffset];
    record->cylinder = header[kCylinderOffset];
    record->track = record->cylinder * 2 + (record->head & kPhysicalHead);
  }
  record->mode = header[kModeOffset];
  if (record->mode > kMaxMode) {
    return StopImageDiskWalk(reader, *record, ImageDiskStop::kUnknownMode, pos,
                             record->mode);
  }
  if (got <= kHeadOffset) {
    return StopImageDiskWalk(reader, *record, ImageDiskStop::kCutShort,
                             pos + got);
  }
  if (record->track >= kTrackCount) {
    return StopImageDiskWalk(reader, *record, ImageDiskStop::kTrackOutOfRange,
                             pos + kCylinderOffset);
  }
  // SelectImage forgot every track: a loaded one was listed before.
  if (reader->tracks_[record->track].loaded) {
    return StopImageDiskWalk(reader, *record, ImageDiskStop::kRepeatedTrack,
                             pos + kCylinderOffset);
  }
  if (got < kRecordHeaderSize) {
    return StopImageDiskWalk(reader, *record, ImageDiskStop::kCutShort,
                             pos + got);
  }
  record->count = header[kCountOffset];
  record->size_code = header[kSizeCodeOffset];
  if (record->size_code > kMaxSizeCode) {
    return StopImageDiskWalk(reader, *record, ImageDiskStop::kUnknownSizeCode,
                             pos + kSizeCodeOffset, record->size_code);
  }
  record->has_c_map = (record->head & kHasCylinderMap) != 0;
  record->has_h_map = (record->head & kHasHeadMap) != 0;
  record->next = pos + kRecordHeaderSize;
  return true;
}

bool ReaderInternals::ReadImageDiskMaps(D88Reader* reader,
                                        ImageDiskRecord* record) {
  // The maps, each `count` bytes, in this order.
  uint8_t* const maps[3] = {record->r_map,
                            record->has_c_map ? record->c_map : nullptr,
                            record->has_h_map ? record->h_map : nullptr};
  const int count = record->count;
  for (uint8_t* map : maps) {
    if (map == nullptr || count == 0) continue;
    const int64_t at = record->next;
    const int got = Fetch(reader, at, count, kWalkAhead, -1);
    if (got < count) {
      return StopImageDiskWalk(reader, *record, ImageDiskStop::kCutShort,
                               at + got);
    }
    std::memcpy(map, Window(reader, at), static_cast<size_t>(count));
    record->next = at + count;
  }
  return true;
}

namespace {

// The fields of a track record that each of its sectors takes, copied out
// of the record: a field of it would be read again from memory after every
// Fetch.
struct SectorFields {
  int count;
  uint8_t mode;
  uint8_t size_code;
  uint8_t c;  // the cylinder
  uint8_t h;  // the physical head
  const uint8_t* r_map;
  const uint8_t* c_map;  // null when the record has none
  const uint8_t* h_map;  // null when the record has none
};

SectorFields FieldsOf(const ImageDiskRecord& track) {
  return {track.count,
          track.mode,
          track.size_code,
          static_cast<uint8_t>(track.cylinder),
          static_cast<uint8_t>(track.head & kPhysicalHead),
          track.r_map,
          track.has_c_map ? track.c_map : nullptr,
          track.has_h_map ? track.h_map : nullptr};
}

// Sector `i` of a track with `fields`, of sector type `type` (0 to
// kMaxSectorType), its data at `data_pos`.
ReaderInternals::IndexedRecord SectorOf(const SectorFields& fields, int i,
                                        uint8_t type, int64_t data_pos) {
  ReaderInternals::IndexedRecord indexed;
  SectorRecord& sector = indexed.record;
  sector.c = fields.c_map != nullptr ? fields.c_map[i] : fields.c;
  sector.h = fields.h_map != nullptr ? fields.h_map[i] : fields.h;
  sector.r = fields.r_map[i];
  sector.n = fields.size_code;
  sector.sector_count = fields.count;
  sector.density = fields.mode <= kLastFmMode ? kDensityFm : 0;
  sector.deleted = IsDeletedType(type) ? kDeletedMark : 0;
  sector.status = type == kTypeNoData ? kStatusNoDataMark
                  : IsErrorType(type) ? kStatusDataCrcError
                                      : 0;
  sector.data_length = type == kTypeNoData ? 0 : 128 << fields.size_code;
  indexed.data_pos = data_pos;
  return indexed;
}

}  // namespace

bool ReaderInternals::ReadImageDiskSectors(D88Reader* reader,
                                           ImageDiskRecord* record,
                                           std::vector<IndexedRecord>* records,
                                           std::vector<int64_t>* filled) {
  // The sectors; the track is indexed only once its record is whole.  The
  // maps the file holds bound `count`.
  const ImageDiskRecord& track = *record;
  const SectorFields fields = FieldsOf(track);
  records->clear();
  filled->clear();
  records->reserve(static_cast<size_t>(fields.count));
  const int size = 128 << fields.size_code;
  int64_t at = track.next;
  for (int i = 0; i < fields.count; ++i) {
    if (Fetch(reader, at, 1, kWalkAhead, -1) < 1) {
      return StopImageDiskWalk(reader, track, ImageDiskStop::kCutShort, at);
    }
    const uint8_t type = *Window(reader, at);
    if (type > kMaxSectorType) {
      return StopImageDiskWalk(reader, track, ImageDiskStop::kUnknownSectorType,
                               at, type);
    }
    const int data = type == kTypeNoData      ? 0
                     : IsCompressedType(type) ? 1
                                              : size;
    // The data must be in the file; with a file held whole this reads
    // nothing, otherwise it reads on as the walk goes.
    const int got = data == 0 ? 0 : Fetch(reader, at + 1, data, kWalkAhead, -1);
    if (got < data) {
      return StopImageDiskWalk(reader, track, ImageDiskStop::kCutShort,
                               at + 1 + got);
    }
    if (IsCompressedType(type)) filled->push_back(at + 1);
    records->push_back(SectorOf(fields, i, type, at + 1));
    at += 1 + data;
  }
  record->next = at;
  return true;
}

void ReaderInternals::IndexImageDiskTrack(D88Reader* reader,
                                          const ImageDiskRecord& record,
                                          std::vector<IndexedRecord>* records,
                                          const std::vector<int64_t>& filled) {
  TrackIndex& index = reader->tracks_[record.track];
  index.records.swap(*records);
  index.loaded = true;
  index.ended = true;
  index.resume = record.next;
  index.hint_end = record.next;
  reader->indexed_records_ += record.count;
  ++reader->loaded_tracks_;
  reader->filled_at_.insert(reader->filled_at_.end(), filled.begin(),
                            filled.end());
}

bool ReaderInternals::LoadImageDiskTrack(D88Reader* reader, int track) {
  // SelectImage indexed every track the file holds in full.
  return reader->tracks_[track].loaded;
}

namespace {

const char* const kImageDiskEndings[] = {".imd", nullptr};
const char* const kImageDiskSignatures[] = {"IMD ", nullptr};

const FormatLoaders kImageDiskLoaders = {
    ReaderInternals::ListImageDiskImage,
    ReaderInternals::SelectImageDiskImage,
    ReaderInternals::LoadImageDiskTrack,
    ReaderInternals::TableTrackStartFrom,
    nullptr,  // the sectors' data lie in the file
    true,     // a track ends where its record does
};

}  // namespace

// A file named ".imd" whose header text starts with the signature.
extern const FormatDescription kImageDiskFormat = {
    ImageFormat::kImageDisk,
    "ImageDisk",
    "an ImageDisk file",
    kImageDiskEndings,
    ".imd",
    -1,  // any size
    kImageDiskSignatures,
    {0, 0, 0, 0},  // each track record gives its own
    &kImageDiskLoaders,
};

}  // namespace diskimage
