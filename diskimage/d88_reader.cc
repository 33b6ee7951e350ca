// SPDX-License-Identifier: MIT
#include "diskimage/d88_reader.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace diskimage {

namespace {

// Image header fields.
constexpr int kNameOffset = 0;
constexpr int kWriteProtectOffset = 26;
constexpr int kMediaTypeOffset = 27;
constexpr int kDiskSizeOffset = 28;
constexpr int kTrackTableOffset = 32;

// Sector header fields.
constexpr int kIdCOffset = 0;
constexpr int kIdHOffset = 1;
constexpr int kIdROffset = 2;
constexpr int kIdNOffset = 3;
constexpr int kSectorCountOffset = 4;
constexpr int kDensityOffset = 6;
constexpr int kDeletedOffset = 7;
constexpr int kStatusOffset = 8;
constexpr int kDataLengthOffset = 14;

constexpr int32_t kMaxOffset = 0x7FFFFFFF;

// Raw 2D geometry.
constexpr int kRawTracks = 80;
constexpr int kRawSectors = 16;
constexpr int kRawSectorSize = 256;
constexpr int kRawSizeCode = 1;

// Bytes read at once, at least, by a walk that goes to a track's end or a
// lookup outside a span: the next tracks are likely to be walked too.
constexpr int64_t kReadChunk = 128 * 1024;

// Records' room a track keeps from one image to the next.
constexpr size_t kKeptRecordRoom = 64;

SectorRecord DecodeRecord(const uint8_t* header) {
  SectorRecord record;
  record.c = header[kIdCOffset];
  record.h = header[kIdHOffset];
  record.r = header[kIdROffset];
  record.n = header[kIdNOffset];
  record.sector_count = static_cast<int>(GetLe16(header + kSectorCountOffset));
  record.density = header[kDensityOffset];
  record.deleted = header[kDeletedOffset];
  record.status = header[kStatusOffset];
  record.data_length = static_cast<int>(GetLe16(header + kDataLengthOffset));
  return record;
}

// True when `name` ends in ".2d", in any case.
bool HasRaw2DName(const char* name) {
  if (name == nullptr) return false;
  const size_t length = std::strlen(name);
  if (length < 3) return false;
  const char* tail = name + length - 3;
  return tail[0] == '.' && tail[1] == '2' && (tail[2] == 'd' || tail[2] == 'D');
}

}  // namespace

D88Reader::D88Reader()
    : file_(nullptr),
      file_pos_(-1),
      image_count_(0),
      first_sector_(1),
      last_sector_(16),
      image_offsets_(),
      disk_size_(0),
      image_base_(0),
      track_offsets_(),
      media_type_(-1),
      write_protect_(-1),
      table_length_(0),
      format_(ImageFormat::kNone),
      image_format_(ImageFormat::kD88),
      image_name_(),
      indexed_records_(0),
      loaded_tracks_(0),
      sorted_offsets_(),
      offsets_sorted_(false),
      window_capacity_(0),
      window_start_(-1),
      window_length_(0),
      window_at_end_(false) {}

D88Reader::~D88Reader() { Close(); }

bool D88Reader::Open(const char* path) {
  // The file opened earlier is closed first, as a failed open leaves none.
  Close();
  if (path == nullptr) {
    media_type_ = -1;
    write_protect_ = -1;
    return true;
  }
  std::FILE* file = std::fopen(path, "rb");
  // Every read is sized by the reader; a stream buffer would only copy the
  // bytes once more and read past what is needed.
  if (file != nullptr) std::setvbuf(file, nullptr, _IONBF, 0);
  return OpenStream(file, path);
}

void D88Reader::Close() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  file_pos_ = -1;
  image_count_ = 0;
  format_ = ImageFormat::kNone;
  ForgetTracks();
}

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
  window_start_ = -1;
  window_length_ = 0;
  window_at_end_ = false;
  // A window that held a whole ImageDisk file is let go of.
  if (window_capacity_ > kWindowSize) {
    window_.reset();
    window_capacity_ = 0;
  }
}

bool D88Reader::OpenStream(std::FILE* stream, const char* name) {
  Close();
  if (stream == nullptr) return false;
  file_ = stream;
  // The name and the size tell a raw 2D image; the rest is D88.
  ImageFormat format = ImageFormat::kD88;
  if (HasRaw2DName(name) && std::fseek(file_, 0, SEEK_END) == 0 &&
      std::ftell(file_) == kRaw2DSize) {
    format = ImageFormat::kRaw2D;
  } else if (IsImageDiskFile(name)) {
    format = ImageFormat::kImageDisk;
  }
  file_pos_ = -1;
  bool listed = false;
  switch (format) {
    case ImageFormat::kD88:
      listed = ListD88Images();
      break;
    case ImageFormat::kRaw2D:
      listed = ListRaw2DImage();
      break;
    case ImageFormat::kImageDisk:
      listed = ListImageDiskImage();
      break;
    case ImageFormat::kNone:
      break;
  }
  if (!listed) {
    Close();
    return false;
  }
  format_ = format;
  return true;
}

bool D88Reader::ListD88Images() {
  uint32_t running = 0;  // sums of disk sizes wrap around in 32 bits
  while (image_count_ < kMaxImages) {
    const int32_t offset = ToSigned32(running);
    if (offset < 0) break;
    image_offsets_[image_count_] = offset;
    const int got = Fetch(offset, kHeaderSize, kHeaderSize, -1);
    // fopen accepts a directory on some systems; the first read then fails
    // with an error rather than at the end of the file.
    if (offset == 0 && got < kHeaderSize && std::ferror(file_)) return false;
    if (got < kHeaderSize) break;
    ++image_count_;
    running += GetLe32(Window(offset) + kDiskSizeOffset);
    // A disk size that does not move forward would list this image again
    // and again; it is the last one.
    if (ToSigned32(running) <= offset) break;
  }
  return true;
}

bool D88Reader::ListRaw2DImage() {
  // As above: a file that cannot be read at all is not opened.
  if (Fetch(0, 1, 1, -1) == 0 && std::ferror(file_)) return false;
  image_offsets_[0] = 0;
  image_count_ = 1;
  return true;
}

int D88Reader::GetImageOffset(int index) const {
  if (index < 0 || index >= image_count_) return -1;
  return image_offsets_[index];
}

bool D88Reader::SelectImage(int index) {
  if (file_ == nullptr) return false;
  ForgetTracks();
  offsets_sorted_ = false;
  image_base_ = -1;
  media_type_ = -1;
  write_protect_ = -1;
  table_length_ = 0;
  disk_size_ = 0;
  image_name_[0] = '\0';
  image_comment_.clear();
  image_disk_end_ = {ImageDiskStop::kNone, -1, -1, -1, -1};
  if (index < 0 || index >= image_count_) return false;
  switch (format_) {
    case ImageFormat::kD88:
      return SelectD88Image(index);
    case ImageFormat::kRaw2D:
      return SelectRaw2DImage();
    case ImageFormat::kImageDisk:
      return SelectImageDiskImage();
    case ImageFormat::kNone:
      break;
  }
  return false;
}

bool D88Reader::SelectD88Image(int index) {
  const int32_t base = image_offsets_[index];
  if (Fetch(base, kHeaderSize, kHeaderSize, -1) < kHeaderSize) return false;
  const uint8_t* header = Window(base);
  image_format_ = ImageFormat::kD88;
  image_base_ = base;
  for (int i = 0; i < kTrackCount; ++i) {
    track_offsets_[i] = ToSigned32(GetLe32(header + kTrackTableOffset + 4 * i));
  }
  // A first track that starts inside the usual table cuts the table short.
  table_length_ = kTrackCount;
  if (track_offsets_[0] > 0 && track_offsets_[0] < kHeaderSize) {
    const int entries = (track_offsets_[0] - kTrackTableOffset) / 4;
    table_length_ = entries > 0 ? entries : 0;
  }
  for (int i = table_length_; i < kTrackCount; ++i) track_offsets_[i] = 0;
  media_type_ = header[kMediaTypeOffset];
  write_protect_ = header[kWriteProtectOffset];
  disk_size_ = ToSigned32(GetLe32(header + kDiskSizeOffset));
  int length = 0;
  while (length < kImageNameSize && header[kNameOffset + length] != 0) {
    ++length;
  }
  std::memcpy(image_name_, header + kNameOffset, length);
  std::memset(image_name_ + length, 0, kImageNameSize - length);
  return true;
}

bool D88Reader::SelectRaw2DImage() {
  image_format_ = ImageFormat::kRaw2D;
  image_base_ = 0;
  for (int& offset : track_offsets_) offset = 0;
  table_length_ = kRawTracks;
  media_type_ = 0;
  write_protect_ = 0;
  disk_size_ = kRaw2DSize;
  std::memset(image_name_, 0, sizeof(image_name_));
  return true;
}

void D88Reader::SetSectorRange(int first, int last) {
  first_sector_ = first;
  last_sector_ = last;
}

ImageFormat D88Reader::GetFormat() const { return format_; }

int D88Reader::GetWriteProtect() const { return write_protect_; }

int D88Reader::GetTrackTableLength() const { return table_length_; }

// ---------------------------------------------------------------------------
// Reading the file.

bool D88Reader::SeekTo(int64_t pos) {
  if (pos == file_pos_) return true;
  bool ok = false;
  if (pos >= 0 && pos <= LONG_MAX) {
    ok = std::fseek(file_, static_cast<long>(pos), SEEK_SET) == 0;
  } else if (pos >= 0 && file_pos_ >= 0 && pos - file_pos_ <= LONG_MAX) {
    // Where long is 32 bits, a position past 2 GiB is reached from here.
    ok = std::fseek(file_, static_cast<long>(pos - file_pos_), SEEK_CUR) == 0;
  }
  file_pos_ = ok ? pos : -1;
  return ok;
}

int D88Reader::Fetch(int64_t pos, int size, int64_t ahead, int track) {
  const int64_t window_end = window_start_ + window_length_;
  const bool inside =
      window_start_ >= 0 && pos >= window_start_ && pos <= window_end;
  if (inside) {
    const int64_t have = window_end - pos;
    if (have >= size) return size;
    if (window_at_end_) return static_cast<int>(have);
  }
  if (ahead <= 0) ahead = TrackAhead(track, pos);
  int64_t wanted = ahead > size ? ahead : size;
  if (wanted > kWindowSize) wanted = size > kWindowSize ? size : kWindowSize;
  // Where the stream stands at the window's end, the bytes from `pos` on
  // are kept and the read goes on from there, without a seek.
  const bool read_on = inside && file_pos_ == window_end;
  const int64_t kept = read_on ? window_end - pos : 0;
  if (window_capacity_ < wanted) {
    std::unique_ptr<uint8_t[]> larger(new uint8_t[wanted]);
    if (kept > 0) std::memcpy(larger.get(), Window(pos), kept);
    window_ = std::move(larger);
    window_capacity_ = wanted;
  } else if (kept > 0) {
    std::memmove(window_.get(), Window(pos), static_cast<size_t>(kept));
  }
  if (!read_on && !SeekTo(pos)) {
    window_start_ = pos;
    window_length_ = 0;
    window_at_end_ = true;
    return 0;
  }
  window_start_ = pos;
  const size_t asked = static_cast<size_t>(wanted - kept);
  const size_t got = std::fread(window_.get() + kept, 1, asked, file_);
  window_length_ = kept + static_cast<int64_t>(got);
  window_at_end_ = got < asked;
  // After a short read the stream's end-of-file flag is set; the next read
  // seeks, which clears it.
  file_pos_ = window_at_end_ ? -1 : pos + window_length_;
  return window_length_ < size ? static_cast<int>(window_length_) : size;
}

int64_t D88Reader::TrackAhead(int track, int64_t pos) {
  TrackIndex& index = tracks_[track];
  if (index.hint_end < 0) index.hint_end = TrackHintEnd(track);
  const int64_t ahead = index.hint_end - pos;
  if (ahead >= kReadChunk) return ahead;
  // The next tracks are likely to be walked too: read on to where a track
  // starts, so that the next read follows this one without a seek.
  const int64_t boundary = TrackStartFrom(pos + kReadChunk);
  if (boundary > pos && boundary - pos <= kWindowSize) return boundary - pos;
  // Near the image's end no track starts any more: read to that end, where
  // the next image's header follows without a seek, and not into that
  // image, whose bytes SelectImage lets go of.
  const int64_t image_end =
      image_format_ == ImageFormat::kRaw2D
          ? kRaw2DSize
          : static_cast<int64_t>(image_base_) + disk_size_;
  if (image_end > pos && image_end - pos < kReadChunk) return image_end - pos;
  return kReadChunk;
}

void D88Reader::SortOffsets() {
  if (offsets_sorted_) return;
  std::copy(track_offsets_, track_offsets_ + table_length_, sorted_offsets_);
  std::sort(sorted_offsets_, sorted_offsets_ + table_length_);
  offsets_sorted_ = true;
}

int64_t D88Reader::TrackHintEnd(int track) {
  SortOffsets();
  const int32_t offset = track_offsets_[track];
  int64_t end = disk_size_ > offset ? disk_size_ : offset;
  const int32_t* next = std::upper_bound(
      sorted_offsets_, sorted_offsets_ + table_length_, offset);
  if (next != sorted_offsets_ + table_length_ && *next < end) end = *next;
  return static_cast<int64_t>(image_base_) + end;
}

int64_t D88Reader::TrackStartFrom(int64_t pos) {
  if (image_format_ == ImageFormat::kRaw2D) {
    constexpr int64_t kTrackBytes = kRawSectors * kRawSectorSize;
    const int64_t start = (pos + kTrackBytes - 1) / kTrackBytes * kTrackBytes;
    return start <= kRaw2DSize ? start : -1;
  }
  const int64_t from = pos - image_base_;
  if (from < 0 || from > kMaxOffset) return -1;
  SortOffsets();
  int64_t start = disk_size_ >= from ? disk_size_ : -1;
  const int32_t* next =
      std::lower_bound(sorted_offsets_, sorted_offsets_ + table_length_,
                       static_cast<int32_t>(from));
  if (next != sorted_offsets_ + table_length_ && (start < 0 || *next < start)) {
    start = *next;
  }
  return start < 0 ? -1 : image_base_ + start;
}

// ---------------------------------------------------------------------------
// The record walk: every sector operation steps through a track's records
// here, with the stop rules in one place.

bool D88Reader::LoadD88Track(int track, TrackIndex* index) {
  const int32_t offset = track_offsets_[track];
  // An offset equal to the disk size is accepted: it names the first byte
  // after the image.
  if (offset <= 0 || offset > disk_size_) return false;
  if (image_base_ > kMaxOffset - offset) return false;
  if (!index->loaded) {
    // The records are walked from the file as they are asked for (Step).
    index->resume = static_cast<int64_t>(image_base_) + offset;
    index->hint_end = -1;  // worked out when a read needs it
  }
  return true;
}

bool D88Reader::LoadRaw2DTrack(int track, TrackIndex* index) {
  if (track >= kRawTracks) return false;
  if (!index->loaded) {
    // The geometry gives every record of the track.
    index->records.resize(kRawSectors);
    for (int i = 0; i < kRawSectors; ++i) {
      SectorRecord& record = index->records[i].record;
      record.c = static_cast<uint8_t>(track / 2);
      record.h = static_cast<uint8_t>(track % 2);
      record.r = static_cast<uint8_t>(i + 1);
      record.n = kRawSizeCode;
      record.sector_count = kRawSectors;
      record.density = 0;
      record.deleted = 0;
      record.status = 0;
      record.data_length = kRawSectorSize;
      index->records[i].data_pos =
          static_cast<int64_t>(track * kRawSectors + i) * kRawSectorSize;
    }
    indexed_records_ += kRawSectors;
    index->ended = true;
    index->hint_end =
        static_cast<int64_t>(track + 1) * kRawSectors * kRawSectorSize;
  }
  return true;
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
    *record = DecodeRecord(header);
    *data_pos = walk->pos + kSectorHeaderSize;
    if (keep) {
      index.records.emplace_back();
      IndexedRecord& kept = index.records.back();
      kept.record = DecodeRecord(header);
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
                     IndexedRecord* found) {
  Walk walk;
  if (!BeginWalk(track, ahead, &walk)) return false;
  IndexedRecord record;
  while (Step(&walk, &record.record, &record.data_pos)) {
    // A sector count of 0 ends a lookup before its record is looked at.
    if (record.record.sector_count == 0) return false;
    if (record.record.c == c && record.record.h == h && record.record.r == r &&
        record.record.n == n) {
      *found = record;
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
  if (image_format_ == ImageFormat::kImageDisk &&
      std::binary_search(filled_at_.begin(), filled_at_.end(),
                         found.data_pos)) {
    return ReadFilled(found, dest, wanted);
  }
  const int got = Fetch(found.data_pos, wanted, ahead, track);
  if (got > 0) std::memcpy(dest, Window(found.data_pos), got);
  return got;
}

// ---------------------------------------------------------------------------
// Sector operations.

int D88Reader::ReadSector(int track, int c, int h, int r, int n, uint8_t* dest,
                          int limit) {
  uint8_t status = 0;
  return ReadSector(track, c, h, r, n, dest, limit, &status);
}

int D88Reader::ReadSector(int track, int c, int h, int r, int n, uint8_t* dest,
                          int limit, uint8_t* status) {
  // A lookup reads ahead to the end of its track: the next lookups are
  // likely to be on it.
  IndexedRecord found;
  if (!Find(track, c, h, r, n, 0, &found)) return 0;
  *status = found.record.status;
  return ReadData(track, found, dest, limit, 0);
}

int D88Reader::ReadSectors(int track, int c, int h, int r, int n, uint8_t* dest,
                           int length) {
  SpanReport report;
  return ReadSectors(track, c, h, r, n, dest, length, &report);
}

int D88Reader::ReadSectors(int track, int c, int h, int r, int n, uint8_t* dest,
                           int length, SpanReport* report) {
  *report = SpanReport{0, 0, -1, -1, -1, -1, 0, 0, -1, -1, 0};
  int done = 0;
  int piece = 128 << n;
  while (done < length) {
    if (length - done < piece) piece = length - done;
    // A span reads ahead as far as it goes: its remaining pieces, each with
    // its sector header, and the header after them.
    const int64_t pieces =
        (static_cast<int64_t>(length) - done + piece - 1) / piece;
    const int64_t ahead =
        pieces * (kSectorHeaderSize + piece) + kSectorHeaderSize;
    IndexedRecord found;
    int got = 0;
    if (Find(track, c, h, r, n, ahead, &found)) {
      got = ReadData(track, found, dest, piece, ahead - kSectorHeaderSize);
      if (got > 0 && IsErrorStatus(found.record.status)) {
        if (report->error_pieces == 0) {
          report->error_track = track;
          report->error_r = r;
          report->error_status = found.record.status;
        }
        ++report->error_pieces;
      }
    }
    if (got < piece) {
      report->delivered = done + got;
      report->stop_track = track;
      report->stop_c = c;
      report->stop_h = h;
      report->stop_r = r;
      report->stop_got = got;
      return done;
    }
    dest += piece;
    done += piece;
    report->whole = done;
    report->delivered = done;
    // Only a found sector gets here, so the step cannot overflow.
    NextSector(&track, &c, &h, &r);
  }
  return done;
}

void D88Reader::NextSector(int* track, int* c, int* h, int* r) const {
  if (*r != last_sector_) {
    ++*r;
    return;
  }
  ++*track;
  if (*h == 0) {
    *h = 1;
  } else {
    *h = 0;
    ++*c;
  }
  *r = first_sector_;
}

int64_t D88Reader::ListTrack(int track, SectorRecord* dest, int max_records,
                             int64_t* end) {
  if (end != nullptr) *end = 0;
  Walk walk;
  if (!BeginWalk(track, 0, &walk)) return 0;
  SectorRecord scratch;
  int64_t data_pos;
  int64_t walked = 0;
  for (;;) {
    // Records that are not copied need not be met one by one; those that
    // are go straight to dest.
    if (walked >= max_records) walked += SkipIndexed(&walk);
    SectorRecord* record = walked < max_records ? dest + walked : &scratch;
    if (!Step(&walk, record, &data_pos)) break;
    ++walked;
  }
  // An ImageDisk track ends where its record does, whatever its sectors'
  // sizes say.
  const int64_t last = image_format_ == ImageFormat::kImageDisk
                           ? tracks_[track].resume
                           : walk.pos;
  if (end != nullptr && walked > 0) *end = last - image_base_;
  return walked;
}

int D88Reader::GetSectorIds(int track, uint8_t* dest, int length) {
  Walk walk;
  if (length / 4 == 0 || !BeginWalk(track, 0, &walk)) return 0;
  SectorRecord record;
  int64_t data_pos;
  int written = 0;
  while (written / 4 < length / 4 && Step(&walk, &record, &data_pos)) {
    dest[written++] = record.c;
    dest[written++] = record.h;
    dest[written++] = record.r;
    dest[written++] = record.n;
  }
  return written;
}

int64_t D88Reader::GetTrackEnd(int track) {
  int64_t end = 0;
  ListTrack(track, nullptr, 0, &end);
  return end;
}

}  // namespace diskimage
