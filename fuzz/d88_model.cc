// SPDX-License-Identifier: MIT
#include "fuzz/d88_model.h"

#include <cstring>

namespace d88model {

// Answers reader questions straight from a disk image's bytes, which the model borrows and which
// must outlive it. The constructor picks one of three formats and lists where each image starts.
// Select then loads one image's fields, track table or ImageDisk records, and every track read
// depends on that state: while base_ is -1, TrackStart finds no track. TrackStart and RecordOf
// hide the format, so Walk and ReadSector each need one loop for all three. ReadSectors chains
// ReadSector calls, stepping with Next inside the range set by SetSectorRange.
uint32_t Le16(const uint8_t* p) { return p[0] | (uint32_t{p[1]} << 8); }
uint32_t Le32(const uint8_t* p) { return Le16(p) | (Le16(p + 2) << 16); }
// Maps the upper half to negatives without an out-of-range cast: 0xFFFFFFF0 becomes 0x7FFFFFF0 -
// 0x7FFFFFFF - 1 = -16.
int32_t Signed(uint32_t v) {
  return v <= 0x7FFFFFFFu
             ? static_cast<int32_t>(v)
             : static_cast<int32_t>(v - 0x80000000u) - 0x7FFFFFFF - 1;
}

bool IsErrorStatus(uint8_t status) {
  return status == 0xA0 || status == 0xB0 || status == 0xE0 || status == 0xF0;
}

bool IsRaw2D(const std::string& path, size_t size) {
  // The length test must come first, since size() - 3 would wrap on a shorter path.
  if (size != kRaw2DBytes || path.size() < 3) return false;
  const std::string end = path.substr(path.size() - 3);
  return end == ".2d" || end == ".2D";
}

bool IsImageDisk(const std::string& path, const uint8_t* data, size_t size) {
  if (path.size() < 4 || size < 4 || std::memcmp(data, "IMD ", 4) != 0) {
    return false;
  }
  std::string end = path.substr(path.size() - 4);
  for (char& c : end) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return end == ".imd";
}

Model::Model(const uint8_t* data, size_t size, const std::string& path)
    : data_(data),
      size_(size),
      format_(IsRaw2D(path, size)             ? Format::kRaw2D
              : IsImageDisk(path, data, size) ? Format::kImageDisk
                                              : Format::kD88) {
  if (format_ != Format::kD88) {
    images_.push_back(0);
    return;
  }
  uint32_t next = 0;
  while (static_cast<int>(images_.size()) < kMaxListed) {
    const int64_t offset = Signed(next);
    if (offset < 0) break;
    // A listed image has its whole header in the file, so Select can read all 688 bytes unchecked.
    if (static_cast<size_t>(offset) + kHeaderBytes > size_) break;
    images_.push_back(offset);
    // The sum wraps at 32 bits. Offsets must strictly grow, so a disk size of 0 or 0xFFFFFFF0
    // (-16) still lists its own image but ends the list there.
    next += Le32(data_ + offset + 28);
    if (Signed(next) <= offset) break;
  }
}

int64_t Model::ImageOffset(int index) const {
  if (index < 0 || index >= ImageCount()) return -1;
  return images_[static_cast<size_t>(index)];
}

bool Model::Select(int index) {
  // The reset comes before the index check, so a failed Select leaves no image behind and later
  // reads find nothing.
  base_ = -1;
  disk_size_ = 0;
  media_type_ = -1;
  write_protect_ = -1;
  table_length_ = 0;
  name_.clear();
  comment_.clear();
  imd_end_ = ImdEnd();
  if (index < 0 || index >= ImageCount()) return false;
  base_ = images_[static_cast<size_t>(index)];
  if (format_ == Format::kImageDisk) {
    SelectImageDisk();
    return true;
  }
  if (format_ == Format::kRaw2D) {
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
  // Compared unsigned, so an offset with its top bit set keeps the full table. A first track at
  // 672 gives (672 - 32) / 4 = 160 entries; one at 1 to 35 gives none.
  if (first != 0 && first < kHeaderBytes) {
    table_length_ = first < 36 ? 0 : static_cast<int>((first - 32) / 4);
  }
  // Bytes past the shortened table belong to track data; zero makes TrackStart treat those entries
  // as absent.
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
  // With the default range 1 to 16, track 1 R 16 is followed by track 2, C 1, H 0, R 1. An R that
  // starts above last_ never matches and keeps counting up on the same track.
  if (*r == last_) {
    *r = first_;
    ++*track;
    *c = *track / 2;
    *h = *track % 2;
  } else {
    ++*r;
  }
}

void Model::SelectImageDisk() {
  disk_size_ = Size() > 0x7FFFFFFF ? 0x7FFFFFFF : Size();
  media_type_ = 0;
  write_protect_ = 0;
  table_length_ = kTracks;
  // Tracks of an earlier Select must go, because an end of 0 or more below means a repeated track.
  for (int t = 0; t < kTracks; ++t) {
    imd_tracks_[t].clear();
    imd_track_end_[t] = -1;
  }
  int64_t pos = 0;
  while (pos < Size() && data_[pos] != 0x1A) ++pos;
  comment_.assign(reinterpret_cast<const char*>(data_),
                  static_cast<size_t>(pos < 65536 ? pos : 65536));
  // Without the 0x1A byte there is no place for records to start, so all tracks stay absent.
  if (pos == Size()) {
    imd_end_ = {2, pos, pos, -1, -1};
    return;
  }
  ++pos;
  for (;;) {
    // Each fault sets the reason and the byte, and ends the walk.
    ImdEnd end = {1, pos, pos, -1, -1};
    const int64_t left = Size() - pos;
    if (left == 0) {
      imd_end_ = end;
      return;
    }
    const uint8_t* rec = data_ + pos;
    // Cylinder and head bit give the index, so cylinder 40 head 1 is track 81. It needs three
    // bytes; with fewer it stays -1.
    const int track = left >= 3 ? rec[1] * 2 + (rec[2] & 1) : -1;
    end.track = track;
    auto fail = [&](int stop, int64_t at, int value) {
      end.stop = stop;
      end.offset = at;
      end.value = value;
      imd_end_ = end;
    };
    // Each check needs only the bytes already known to be there, so the order decides which reason
    // is reported: a lone byte of 6 is a bad mode, not a cut record. The range check must also
    // precede the lookup in imd_track_end_.
    if (rec[0] > 5) return fail(4, pos, rec[0]);
    if (left < 3) return fail(3, Size(), -1);
    if (track >= kTracks) return fail(8, pos + 1, -1);
    if (imd_track_end_[track] >= 0) return fail(7, pos + 1, -1);
    if (left < 5) return fail(3, Size(), -1);
    if (rec[4] > 6) return fail(5, pos + 4, rec[4]);
    const int count = rec[3];
    const int size = 128 << rec[4];
    const bool c_map = (rec[2] & 0x80) != 0;
    const bool h_map = (rec[2] & 0x40) != 0;
    // The R map is always present; the C map and then the H map follow only when flagged, with one
    // byte per sector each.
    const int64_t maps = int64_t{count} * (1 + c_map + h_map);
    if (left < 5 + maps) return fail(3, Size(), -1);
    const uint8_t* r_at = rec + 5;
    const uint8_t* c_at = r_at + count;
    const uint8_t* h_at = c_at + (c_map ? count : 0);
    int64_t at = pos + 5 + maps;
    std::vector<Record> records;
    for (int i = 0; i < count; ++i) {
      if (at >= Size()) return fail(3, Size(), -1);
      const uint8_t type = data_[at];
      if (type > 8) return fail(6, at, type);
      // Type 0 has no data, even types one fill byte and odd types a full sector. At 256 bytes per
      // sector, type 1 takes 257 bytes with its type byte and type 2 takes 2.
      const int64_t bytes = type == 0 ? 0 : type % 2 == 0 ? 1 : size;
      if (at + 1 + bytes > Size()) return fail(3, Size(), -1);
      Record record;
      record.c = c_map ? c_at[i] : rec[1];
      record.h = h_map ? h_at[i] : static_cast<uint8_t>(rec[2] & 1);
      record.r = r_at[i];
      record.n = rec[4];
      record.count = count;
      record.density = rec[0] <= 2 ? 0x40 : 0x00;
      record.deleted =
          (type == 3 || type == 4 || type == 7 || type == 8) ? 0x10 : 0x00;
      record.status = type == 0 ? 0xF0 : type >= 5 ? 0xB0 : 0x00;
      record.length = type == 0 ? 0 : size;
      record.data_at = at + 1;
      record.filled = type != 0 && type % 2 == 0;
      records.push_back(record);
      at += 1 + bytes;
    }
    // Stored only once the whole record has parsed, so a fault drops the current track but keeps
    // the earlier ones.
    imd_tracks_[track] = records;
    imd_track_end_[track] = at;
    // Value 0x20 replaces 0x10 and is never replaced by it; tracks without sectors do not count.
    if (count > 0 && (rec[0] == 0 || rec[0] == 3)) {
      media_type_ = 0x20;
    } else if (count > 0 && rec[1] > 41 && media_type_ == 0) {
      media_type_ = 0x10;
    }
    pos = at;
  }
}

int64_t Model::TrackStart(int track) const {
  if (base_ < 0 || track < 0 || track >= kTracks) return -1;
  // An ImageDisk track's records are kept: only whether it is there counts.
  if (format_ == Format::kImageDisk) return imd_track_end_[track];
  if (format_ == Format::kRaw2D) {
    return track < kRaw2DTracks ? int64_t{track} * 16 * 256 : -1;
  }
  const int64_t offset = tracks_[track];
  // An offset equal to the disk size still counts as present; zero, negative and larger ones do
  // not.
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
  // The length is not checked against the file here; ReadSector clips it when copying.
  record->data_at = pos + static_cast<int64_t>(kRecordBytes);
  record->filled = false;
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
  // Track 1, index 2 lies at (16 + 2) * 256 = 4608.
  record->data_at = (int64_t{track} * 16 + index) * 256;
  record->filled = false;
  return true;
}

bool Model::RecordOf(int track, int64_t index, int64_t pos,
                     Record* record) const {
  switch (format_) {
    case Format::kRaw2D:
      return RawRecord(track, static_cast<int>(index), record);
    case Format::kImageDisk: {
      const std::vector<Record>& records = imd_tracks_[track];
      if (index >= static_cast<int64_t>(records.size())) return false;
      *record = records[static_cast<size_t>(index)];
      return true;
    }
    case Format::kD88:
      break;
  }
  return RecordAt(pos, record);
}

int64_t Model::Walk(int track, Record* records, int max, int64_t* end,
                    int64_t stop_after) const {
  *end = 0;
  int64_t pos = TrackStart(track);
  if (pos < 0) return 0;
  int64_t walked = 0;
  Record record;
  while (walked != stop_after) {
    if (!RecordOf(track, walked, pos, &record)) break;
    if (records != nullptr && walked < max) records[walked] = record;
    ++walked;
    pos = record.data_at + record.length;
    // A count of 0 never matches, as walked is at least 1 here, so such a walk runs on until no
    // record can be read. ReadSector instead stops at a zero count.
    if (walked == record.count) break;
  }
  // An ImageDisk track ends with its record in the file.
  if (format_ == Format::kImageDisk) pos = imd_track_end_[track];
  if (walked > 0) *end = pos - base_;
  return walked;
}

int Model::ReadSector(int track, int c, int h, int r, int n, uint8_t* dest,
                      int limit, uint8_t* status, int64_t* position) const {
  int64_t pos = TrackStart(track);
  if (pos < 0) return 0;
  Record record;
  for (int64_t i = 0;; ++i) {
    if (!RecordOf(track, i, pos, &record) || record.count == 0) return 0;
    if (record.c == c && record.h == h && record.r == r && record.n == n) {
      *status = record.status;
      if (position != nullptr) *position = i;
      int64_t take = record.length < limit ? record.length : limit;
      // A filled sector's one byte gives all of its bytes.
      const int64_t left = record.filled ? take : Size() - record.data_at;
      // Data that runs past the end of the file is cut to what is there, possibly to nothing,
      // though the status is already set.
      if (take > left) take = left > 0 ? left : 0;
      if (take > 0 && record.filled) {
        std::memset(dest, data_[record.data_at], static_cast<size_t>(take));
      } else if (take > 0) {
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
    // The last piece may be partial: 600 bytes with n = 1 are read as 256, 256 and 88.
    const int want =
        static_cast<int>(length - done < piece ? length - done : piece);
    uint8_t status = 0;
    const int got = ReadSector(track, c, h, r, n, dest + done, want, &status);
    // Only the first error's place is kept while the count goes on; a short piece counts too, as
    // this precedes the stop.
    if (got > 0 && IsErrorStatus(status)) {
      if (span->error_pieces == 0) {
        span->error_track = track;
        span->error_r = r;
        span->error_status = status;
      }
      ++span->error_pieces;
    }
    // The return value counts whole pieces only. If the second 256-byte piece gives 100 bytes, the
    // result is 256 while delivered is 356, and those 100 bytes are already in dest.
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
  // The buffer only grows and is shared by all models, so calls must not overlap.
  if (records.size() < static_cast<size_t>(room)) {
    records.resize(static_cast<size_t>(room));
  }
  // Passing room as both limits keeps walked within the buffer and dest: a length of 10 gives at
  // most 2 records, 8 bytes.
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
