// SPDX-License-Identifier: MIT
#include "fuzz/d88_model.h"

#include <cstring>

namespace d88model {

uint32_t Le16(const uint8_t* p) { return p[0] | (uint32_t{p[1]} << 8); }
uint32_t Le32(const uint8_t* p) { return Le16(p) | (Le16(p + 2) << 16); }
int32_t Signed(uint32_t v) {
  return v <= 0x7FFFFFFFu
             ? static_cast<int32_t>(v)
             : static_cast<int32_t>(v - 0x80000000u) - 0x7FFFFFFF - 1;
}

bool IsErrorStatus(uint8_t status) {
  return status == 0xA0 || status == 0xB0 || status == 0xE0 || status == 0xF0;
}

bool IsRaw2D(const std::string& path, size_t size) {
  if (size != kRaw2DBytes || path.size() < 3) return false;
  const std::string end = path.substr(path.size() - 3);
  return end == ".2d" || end == ".2D";
}

Model::Model(const uint8_t* data, size_t size, const std::string& path)
    : data_(data), size_(size), raw_(IsRaw2D(path, size)) {
  if (raw_) {
    images_.push_back(0);
    return;
  }
  uint32_t next = 0;
  while (static_cast<int>(images_.size()) < kMaxListed) {
    const int64_t offset = Signed(next);
    if (offset < 0) break;
    if (static_cast<size_t>(offset) + kHeaderBytes > size_) break;
    images_.push_back(offset);
    next += Le32(data_ + offset + 28);
    if (Signed(next) <= offset) break;
  }
}

int64_t Model::ImageOffset(int index) const {
  if (index < 0 || index >= ImageCount()) return -1;
  return images_[static_cast<size_t>(index)];
}

bool Model::Select(int index) {
  base_ = -1;
  disk_size_ = 0;
  media_type_ = -1;
  write_protect_ = -1;
  table_length_ = 0;
  name_.clear();
  if (index < 0 || index >= ImageCount()) return false;
  base_ = images_[static_cast<size_t>(index)];
  if (raw_) {
    disk_size_ = static_cast<int64_t>(kRaw2DBytes);
    media_type_ = 0;
    write_protect_ = 0;
    table_length_ = kRaw2DTracks;
    return true;
  }
  const uint8_t* header = data_ + base_;
  for (int i = 0; i < kTracks; ++i) {
    tracks_[i] = Signed(Le32(header + 32 + 4 * i));
  }
  // A first track inside the usual table cuts the table short.
  table_length_ = kTracks;
  const uint32_t first = Le32(header + 32);
  if (first != 0 && first < kHeaderBytes) {
    table_length_ = first < 36 ? 0 : static_cast<int>((first - 32) / 4);
  }
  for (int i = table_length_; i < kTracks; ++i) tracks_[i] = 0;
  media_type_ = header[27];
  write_protect_ = header[26];
  disk_size_ = Signed(Le32(header + 28));
  for (int i = 0; i < kNameBytes && header[i] != 0; ++i) {
    name_ += static_cast<char>(header[i]);
  }
  return true;
}

void Model::Next(int* track, int* c, int* h, int* r) const {
  if (*r == last_) {
    *r = first_;
    ++*track;
    *c = *track / 2;
    *h = *track % 2;
  } else {
    ++*r;
  }
}

int64_t Model::TrackStart(int track) const {
  if (base_ < 0 || track < 0 || track >= kTracks) return -1;
  if (raw_) return track < kRaw2DTracks ? int64_t{track} * 16 * 256 : -1;
  const int64_t offset = tracks_[track];
  if (offset <= 0 || offset > disk_size_) return -1;
  return base_ + offset;
}

bool Model::RecordAt(int64_t pos, Record* record) const {
  if (pos + static_cast<int64_t>(kRecordBytes) > Size()) return false;
  const uint8_t* rec = data_ + pos;
  record->c = rec[0];
  record->h = rec[1];
  record->r = rec[2];
  record->n = rec[3];
  record->count = static_cast<int>(Le16(rec + 4));
  record->density = rec[6];
  record->deleted = rec[7];
  record->status = rec[8];
  record->length = static_cast<int>(Le16(rec + 14));
  record->data_at = pos + static_cast<int64_t>(kRecordBytes);
  return true;
}

bool Model::RawRecord(int track, int index, Record* record) const {
  if (index >= 16) return false;
  record->c = static_cast<uint8_t>(track / 2);
  record->h = static_cast<uint8_t>(track % 2);
  record->r = static_cast<uint8_t>(index + 1);
  record->n = 1;
  record->count = 16;
  record->density = 0;
  record->deleted = 0;
  record->status = 0;
  record->length = 256;
  record->data_at = (int64_t{track} * 16 + index) * 256;
  return true;
}

int64_t Model::Walk(int track, Record* records, int max, int64_t* end,
                    int64_t stop_after) const {
  *end = 0;
  int64_t pos = TrackStart(track);
  if (pos < 0) return 0;
  int64_t walked = 0;
  Record record;
  while (walked != stop_after) {
    const bool got = raw_ ? RawRecord(track, static_cast<int>(walked), &record)
                          : RecordAt(pos, &record);
    if (!got) break;
    if (records != nullptr && walked < max) records[walked] = record;
    ++walked;
    pos = record.data_at + record.length;
    if (walked == record.count) break;
  }
  if (walked > 0) *end = pos - base_;
  return walked;
}

int Model::ReadSector(int track, int c, int h, int r, int n, uint8_t* dest,
                      int limit, uint8_t* status) const {
  int64_t pos = TrackStart(track);
  if (pos < 0) return 0;
  Record record;
  for (int64_t i = 0;; ++i) {
    const bool got = raw_ ? RawRecord(track, static_cast<int>(i), &record)
                          : RecordAt(pos, &record);
    if (!got || record.count == 0) return 0;
    if (record.c == c && record.h == h && record.r == r && record.n == n) {
      *status = record.status;
      int64_t take = record.length < limit ? record.length : limit;
      const int64_t left = Size() - record.data_at;
      if (take > left) take = left > 0 ? left : 0;
      if (take > 0) {
        std::memcpy(dest, data_ + record.data_at, static_cast<size_t>(take));
      }
      return static_cast<int>(take);
    }
    pos = record.data_at + record.length;
    if (i == record.count - 1) return 0;
  }
}

int Model::ReadSectors(int track, int c, int h, int r, int n, uint8_t* dest,
                       int length, Span* span) const {
  *span = Span();
  const int64_t piece = int64_t{128} << n;
  int done = 0;
  while (done < length) {
    const int want =
        static_cast<int>(length - done < piece ? length - done : piece);
    uint8_t status = 0;
    const int got = ReadSector(track, c, h, r, n, dest + done, want, &status);
    if (got > 0 && IsErrorStatus(status)) {
      if (span->error_pieces == 0) {
        span->error_track = track;
        span->error_r = r;
        span->error_status = status;
      }
      ++span->error_pieces;
    }
    if (got < want) {
      span->delivered = done + got;
      span->stop_track = track;
      span->stop_c = c;
      span->stop_h = h;
      span->stop_r = r;
      span->stop_got = got;
      return done;
    }
    done += want;
    span->whole = done;
    span->delivered = done;
    Next(&track, &c, &h, &r);
  }
  return done;
}

int64_t Model::TrackEnd(int track) const {
  int64_t end = 0;
  Walk(track, nullptr, 0, &end);
  return end;
}

int Model::GetSectorIds(int track, uint8_t* dest, int length) const {
  int64_t end = 0;
  const int room = length / 4;
  // Kept from call to call: the fuzz targets call this for every track.
  static std::vector<Record> records;
  if (records.size() < static_cast<size_t>(room)) {
    records.resize(static_cast<size_t>(room));
  }
  const int64_t walked = Walk(track, records.data(), room, &end, room);
  int written = 0;
  for (int64_t i = 0; i < walked; ++i) {
    const Record& record = records[static_cast<size_t>(i)];
    dest[written] = record.c;
    dest[written + 1] = record.h;
    dest[written + 2] = record.r;
    dest[written + 3] = record.n;
    written += 4;
  }
  return written;
}

}  // namespace d88model
