#include "diskimage/d88_reader.h"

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

// Reads exactly `size` bytes at the current position.  False on a short read.
bool ReadFully(std::FILE* file, uint8_t* dest, int size) {
  return std::fread(dest, 1, static_cast<size_t>(size), file) ==
         static_cast<size_t>(size);
}

}  // namespace

D88Reader::D88Reader()
    : file_(nullptr),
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
      image_name_() {}

D88Reader::~D88Reader() {
  if (file_ != nullptr) std::fclose(file_);
}

bool D88Reader::Open(const char* path) {
  if (path == nullptr) {
    Close();
    media_type_ = -1;
    write_protect_ = -1;
    return true;
  }
  // The file opened earlier is closed first, as a failed open leaves none.
  Close();
  return OpenStream(std::fopen(path, "rb"), path);
}

void D88Reader::Close() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  image_count_ = 0;
  format_ = ImageFormat::kNone;
}

bool D88Reader::OpenStream(std::FILE* stream, const char* name) {
  (void)name;
  Close();
  if (stream == nullptr) return false;
  file_ = stream;
  // fopen accepts a directory on some systems; the first read then fails
  // with an error rather than at the end of the file.
  if (std::fgetc(file_) == EOF && std::ferror(file_)) {
    Close();
    return false;
  }

  format_ = ImageFormat::kD88;
  uint8_t header[kHeaderSize];
  uint32_t running = 0;  // sums of disk sizes wrap around in 32 bits
  while (image_count_ < kMaxImages) {
    const int32_t offset = ToSigned32(running);
    if (offset < 0) break;
    image_offsets_[image_count_] = offset;
    if (std::fseek(file_, offset, SEEK_SET) != 0) break;
    if (!ReadFully(file_, header, kHeaderSize)) break;
    ++image_count_;
    running += GetLe32(header + kDiskSizeOffset);
    // A disk size that does not move forward would list this image again
    // and again; it is the last one.
    if (ToSigned32(running) <= offset) break;
  }
  return true;
}

int D88Reader::GetImageOffset(int index) const {
  if (index < 0 || index >= image_count_) return -1;
  return image_offsets_[index];
}

bool D88Reader::SelectImage(int index) {
  if (file_ == nullptr) return false;
  image_base_ = -1;
  media_type_ = -1;
  write_protect_ = -1;
  table_length_ = 0;
  disk_size_ = 0;
  image_name_[0] = '\0';
  if (index < 0 || index >= image_count_) return false;

  uint8_t header[kHeaderSize];
  if (std::fseek(file_, image_offsets_[index], SEEK_SET) != 0 ||
      !ReadFully(file_, header, kHeaderSize)) {
    return false;
  }
  image_base_ = image_offsets_[index];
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

void D88Reader::SetSectorRange(int first, int last) {
  first_sector_ = first;
  last_sector_ = last;
}

bool D88Reader::SeekTrack(int track) {
  if (file_ == nullptr) return false;
  if (track < 0 || track >= kTrackCount) return false;
  const int32_t offset = track_offsets_[track];
  // An offset equal to the disk size is accepted: it names the first byte
  // after the image.
  if (offset <= 0 || offset > disk_size_) return false;
  if (image_base_ < 0 || image_base_ > kMaxOffset - offset) return false;
  return std::fseek(file_, image_base_ + offset, SEEK_SET) == 0;
}

ImageFormat D88Reader::GetFormat() const { return format_; }

int D88Reader::GetWriteProtect() const { return write_protect_; }

int D88Reader::GetTrackTableLength() const { return table_length_; }

namespace {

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

}  // namespace

int D88Reader::ReadSector(int track, int c, int h, int r, int n, uint8_t* dest,
                          int limit) {
  uint8_t status = 0;
  return ReadSector(track, c, h, r, n, dest, limit, &status);
}

int D88Reader::ReadSector(int track, int c, int h, int r, int n, uint8_t* dest,
                          int limit, uint8_t* status) {
  if (!SeekTrack(track)) return 0;
  uint8_t header[kSectorHeaderSize];
  // The record counter is wide: a sector count that keeps changing lets the
  // scan run on over a file of more than INT_MAX records.
  for (int64_t i = 0;; ++i) {
    if (!ReadFully(file_, header, kSectorHeaderSize)) return 0;
    const SectorRecord record = DecodeRecord(header);
    if (record.sector_count == 0) return 0;
    if (record.c == c && record.h == h && record.r == r && record.n == n) {
      *status = record.status;
      const int wanted =
          record.data_length < limit ? record.data_length : limit;
      return static_cast<int>(
          std::fread(dest, 1, static_cast<size_t>(wanted), file_));
    }
    if (std::fseek(file_, record.data_length, SEEK_CUR) != 0) return 0;
    if (i == record.sector_count - 1) return 0;
  }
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
    uint8_t status = 0;
    const int got = ReadSector(track, c, h, r, n, dest, piece, &status);
    if (got > 0 && IsErrorStatus(status)) {
      if (report->error_pieces == 0) {
        report->error_track = track;
        report->error_r = r;
        report->error_status = status;
      }
      ++report->error_pieces;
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
  if (!SeekTrack(track)) return 0;
  uint8_t header[kSectorHeaderSize];
  int64_t position = track_offsets_[track];
  int64_t walked = 0;
  for (;;) {
    if (!ReadFully(file_, header, kSectorHeaderSize)) break;
    const SectorRecord record = DecodeRecord(header);
    if (walked < max_records) dest[walked] = record;
    ++walked;
    position += kSectorHeaderSize + record.data_length;
    if (std::fseek(file_, record.data_length, SEEK_CUR) != 0) break;
    if (walked == record.sector_count) break;
  }
  if (end != nullptr && walked > 0) *end = position;
  return walked;
}

int D88Reader::GetSectorIds(int track, uint8_t* dest, int length) {
  if (!SeekTrack(track)) return 0;
  uint8_t header[kSectorHeaderSize];
  int written = 0;
  for (int i = 0; i < length / 4; ++i) {
    if (!ReadFully(file_, header, kSectorHeaderSize)) break;
    const SectorRecord record = DecodeRecord(header);
    std::memcpy(dest + written, header + kIdCOffset, 4);
    written += 4;
    if (std::fseek(file_, record.data_length, SEEK_CUR) != 0) break;
    if (i == record.sector_count - 1) break;
  }
  return written;
}

int64_t D88Reader::GetTrackEnd(int track) {
  int64_t end = 0;
  ListTrack(track, nullptr, 0, &end);
  return end;
}

}  // namespace diskimage
