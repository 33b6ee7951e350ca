// SPDX-License-Identifier: MIT
// Builds D88 files for tests, straight from the layout of the format and
// independent of the reader's own constants, so that a wrong constant cannot
// hide in both.
//
//   image header (688 bytes): name 0..16, media type 27, disk size 28..31,
//                             track table 32..687 (164 little-endian offsets)
//   image header: write-protect flag 26
//   sector record: C H R N 0..3, sector count 4..5, density 6, deleted-data
//                  mark 7, status 8, data length 14..15, then the data
//   raw 2D image: no header, the 256-byte sectors R 1..16 of track indexes
//                 0..79 one after another (327,680 bytes)
//
// Sector contents depend on the image, the track and the sector number, so
// that a misplaced or reordered byte shows in a comparison.

#ifndef TESTUTIL_D88_BUILDER_H_
#define TESTUTIL_D88_BUILDER_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace d88test {

// The layout above, in bytes: where each field of an image header and of a
// sector record starts, and their sizes.
constexpr size_t kWriteProtectAt = 26;
constexpr size_t kMediaTypeAt = 27;
constexpr size_t kDiskSizeAt = 28;
constexpr size_t kTrackTableAt = 32;
// An image header with the usual 164 track table entries.
constexpr size_t kHeaderBytes = 688;
constexpr size_t kRecordHeaderBytes = 16;
constexpr size_t kSectorCountAt = 4;
constexpr size_t kDensityAt = 6;
constexpr size_t kDeletedAt = 7;
constexpr size_t kStatusAt = 8;
constexpr size_t kDataLengthAt = 14;
// The data of each sector of StandardTrack.
constexpr size_t kStandardSectorBytes = 256;

struct Sector {
  uint8_t c = 0, h = 0, r = 0, n = 1;
  std::string data;
  // The sector count written in the header; -1 for the number of records on
  // the track.
  int sector_count = -1;
  // The data length written in the header; -1 for data.size().  The record
  // always holds data.size() bytes, whatever this says.
  int data_length = -1;
  uint8_t density = 0;  // 0x40: single density
  uint8_t deleted = 0;  // 0x10: deleted data
  uint8_t status = 0;   // 0xA0, 0xB0, 0xE0, 0xF0: the drive could not read it
};

// `size` bytes that depend on every argument and on the byte's position.
std::string PatternData(int seed, int track, int r, int size);

// Sixteen 256-byte sectors R 1 to 16, N 1, C = track / 2, H = track % 2,
// filled with PatternData(seed, track, r, 256).
std::vector<Sector> StandardTrack(int seed, int track);

// `count` sectors R 1 to count of size code `n` (128 << n bytes each),
// C = track / 2, H = track % 2, filled with PatternData(seed, track, r, ...).
std::vector<Sector> RegularTrack(int seed, int track, int count, int n);

class ImageBuilder {
 public:
  // An image with no tracks, an empty name and media type 0.
  ImageBuilder() = default;

  // Track indexes 0 to 79 as StandardTrack(seed, i): a 2D disk.
  static ImageBuilder Standard2D(int seed);

  // Up to 17 bytes; the rest of the name field is NUL.
  ImageBuilder& SetName(const std::string& name);
  ImageBuilder& SetMediaType(uint8_t type);
  ImageBuilder& SetWriteProtect(uint8_t flag);
  // Writes a track table of `entries` entries (164 by default) and puts the
  // first track right after it, so the header is 32 + 4 * entries bytes.
  ImageBuilder& SetTrackTableEntries(int entries);
  ImageBuilder& SetTrack(int index, std::vector<Sector> sectors);
  ImageBuilder& RemoveTrack(int index);
  // Writes `label` into the data of the first record with R = 1 on track 0,
  // from byte 1 on.
  ImageBuilder& SetBootLabel(const std::string& label);

  std::vector<Sector>& Track(int index) { return tracks_[index]; }
  const std::map<int, std::vector<Sector>>& tracks() const { return tracks_; }

  // The image: header with the disk size equal to the image's length, then
  // the tracks in index order, each track table entry naming its track.
  std::string Build() const;

  // The image as a raw 2D file: for track indexes 0 to 79 and R 1 to 16, the
  // data of the first record with that R, cut or padded with zeros to 256
  // bytes (zeros where there is none).
  std::string BuildRaw2D() const;

  // Where the data of record `record` of track `index` lies in Build().
  size_t DataOffset(int index, int record) const;

  // The data of the first record with R = r on track `index`; empty if none.
  std::string SectorData(int index, int r) const;

 private:
  std::string name_;
  uint8_t media_type_ = 0;
  uint8_t write_protect_ = 0;
  int table_entries_ = 164;
  std::map<int, std::vector<Sector>> tracks_;
};

// A run of sectors first_r to last_r of one track index.
struct SectorRun {
  int track, first_r, last_r;
};

// The data of the runs laid end to end.
std::string Concat(const ImageBuilder& image,
                   const std::vector<SectorRun>& runs);

// The labels of the two known disks, as they stand in a boot record.
extern const char kDiskALabelBytes[];
extern const char kDiskBLabelBytes[];

// The Disk A of the sample file: a standard 2D image of seed 2.
ImageBuilder SampleDiskA();

// A Disk A (a standard 2D image of seed 3, named "DAMAGED DISK A") with what
// a dump of a worn disk shows, each inside or outside one of the six cut
// pieces:
//   track 1 R5       deleted data (mark and status 0x10), inside PROG1
//   track 5 R3       ID CRC error (0xA0), inside NORMAL
//   track 20 R4      data CRC error (0xB0), outside every piece
//   track 30         absent
//   track 43 R6      no address mark (0xE0), inside SASURAI
//   track 50 R1, R2  deleted data (mark only), outside every piece
//   track 68 R10     100 of 256 bytes, inside PROG2, which breaks off there
//   track 72 R7      no data mark (0xF0), inside POCO
//   track 76         R interleaved 1, 3, ..., 15, 2, 4, ..., 16, then a
//                    second R9, deleted, with a data CRC error; POCO reads
//                    the first R9
ImageBuilder DamagedDiskA();

// Disk B (seed 1) then SampleDiskA(), each a standard 2D image.
std::string SampleFile();

void PutLe16(std::string* bytes, size_t pos, uint32_t value);
void PutLe32(std::string* bytes, size_t pos, uint32_t value);

}  // namespace d88test

#endif  // TESTUTIL_D88_BUILDER_H_
