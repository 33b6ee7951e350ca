#include "diskimage/d88_reader.h"

#include <cstring>

namespace diskimage {

namespace {

// Image header fields.
constexpr int kNameOffset = 0;
constexpr int kMediaTypeOffset = 27;
constexpr int kDiskSizeOffset = 28;
constexpr int kTrackTableOffset = 32;

// Sector header fields.
constexpr int kIdCOffset = 0;
constexpr int kIdHOffset = 1;
constexpr int kIdROffset = 2;
constexpr int kIdNOffset = 3;
constexpr int kSectorCountOffset = 4;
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
      image_name_() {}

D88Reader::~D88Reader() {
  if (file_ != nullptr) std::fclose(file_);
}

bool D88Reader::Open(const char* path) {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  image_count_ = 0;
  if (path == nullptr) {
    media_type_ = -1;
    return true;
  }

  file_ = std::fopen(path, "rb");
  if (file_ == nullptr) return false;
  // fopen accepts a directory on some systems; the first read then fails
  // with an error rather than at the end of the file.
  if (std::fgetc(file_) == EOF && std::ferror(file_)) {
    std::fclose(file_);
    file_ = nullptr;
    return false;
  }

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
  media_type_ = header[kMediaTypeOffset];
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

int D88Reader::ReadSector(int track, int c, int h, int r, int n, uint8_t* dest,
                          int limit) {
  if (!SeekTrack(track)) return 0;
  uint8_t header[kSectorHeaderSize];
  // The record counter is wide: a sector count that keeps changing lets the
  // scan run on over a file of more than INT_MAX records.
  for (int64_t i = 0;; ++i) {
    if (!ReadFully(file_, header, kSectorHeaderSize)) return 0;
    const int count = static_cast<int>(GetLe16(header + kSectorCountOffset));
    const int length = static_cast<int>(GetLe16(header + kDataLengthOffset));
    if (count == 0) return 0;
    if (header[kIdCOffset] == c && header[kIdHOffset] == h &&
        header[kIdROffset] == r && header[kIdNOffset] == n) {
      const int wanted = length < limit ? length : limit;
      return static_cast<int>(
          std::fread(dest, 1, static_cast<size_t>(wanted), file_));
    }
    if (std::fseek(file_, length, SEEK_CUR) != 0) return 0;
    if (i == count - 1) return 0;
  }
}

int D88Reader::ReadSectors(int track, int c, int h, int r, int n, uint8_t* dest,
                           int length) {
  int done = 0;
  int piece = 128 << n;
  while (done < length) {
    if (length - done < piece) piece = length - done;
    if (ReadSector(track, c, h, r, n, dest, piece) < piece) return done;
    dest += piece;
    done += piece;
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

int D88Reader::GetSectorIds(int track, uint8_t* dest, int length) {
  if (!SeekTrack(track)) return 0;
  uint8_t header[kSectorHeaderSize];
  int written = 0;
  for (int i = 0; i < length / 4; ++i) {
    if (!ReadFully(file_, header, kSectorHeaderSize)) break;
    std::memcpy(dest + written, header + kIdCOffset, 4);
    written += 4;
    const int count = static_cast<int>(GetLe16(header + kSectorCountOffset));
    const int data_length =
        static_cast<int>(GetLe16(header + kDataLengthOffset));
    if (std::fseek(file_, data_length, SEEK_CUR) != 0) break;
    if (i == count - 1) break;
  }
  return written;
}

int64_t D88Reader::GetTrackEnd(int track) {
  if (!SeekTrack(track)) return 0;
  uint8_t header[kSectorHeaderSize];
  int64_t end = track_offsets_[track];
  // Walks the records as GetSectorIds does; with a sector count of 0 the
  // walk ends only at a short sector header.
  for (int64_t i = 0;; ++i) {
    if (!ReadFully(file_, header, kSectorHeaderSize)) break;
    const int count = static_cast<int>(GetLe16(header + kSectorCountOffset));
    const int data_length =
        static_cast<int>(GetLe16(header + kDataLengthOffset));
    end += kSectorHeaderSize + data_length;
    if (std::fseek(file_, data_length, SEEK_CUR) != 0) break;
    if (i == count - 1) break;
  }
  return end == track_offsets_[track] ? 0 : end;
}

}  // namespace diskimage
