// SPDX-License-Identifier: MIT
// D88Reader's public operations: opening a file and telling its format,
// selecting an image, and the sector operations, which step through a
// track's records by the walk of track_index.cc.
#include "diskimage/d88_reader.h"

#include <cstring>

#include "diskimage/image_formats.h"
#include "diskimage/reader_internals.h"

namespace diskimage {

D88Reader::D88Reader()
    : file_(nullptr),
      file_size_(-1),
      file_pos_(-1),
      format_(ImageFormat::kNone),
      image_count_(0),
      image_offsets_(),
      first_sector_(1),
      last_sector_(16),
      image_format_(ImageFormat::kD88),
      image_base_(0),
      disk_size_(0),
      media_type_(-1),
      write_protect_(-1),
      table_length_(0),
      track_offsets_(),
      image_name_(),
      indexed_records_(0),
      loaded_tracks_(0),
      sorted_offsets_(),
      offsets_sorted_(false),
      window_capacity_(0),
      window_start_(-1),
      window_length_(0),
      window_at_end_(false) {}

D88Reader::~D88Reader() { ReaderInternals::Close(this); }

bool D88Reader::Open(const char* path) {
  // The file opened earlier is closed first, as a failed open leaves none.
  ReaderInternals::Close(this);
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

void ReaderInternals::Close(D88Reader* reader) {
  if (reader->file_ != nullptr) {
    std::fclose(reader->file_);
    reader->file_ = nullptr;
  }
  reader->file_size_ = -1;
  reader->file_pos_ = -1;
  reader->image_count_ = 0;
  reader->format_ = ImageFormat::kNone;
  ForgetTracks(reader);
}

bool D88Reader::OpenStream(std::FILE* stream, const char* name) {
  ReaderInternals::Close(this);
  if (stream == nullptr) return false;
  file_ = stream;
  file_size_ = ReaderInternals::StreamSize(this);
  const FormatDescription& format = ReaderInternals::PickFormat(this, name);
  if (!format.loaders->list_images(this)) {
    ReaderInternals::Close(this);
    return false;
  }
  format_ = format.format;
  return true;
}

bool ReaderInternals::Picks(D88Reader* reader, const FormatDescription& format,
                            const char* name) {
  // The cheap tests first: the first bytes are read only for a file whose
  // name and size fit.
  if (format.picked_by_ending != nullptr &&
      !HasNameEnding(name, format.picked_by_ending)) {
    return false;
  }
  if (format.size >= 0 && reader->file_size_ != format.size) return false;
  if (format.signatures == nullptr) return true;
  for (const char* const* signature = format.signatures; *signature != nullptr;
       ++signature) {
    const int size = static_cast<int>(std::strlen(*signature));
    if (Fetch(reader, 0, size, size, -1) == size &&
        std::memcmp(Window(reader, 0), *signature, static_cast<size_t>(size)) ==
            0) {
      return true;
    }
  }
  return false;
}

const FormatDescription& ReaderInternals::PickFormat(D88Reader* reader,
                                                     const char* name) {
  // The format that sets no test takes every file no other format picks.
  const FormatDescription* fallback = nullptr;
  for (int i = 0; i < FormatCount(); ++i) {
    const FormatDescription& format = FormatAt(i);
    if (format.picked_by_ending == nullptr && format.size < 0 &&
        format.signatures == nullptr) {
      if (fallback == nullptr) fallback = &format;
    } else if (Picks(reader, format, name)) {
      return format;
    }
  }
  return *fallback;
}

int D88Reader::GetImageOffset(int index) const {
  if (index < 0 || index >= image_count_) return -1;
  return image_offsets_[index];
}

bool D88Reader::SelectImage(int index) {
  if (file_ == nullptr) return false;
  ReaderInternals::ForgetTracks(this);
  offsets_sorted_ = false;
  image_base_ = -1;
  media_type_ = -1;
  write_protect_ = -1;
  table_length_ = 0;
  disk_size_ = 0;
  image_name_[0] = '\0';
  image_comment_.clear();
  image_disk_end_ = {ImageDiskStop::kNone, -1, -1, -1, -1};
  hfe_header_ = kNoHfeHeader;
  hfe_end_ = kNoHfeEnd;
  if (index < 0 || index >= image_count_) return false;
  const FormatDescription* format = FindFormat(format_);
  return format != nullptr && format->loaders->select_image(this, index);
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
  if (!ReaderInternals::Find(this, track, c, h, r, n, 0, &found)) return 0;
  *status = found.record.status;
  return ReaderInternals::ReadData(this, track, found, dest, limit, 0);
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

namespace {

// The errors' account of a span read: a piece that delivered bytes from a
// record whose status is `status`.
void CountErrorPiece(SpanReport* report, int track, int r, uint8_t status) {
  if (!IsErrorStatus(status)) return;
  if (report->error_pieces == 0) {
    report->error_track = track;
    report->error_r = r;
    report->error_status = status;
  }
  ++report->error_pieces;
}

}  // namespace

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
    if (ReaderInternals::Find(this, track, c, h, r, n, ahead, &found,
                              &position)) {
      got = ReaderInternals::ReadData(this, track, found, dest, piece,
                                      ahead - kSectorHeaderSize);
      if (got > 0) CountErrorPiece(report, track, r, found.record.status);
    }
    if (pieces != nullptr && got > 0) {
      pieces->read.push_back({track, r, position, got});
    }
    if (got < piece) {
      report->delivered = done + got;
      ReaderInternals::StopSpan(this, track, c, h, r, n, got, pieces_left,
                                report, pieces);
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

void ReaderInternals::StopSpan(D88Reader* reader, int track, int c, int h,
                               int r, int n, int got, int64_t left,
                               SpanReport* report, SpanPieces* pieces) {
  report->stop_track = track;
  report->stop_c = c;
  report->stop_h = h;
  report->stop_r = r;
  report->stop_got = got;
  if (pieces == nullptr) return;
  // The sectors left, from this one on when it gave nothing, else from the
  // next; a short piece was found, so its step cannot overflow.
  if (got > 0) {
    reader->NextSector(&track, &c, &h, &r);
    --left;
  }
  ListNotRead(reader, track, c, h, r, n, left, &pieces->not_read);
}

void ReaderInternals::ListNotRead(D88Reader* reader, int track, int c, int h,
                                  int r, int n, int64_t count,
                                  std::vector<SpanPiece>* list) {
  for (int64_t i = 0; i < count; ++i) {
    // Past these no record can match, and the step could overflow.
    if (track < 0 || track >= kTrackCount || r < 0 || r > 255) return;
    // Only the sector headers are needed: the lookup reads ahead to the
    // track's end, where the next lookups are.
    IndexedRecord found;
    int64_t position = -1;
    if (!Find(reader, track, c, h, r, n, 0, &found, &position)) position = -1;
    list->push_back({track, r, position, 0});
    reader->NextSector(&track, &c, &h, &r);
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
  ReaderInternals::Walk walk;
  if (!ReaderInternals::BeginWalk(this, track, 0, &walk)) return 0;
  SectorRecord scratch;
  int64_t data_pos;
  int64_t walked = 0;
  for (;;) {
    // Records that are not copied need not be met one by one; those that
    // are go straight to dest.
    if (walked >= max_records)
      walked += ReaderInternals::SkipIndexed(this, &walk);
    SectorRecord* record = walked < max_records ? dest + walked : &scratch;
    if (!ReaderInternals::Step(this, &walk, record, &data_pos)) break;
    ++walked;
  }
  // An ImageDisk track ends where its record does, an HFE track where its
  // cylinder's blocks do, whatever its sectors' sizes say.
  const int64_t last =
      FindFormat(image_format_)->loaders->track_ends_with_record
          ? tracks_[track].resume
          : walk.pos;
  if (end != nullptr && walked > 0) *end = last - image_base_;
  return walked;
}

int D88Reader::GetSectorIds(int track, uint8_t* dest, int length) {
  ReaderInternals::Walk walk;
  if (length / 4 == 0 || !ReaderInternals::BeginWalk(this, track, 0, &walk))
    return 0;
  SectorRecord record;
  int64_t data_pos;
  int written = 0;
  while (written / 4 < length / 4 &&
         ReaderInternals::Step(this, &walk, &record, &data_pos)) {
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
