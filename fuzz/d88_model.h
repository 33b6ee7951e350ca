// SPDX-License-Identifier: MIT
// d88model::Model: what D88Reader should answer for a file, computed on the
// file's bytes in memory.  It is written from the layout and the contracts
// that diskimage/d88_reader.h describes and shares none of the reader's
// code or constants, so that a wrong answer of either shows as a difference.
// Both fuzz targets compare the reader with it.
//
// The model is deliberately plain: every call walks the bytes again, with
// 64-bit positions, so that nothing it does can overflow or go stale.

#ifndef FUZZ_D88_MODEL_H_
#define FUZZ_D88_MODEL_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace d88model {

// The format's layout.
constexpr size_t kHeaderBytes = 688;
constexpr size_t kRecordBytes = 16;
constexpr int kMaxListed = 64;
constexpr int kTracks = 164;
constexpr int kNameBytes = 16;
constexpr size_t kRaw2DBytes = 327680;
constexpr int kRaw2DTracks = 80;

uint32_t Le16(const uint8_t* p);
uint32_t Le32(const uint8_t* p);
int32_t Signed(uint32_t v);

// The four statuses that say the drive could not read a sector.
bool IsErrorStatus(uint8_t status);

// A file is read as a raw 2D image when its name ends in ".2d" (any case)
// and it holds exactly 327,680 bytes.
bool IsRaw2D(const std::string& path, size_t size);

// A file is read as an ImageDisk file when its name ends in ".imd" (any
// case) and its first four bytes are "IMD ".
bool IsImageDisk(const std::string& path, const uint8_t* data, size_t size);

enum class Format { kD88, kRaw2D, kImageDisk };

// Where the walk of an ImageDisk file's records ended (the model of
// diskimage::ImageDiskEnd; `stop` numbers the reasons as its enum does:
// 0 none, 1 end of file, 2 no end of the header text, 3 cut short, 4 mode,
// 5 size code, 6 sector type, 7 repeated track, 8 track index past 163).
struct ImdEnd {
  int stop = 0;
  int64_t record_offset = -1, offset = -1;
  int track = -1, value = -1;
};

// One sector record as a track walk meets it.
struct Record {
  uint8_t c, h, r, n;
  int count;  // the record's sector count field
  uint8_t density, deleted, status;
  int length;       // the data length field
  int64_t data_at;  // file position of the record's data
  bool filled;      // an ImageDisk sector of one byte that fills it
};

// What a span read met (the model of diskimage::SpanReport).
struct Span {
  int whole = 0;
  int delivered = 0;
  int stop_track = -1, stop_c = -1, stop_h = -1, stop_r = -1;
  int stop_got = 0;
  int error_pieces = 0;
  int error_track = -1, error_r = -1;
  uint8_t error_status = 0;
};

class Model {
 public:
  // `path` is the name the file is opened by; only its ending counts.
  Model(const uint8_t* data, size_t size, const std::string& path);

  Format GetFormat() const { return format_; }
  int ImageCount() const { return static_cast<int>(images_.size()); }
  int64_t ImageOffset(int index) const;

  // Loads image `index`, or resets the current image when there is none.
  bool Select(int index);

  const std::string& Name() const { return name_; }
  int MediaType() const { return media_type_; }
  int64_t DiskSize() const { return disk_size_; }
  int WriteProtect() const { return write_protect_; }
  int TableLength() const { return table_length_; }
  const std::string& Comment() const { return comment_; }
  const ImdEnd& End() const { return imd_end_; }

  void SetSectorRange(int first, int last) {
    first_ = first;
    last_ = last;
  }
  // The sector after (track, c, h, r) in a span.
  void Next(int* track, int* c, int* h, int* r) const;

  // Walks the records of `track` by the listing rules: it ends at a short
  // sector header or after the record whose position (from 1) equals its
  // own count.  Keeps the first `max` records in records[] (when not null),
  // sets *end to the image-relative offset after the last record's data (0
  // when none), and returns the number walked.  With `stop_after` >= 0 the
  // walk also ends after that many records.
  int64_t Walk(int track, Record* records, int max, int64_t* end,
               int64_t stop_after = -1) const;

  // The reader's ReadSector, ReadSectors and GetSectorIds.  *status is set
  // only when a record matches; so is *position, to the record's position
  // in the track's walk (from 0), when not null.
  int ReadSector(int track, int c, int h, int r, int n, uint8_t* dest,
                 int limit, uint8_t* status, int64_t* position = nullptr) const;
  int ReadSectors(int track, int c, int h, int r, int n, uint8_t* dest,
                  int length, Span* span) const;
  int GetSectorIds(int track, uint8_t* dest, int length) const;
  int64_t TrackEnd(int track) const;

 private:
  int64_t Size() const { return static_cast<int64_t>(size_); }
  // File position of the first sector header of `track`, or -1.
  int64_t TrackStart(int track) const;
  // The record at file position `pos` of a D88 file, or false when the file
  // ends inside its header.
  bool RecordAt(int64_t pos, Record* record) const;
  // The records of a raw track: 16 sectors of 256 bytes, R 1 to 16.
  bool RawRecord(int track, int index, Record* record) const;
  // Record `index` of `track`, the walk standing at `pos`, in any format.
  bool RecordOf(int track, int64_t index, int64_t pos, Record* record) const;
  // Reads the header text and the track records of an ImageDisk file.
  void SelectImageDisk();

  const uint8_t* data_;
  size_t size_;
  Format format_;
  // Of an ImageDisk image: each track's records, and where its record ends
  // (-1 where the file holds none).
  std::vector<Record> imd_tracks_[kTracks];
  int64_t imd_track_end_[kTracks] = {};
  std::string comment_;
  ImdEnd imd_end_;
  std::vector<int64_t> images_;
  int64_t base_ = -1;
  int64_t disk_size_ = 0;
  int64_t tracks_[kTracks] = {};
  int media_type_ = -1;
  int write_protect_ = -1;
  int table_length_ = 0;
  std::string name_;
  int first_ = 1;
  int last_ = 16;
};

}  // namespace d88model

#endif  // FUZZ_D88_MODEL_H_
