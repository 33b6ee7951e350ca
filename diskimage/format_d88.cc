// SPDX-License-Identifier: MIT
// The D88 format: the image directory of a D88 file, the fields of an image
// header, where a track starts, the fields of a sector header, and its
// description.
#include <cstdint>
#include <cstring>

#include "diskimage/d88_reader.h"
#include "diskimage/image_formats.h"
#include "diskimage/reader_internals.h"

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

}  // namespace

SectorRecord ReaderInternals::DecodeSectorHeader(const uint8_t* header) {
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

bool ReaderInternals::ListD88Images(D88Reader* reader) {
  uint32_t running = 0;  // sums of disk sizes wrap around in 32 bits
  while (reader->image_count_ < kMaxImages) {
    const int32_t offset = ToSigned32(running);
    if (offset < 0) break;
    reader->image_offsets_[reader->image_count_] = offset;
    const int got = Fetch(reader, offset, kHeaderSize, kHeaderSize, -1);
    // fopen accepts a directory on some systems; the first read then fails
    // with an error rather than at the end of the file.
    if (offset == 0 && got < kHeaderSize && std::ferror(reader->file_))
      return false;
    if (got < kHeaderSize) break;
    ++reader->image_count_;
    running += GetLe32(Window(reader, offset) + kDiskSizeOffset);
    // A disk size that does not move forward would list this image again
    // and again; it is the last one.
    if (ToSigned32(running) <= offset) break;
  }
  return true;
}

bool ReaderInternals::SelectD88Image(D88Reader* reader, int index) {
  const int32_t base = reader->image_offsets_[index];
  if (Fetch(reader, base, kHeaderSize, kHeaderSize, -1) < kHeaderSize)
    return false;
  const uint8_t* header = Window(reader, base);
  reader->image_format_ = ImageFormat::kD88;
  reader->image_base_ = base;
  for (int i = 0; i < kTrackCount; ++i) {
    reader->track_offsets_[i] =
        ToSigned32(GetLe32(header + kTrackTableOffset + 4 * i));
  }
  // A first track that starts inside the usual table cuts the table short.
  reader->table_length_ = kTrackCount;
  if (reader->track_offsets_[0] > 0 &&
      reader->track_offsets_[0] < kHeaderSize) {
    const int entries = (reader->track_offsets_[0] - kTrackTableOffset) / 4;
    reader->table_length_ = entries > 0 ? entries : 0;
  }
  for (int i = reader->table_length_; i < kTrackCount; ++i)
    reader->track_offsets_[i] = 0;
  reader->media_type_ = header[kMediaTypeOffset];
  reader->write_protect_ = header[kWriteProtectOffset];
  reader->disk_size_ = ToSigned32(GetLe32(header + kDiskSizeOffset));
  int length = 0;
  while (length < kImageNameSize && header[kNameOffset + length] != 0) {
    ++length;
  }
  std::memcpy(reader->image_name_, header + kNameOffset, length);
  std::memset(reader->image_name_ + length, 0, kImageNameSize - length);
  return true;
}

bool ReaderInternals::LoadD88Track(D88Reader* reader, int track) {
  TrackIndex* index = &reader->tracks_[track];
  const int32_t offset = reader->track_offsets_[track];
  // An offset equal to the disk size is accepted: it names the first byte
  // after the image.
  if (offset <= 0 || offset > reader->disk_size_) return false;
  if (reader->image_base_ > INT32_MAX - offset) return false;
  if (!index->loaded) {
    // The records are walked from the file as they are asked for (Step).
    index->resume = static_cast<int64_t>(reader->image_base_) + offset;
    index->hint_end = -1;  // worked out when a read needs it
  }
  return true;
}

namespace {

// The endings the usual writers give D88 files, for each machine's disks.
const char* const kD88Endings[] = {".d88", ".d77", ".d68", ".88d",
                                   ".98d", ".1dd", nullptr};

const FormatLoaders kD88Loaders = {
    ReaderInternals::ListD88Images,
    ReaderInternals::SelectD88Image,
    ReaderInternals::LoadD88Track,
    ReaderInternals::TableTrackStartFrom,
    nullptr,  // the sectors' data lie in the file
    false,    // a track ends after its last record
};

}  // namespace

// Every file no other format picks.
extern const FormatDescription kD88Format = {
    ImageFormat::kD88,
    "D88",
    "a D88 file",
    kD88Endings,
    nullptr,       // picked by no name ending
    -1,            // no size
    nullptr,       // nor first bytes
    {0, 0, 0, 0},  // each image has its own geometry
    &kD88Loaders,
};

}  // namespace diskimage
