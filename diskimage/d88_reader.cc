// SPDX-License-Identifier: MIT
// D88Reader's public operations: opening a file and telling its format,
// selecting an image, and the sector operations, which step through a
// track's records by the walk of track_index.cc.
#include "diskimage/d88_reader.h"

#include <cstring>

namespace diskimage {

D88Reader::D88Reader()
    : file_(nullptr),
      file_size_(-1),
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
      window_at_end_(false) {
  ResetHfe();
  for (HfeTrackEncoding& encoding : hfe_encodings_) {
    encoding = HfeTrackEncoding::kNone;
  }
}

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
  file_size_ = -1;
  file_pos_ = -1;
  image_count_ = 0;
  format_ = ImageFormat::kNone;
  ForgetTracks();
}

bool D88Reader::OpenStream(std::FILE* stream, const char* name) {
  Close();
  if (stream == nullptr) return false;
  file_ = stream;
  file_size_ = StreamSize();
  // The name and the size tell a raw 2D image; the rest is D88.
  ImageFormat format = ImageFormat::kD88;
  if (IsRaw2DFile(name, file_size_)) {
    format = ImageFormat::kRaw2D;
  } else if (IsImageDiskFile(name)) {
    format = ImageFormat::kImageDisk;
  } else if (IsHfeFile(name)) {
    format = ImageFormat::kHfe;
  }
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
    case ImageFormat::kHfe:
      listed = ListHfeImage();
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

int D88Reader::GetImageOffset(int index) const {
  if (index < 0 || index >= image_count_) return -1;
  return image_offsets_[index];
}

bool HasNameEnding(const char* name, const char* ending) {
  if (name == nullptr) return false;
  const size_t length = std::strlen(name);
  const size_t tail = std::strlen(ending);
  if (length < tail) return false;
  for (size_t i = 0; i < tail; ++i) {
    char c = name[length - tail + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != ending[i]) return false;
  }
  return true;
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
  ResetHfe();
  if (index < 0 || index >= image_count_) return false;
  switch (format_) {
    case ImageFormat::kD88:
      return SelectD88Image(index);
    case ImageFormat::kRaw2D:
      return SelectRaw2DImage();
    case ImageFormat::kImageDisk:
      return SelectImageDiskImage();
    case ImageFormat::kHfe:
      return SelectHfeImage();
    case ImageFormat::kNone:
      break;
  }
  return false;
}

void D88Reader::SetSectorRange(int first, int last) {
  first_sector_ = first;
  last_sector_ = last;
}

ImageFormat D88Reader::GetFormat() const { return format_; }

int D88Reader::GetWriteProtect() const { return write_protect_; }

int D88Reader::GetTrackTableLength() const { return table_length_; }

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
  return ReadSectors(track, c, h, r, n, dest, length, report, nullptr);
}

int D88Reader::ReadSectors(int track, int c, int h, int r, int n, uint8_t* dest,
                           int length, SpanReport* report, SpanPieces* pieces) {
  *report = SpanReport{0, 0, -1, -1, -1, -1, 0, 0, -1, -1, 0};
  if (pieces != nullptr) {
    pieces->read.clear();
    pieces->not_read.clear();
  }
  int done = 0;
  int piece = 128 << n;
  while (done < length) {
    if (length - done < piece) piece = length - done;
    // A span reads ahead as far as it goes: its remaining pieces, each with
    // its sector header, and the header after them.
    const int64_t pieces_left =
        (static_cast<int64_t>(length) - done + piece - 1) / piece;
    const int64_t ahead =
        pieces_left * (kSectorHeaderSize + piece) + kSectorHeaderSize;
    IndexedRecord found;
    int64_t position = -1;
    int got = 0;
    if (Find(track, c, h, r, n, ahead, &found, &position)) {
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
    if (pieces != nullptr && got > 0) {
      pieces->read.push_back({track, r, position, got});
    }
    if (got < piece) {
      report->delivered = done + got;
      report->stop_track = track;
      report->stop_c = c;
      report->stop_h = h;
      report->stop_r = r;
      report->stop_got = got;
      if (pieces != nullptr) {
        // The sectors left, from this one on when it gave nothing, else from
        // the next; a short piece was found, so its step cannot overflow.
        int64_t left = pieces_left;
        if (got > 0) {
          NextSector(&track, &c, &h, &r);
          --left;
        }
        ListNotRead(track, c, h, r, n, left, &pieces->not_read);
      }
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

void D88Reader::ListNotRead(int track, int c, int h, int r, int n,
                            int64_t count, std::vector<SpanPiece>* list) {
  for (int64_t i = 0; i < count; ++i) {
    // Past these no record can match, and the step could overflow.
    if (track < 0 || track >= kTrackCount || r < 0 || r > 255) return;
    // Only the sector headers are needed: the lookup reads ahead to the
    // track's end, where the next lookups are.
    IndexedRecord found;
    int64_t position = -1;
    if (!Find(track, c, h, r, n, 0, &found, &position)) position = -1;
    list->push_back({track, r, position, 0});
    NextSector(&track, &c, &h, &r);
  }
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
  // sizes say; an HFE track where its cylinder's blocks do.
  const int64_t last = image_format_ == ImageFormat::kImageDisk ||
                               image_format_ == ImageFormat::kHfe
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
