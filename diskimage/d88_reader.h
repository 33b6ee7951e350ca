// SPDX-License-Identifier: MIT
// D88Reader: read-only access to a D88 disk-image file, a raw 2D image, an
// ImageDisk file or an HFE file.
//
// A D88 file holds one or more floppy-disk images stored back to back.  Each
// image starts with a 688-byte header:
//
//   offset  size  field
//        0    17  disk name (the first 16 bytes become the image name)
//       27     1  media type
//       28     4  disk size: bytes from this header to the next image
//       32   656  track table: 164 offsets from the image start, 0 = absent
//
// A track is a run of sector records, each a 16-byte sector header followed
// by its data:
//
//   offset  size  field
//        0     4  sector ID: C (cylinder), H (head), R (sector), N (size code)
//        4     2  number of sectors in this track
//        6     1  density: 0x00 double (MFM), 0x40 single (FM)
//        7     1  deleted-data mark: 0x10 when the sector holds deleted data
//        8     1  status: what the drive saw when the disk was dumped
//       14     2  length of the data that follows the header
//
// The track table normally has 164 entries.  Some writers put the first
// track right after a shorter table: when track 0's offset is non-zero and
// below 688, the table holds (offset - 32) / 4 entries (rounded down, none
// when that is below 1) and the entries after them are absent.
//
// Input formats.  The name and the file pick the format (image_formats.h
// describes each): a file whose name ends in ".2d" (any case: ".2d", ".2D")
// and whose size is exactly 327,680 bytes is a raw 2D image; a file whose
// name ends in ".imd" (any case) and whose first four bytes are "IMD " is an
// ImageDisk file; a file whose name ends in ".hfe" (any case) and whose
// first eight bytes are "HXCPICFE" or "HXCHFEV3" is an HFE file; every
// other file (a ".2d" of another size, a 327,680-byte file named ".d88",
// "disk.2d.d88", a ".imd" or ".hfe" that starts otherwise) is read as D88.  A
// raw 2D image has no header: it is one image of 40 cylinders x 2 heads x 16
// sectors of 256 bytes, track index t = cylinder * 2 + head holding sectors R 1
// to 16 (N 1, C = t / 2, H = t % 2) in that order, sector R of track t at byte
// ((t * 16) + R - 1) * 256; empty name, media type 0x00, write-protect 0,
// disk size 327,680, every sector's status normal.  Tracks 80 to 163 are
// absent.
//
// An ImageDisk file holds one image.  Its header is ASCII text ("IMD ", a
// version, a colon, the date and time, CR LF, then any comment) ended by one
// byte 0x1A; track records follow to the end of the file, each:
//
//   size   field
//      1   mode: 0, 1, 2 FM at 500, 300, 250 kbps; 3, 4, 5 MFM at the same
//      1   cylinder
//      1   head: bit 0 the physical head; bit 7 a cylinder map follows,
//          bit 6 a head map follows
//      1   sector count
//      1   sector size code: 128 << code bytes, 0 to 6
//  count   sector numbering map: each sector's R, in track order
//  count   sector cylinder map (each sector's C), when bit 7 is set
//  count   sector head map (each sector's H), when bit 6 is set
//          then for each sector a type byte and its data: 0 no data;
//          1 normal (size bytes); 2 compressed (one byte, the value of
//          every byte of the sector); 3, 4 as 1, 2 with deleted data;
//          5, 6 as 1, 2 read with a data error; 7, 8 deleted data read
//          with a data error (7 normal, 8 compressed)
//
// It is one image: track index cylinder * 2 + physical head (0 to 163), its
// records in track order with C from the cylinder map (else the cylinder), H
// from the head map (else the physical head), R from the numbering map, N
// the size code, the track's sector count; density 0x40 (FM) for modes 0 to
// 2, else 0x00; deleted mark 0x10 for types 3, 4, 7, 8; status 0xB0 (data
// CRC error) for types 5 to 8, 0xF0 (no data mark) for type 0, whose data
// length is 0, else 0x00.  A compressed sector reads as its whole size.
// Media type 0x20 (2HD) when a track is at 500 kbps, else 0x10 (2DD) when a
// cylinder above 41 is present, else 0x00; write-protect 0; empty name; disk
// size the file's size; the header's text is GetImageComment.  The records
// are walked once, at SelectImage, in file order: a record whose mode, size
// code or a sector type is unknown, a second record for a track index, a
// track index above 163 and a record the file ends inside are not read, nor
// is anything after them (GetImageDiskEnd says which and where); the
// tracks before them are served.
//
// A file whose name ends in ".hfe" (any case) and whose first eight bytes
// are "HXCPICFE" (version 1) or "HXCHFEV3" (version 3) is an HFE file: the
// flux cells of each track, which the reader decodes into sectors.  Its
// first 512 bytes are the header (little-endian):
//
//   offset  size  field
//        0     8  signature
//        8     1  format revision
//        9     1  cylinders in the file
//       10     1  sides: 1 or 2
//       11     1  track encoding the writer meant (0 ISO MFM, 2 ISO FM, ...)
//       12     2  bit rate in kbit/s (250 for a 2D or 2DD disk, 500 2HD)
//       14     2  rotation speed (not used)
//       16     1  interface mode of the emulated drive
//       18     2  block (of 512 bytes) of the track list
//       20     1  write allowed: 0x00 write-protected, 0xFF writable
//       21     1  step: 0xFF single, 0x00 double
//
// The track list holds one 4-byte entry per cylinder: the block where its
// data starts (2 bytes) and the bytes of both sides (2 bytes).  The data is
// 512-byte blocks, bytes 0-255 of each for side 0 and 256-511 for side 1,
// up to half the entry's bytes a side; each byte is 8 cells, the least
// significant bit first, a 1 a flux transition; a side's track is one
// revolution from the index and loops.  In a version 3 file a byte that
// reads 0xF0 to 0xFF with its bits in time order is an opcode (0xF0
// nothing, 0xF1 the index, 0xF2 a bit rate, 0xF3 cells to skip, 0xF4
// random cells; the others are skipped); a run of random cells is
// unreadable.  FM is held at two cells per FM cell, as writers store it,
// or at one.
//
// It is one image: track index cylinder * 2 + side (cylinders 0 to 81).  A
// track's records are the sectors whose ID its cells hold, in the order
// they pass the head from the index (a sector that runs past the last cell
// goes on from the first); the ID gives C H R N, the record holds the data
// field's 128 << N bytes, the sector count is the track's records, the
// density 0x40 for an ID in FM.  Status 0x00 for a good sector, also one
// with a deleted data mark (0xF8 or 0xF9), whose deleted mark is 0x10;
// 0xA0 when the ID's CRC fails, 0xB0 when the data field's does (or it
// holds unreadable cells, or the file ends inside it), 0xF0 with no data
// when no data mark follows the ID within 43 bytes (30 in FM) or N is
// above 7.  Media type 0x20 (2HD) at a bit rate above 400 kbit/s, else
// 0x10 (2DD) when more than 42 cylinders hold sectors, else 0x00;
// write-protect 0; empty name; disk size the file's size; a track ends
// (ListTrack) at the file offset after its cylinder's blocks.  SelectImage
// reads the whole file once, decodes every track and holds the sectors'
// data (at most kHfeMaxData bytes); a header the file does not hold, a
// side count other than 1 or 2, a track list the file ends inside, a
// cylinder whose data starts past the file's end or that the file ends
// inside (its cells up to there are decoded, as a track that does not
// loop), cylinders above 81, data past kHfeMaxData and records past
// kMaxIndexedRecords (the track's first records are kept) stop the decoding
// there (GetHfeEnd says which and where); the tracks before are served.
//
// Every format is served by the same sector operations.
//
// A sector's status byte says what the drive saw when the disk was dumped:
// 0xA0 (ID CRC error), 0xB0 (data CRC error), 0xE0 (no address mark) and
// 0xF0 (no data mark) say it could not read the sector, and the data is what
// the dump holds for it; 0x00 (normal), 0x10 (deleted data) and every other
// value are not errors.
//
// All multi-byte fields are little-endian.  The reader never trusts a field:
// every offset is checked against the image and every read is compared with
// what the file delivered.  Nothing is printed.
//
// Memory and reads.  After SelectImage each track's sector headers are read
// from the file at most once, as far as the operations on the track need,
// and what they say (ID, status, data position and length) is kept for every
// later operation on that track.  Bytes are read ahead into one window of at
// most kWindowSize bytes (a span as far as the span goes, other operations
// to the track's probable end or on to a later track's start, and near the
// image's end to that end), with a seek only where a read does not follow
// the one before.  Whatever the sector counts say, the reader keeps at
// most kMaxIndexedRecords records per image (24 bytes each); a walk that
// runs on past them (sector counts that keep changing) reads its further
// records from the file each time, with the same results.  An ImageDisk
// file of at most kImageDiskHoldSize bytes is read whole by SelectImage, in
// one read, and its sectors are served from those bytes; a larger one is
// walked through the window.  An ImageDisk image has at most 164 x 255
// records, and its compressed sectors' positions take 8 bytes each.  An
// HFE image holds its sectors' decoded data (at most kHfeMaxData bytes) and
// one cylinder's cells while it decodes them.  With
// the window (or the file held), the containers' spare room and the room
// for 64 records that each track keeps from one image to the next, a reader
// holds less than 4 MiB.
//
// The reader assumes the file does not change while it is open.  If it
// does: the image directory stays as Open listed it and SelectImage reads
// the header anew; a track's records stay as the first walk after
// SelectImage found them, and a byte the reader has read may be served again
// without being read anew, until the next SelectImage or Open.  Every count
// still says what was placed in the caller's buffer, which is never written
// past what the call may touch.
//
// A D88Reader is not copyable and not thread-safe.

#ifndef DISKIMAGE_D88_READER_H_
#define DISKIMAGE_D88_READER_H_

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "diskimage/image_formats.h"

namespace diskimage {

constexpr int kHeaderSize = 688;       // bytes of an image header
constexpr int kMaxImages = 64;         // images listed at most per file
constexpr int kTrackCount = 164;       // entries of a full track table
constexpr int kSectorHeaderSize = 16;  // bytes of a sector header
constexpr int kImageNameSize = 16;     // bytes of the image name

// Header byte 27, the media type, as the usual writers set it.
constexpr int kMedia2D = 0x00;
constexpr int kMedia2DD = 0x10;
constexpr int kMedia2HD = 0x20;
// Header byte 26 of a write-protected image.
constexpr int kWriteProtected = 0x10;
// A sector header's density byte for single density (FM); 0x00 is double
// (MFM).
constexpr uint8_t kDensityFm = 0x40;
// A sector header's deleted-data mark for a sector that holds deleted data.
constexpr uint8_t kDeletedMark = 0x10;

// The raw 2D geometry (see "Input formats" above).
constexpr int kRaw2DCylinders = 40;
constexpr int kRaw2DHeads = 2;
constexpr int kRaw2DTracks = kRaw2DCylinders * kRaw2DHeads;  // indexes 0..79
constexpr int kRaw2DSectors = 16;  // R 1 to 16 on every track
constexpr int kRaw2DSectorSize = 256;
constexpr int kRaw2DSizeCode = 1;  // N of every sector
constexpr int kRaw2DSize =
    kRaw2DTracks * kRaw2DSectors * kRaw2DSectorSize;  // 327,680 bytes
// Bytes the reader reads ahead at most, and sector records it keeps in its
// track index at most (see "Memory and reads" above).
constexpr int kWindowSize = 256 * 1024;
constexpr int kMaxIndexedRecords = 65536;
// An ImageDisk file of at most this many bytes is held whole while its
// image is current; bytes of its header text kept at most.
constexpr int kImageDiskHoldSize = 6 * kWindowSize;
constexpr int kMaxCommentSize = 65536;
// Bytes of decoded sector data an HFE image holds at most: more than any
// disk's tracks can hold.
constexpr int kHfeMaxData = 8 * kWindowSize;

// Sector status bytes that are not errors: the usual one, and the one of a
// sector read as deleted data.
constexpr uint8_t kStatusNormal = 0x00;
constexpr uint8_t kStatusDeletedData = 0x10;
// Sector status bytes that say the drive could not read the sector.
constexpr uint8_t kStatusIdCrcError = 0xA0;
constexpr uint8_t kStatusDataCrcError = 0xB0;
constexpr uint8_t kStatusNoAddressMark = 0xE0;
constexpr uint8_t kStatusNoDataMark = 0xF0;

// True for the four error statuses above; 0x00 (normal), 0x10 (deleted data)
// and every other value are not errors.
inline bool IsErrorStatus(uint8_t status) {
  return status == kStatusIdCrcError || status == kStatusDataCrcError ||
         status == kStatusNoAddressMark || status == kStatusNoDataMark;
}

// Where the decoding of an HFE file stopped, and why.
enum class HfeStop {
  kNone,              // the current image is not an HFE image
  kEndOfTracks,       // every cylinder of the track list was decoded
  kHeaderCut,         // the file ends inside the header: nothing is read
  kBadSides,          // the side count is not 1 or 2: nothing is read
  kTrackListCut,      // the file ends inside the track list
  kTrackPastEnd,      // a cylinder's data starts at or past the file's end
  kTrackCut,          // the file ends inside a cylinder's data
  kTooManyCylinders,  // cylinders above 81 are not read
  kDataLimit,         // the sectors' data would pass kHfeMaxData
  kRecordLimit,       // the records would pass kMaxIndexedRecords
};

struct HfeEnd {
  HfeStop stop;
  // File offset of the byte at fault: the header's side count, the end of
  // the file, the cylinder's track list entry (its data for kTrackCut,
  // kDataLimit and kRecordLimit); -1 for kNone and kEndOfTracks.
  int64_t offset;
  // The first track index not (or not wholly) read: cylinder * 2 (+ 1 for
  // side 1 with kDataLimit and kRecordLimit); -1 when the stop is not at a
  // cylinder.
  int track;
};

// The header fields of an HFE file (see above), as the file gives them;
// version 0 and every field -1 when the current image is not HFE.
struct HfeHeader {
  int version;  // 1 or 3
  int revision;
  int cylinders;
  int sides;
  int encoding;
  int bit_rate;  // kbit/s
  int rpm;
  int interface_mode;
  int write_allowed;
  int step;  // 0xFF single, 0x00 double
  int track_list_block;
};

// What GetHfeHeader and GetHfeEnd return when the current image is not an
// HFE image.
constexpr HfeHeader kNoHfeHeader = {0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
constexpr HfeEnd kNoHfeEnd = {HfeStop::kNone, -1, -1};

// How the IDs of an HFE track are encoded.
enum class HfeTrackEncoding {
  kNone,   // no sector (or not an HFE track)
  kMfm,    // every ID in MFM
  kFm,     // every ID in FM
  kMixed,  // both
};

// Where the walk of an ImageDisk file's track records ended, and why.
enum class ImageDiskStop {
  kNone,               // the current image is not an ImageDisk image
  kEndOfFile,          // at the end of the file, after the last record
  kNoHeaderEnd,        // no 0x1A ends the header text: no record is read
  kCutShort,           // the file ends inside a record
  kUnknownMode,        // a mode above 5
  kUnknownSizeCode,    // a sector size code above 6
  kUnknownSectorType,  // a sector type above 8
  kRepeatedTrack,      // a record for a track index already read
  kTrackOutOfRange,    // a track index above 163
};

struct ImageDiskEnd {
  ImageDiskStop stop;
  // File offset of the record that is not read (of the file's end for
  // kEndOfFile and kNoHeaderEnd), and of the byte at fault in it: the mode,
  // the cylinder (for the track index), the size code, the sector type; for
  // kCutShort, the file's end.
  int64_t record_offset;
  int64_t offset;
  // The record's track index, cylinder * 2 + physical head; -1 when the
  // file ends before its head byte, or for kEndOfFile and kNoHeaderEnd.
  int track;
  // The byte at fault (mode, size code or sector type); -1 otherwise.
  int value;
};

// A sector record's header, as the file gives it.
struct SectorRecord {
  uint8_t c, h, r, n;  // the sector ID
  int sector_count;    // 0 to 65535
  uint8_t density;     // 0x40: single density (FM)
  uint8_t deleted;     // 0x10: deleted data
  uint8_t status;      // see IsErrorStatus
  int data_length;     // 0 to 65535, whether or not the file holds that many
};

// What a span read met, piece by piece (see ReadSectors).
struct SpanReport {
  int whole;      // bytes of the whole pieces read: ReadSectors' return
  int delivered;  // bytes placed in dest: whole, plus a short piece's bytes
  // Where the span stopped short (whole < length): the sector whose piece was
  // not read in full, and the bytes its record delivered (0 when missing).
  // All -1 (stop_got 0) when the span was read in full.
  int stop_track, stop_c, stop_h, stop_r;
  int stop_got;
  // Pieces that delivered bytes (a whole piece, or a short piece with at
  // least one byte) from a record whose status is an error, and the first of
  // them (-1 and 0 when there is none).
  int error_pieces;
  int error_track, error_r;
  uint8_t error_status;
};

// One sector of a span read (see ReadSectors): its track index and sector
// number R, the position in file order (from 0) of the record that the
// span's lookup finds for it on that track (-1 when none matches), and the
// bytes taken from that record.
struct SpanPiece {
  int track;
  int r;
  int64_t record;
  int bytes;
};

// The sectors of a span read, in span order, each in one of two lists.
// `read`: those that delivered bytes, the whole pieces and then, where the
// span stopped at a short piece, that piece (bytes: what it delivered).
// `not_read`: the rest of the span, which the read did not take: the sector
// where it stopped when that delivered nothing, and every sector after it,
// by the same stepping, each with the record a lookup finds for it and
// bytes 0.  `not_read` ends early at a sector that no record can match (a
// track index outside 0 to kTrackCount - 1, or R outside 0 to 255).
struct SpanPieces {
  std::vector<SpanPiece> read;
  std::vector<SpanPiece> not_read;
};

// Little-endian decoding of 2 and 4 bytes.  The caller guarantees that
// p[0..1] (GetLe16) or p[0..3] (GetLe32) are readable.
inline uint32_t GetLe16(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8);
}

inline uint32_t GetLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// The signed 32-bit value with the same bits as `v` (two's complement),
// computed without an implementation-defined conversion.
inline int32_t ToSigned32(uint32_t v) {
  return v <= 0x7FFFFFFFu ? static_cast<int32_t>(v)
                          : -static_cast<int32_t>(~v) - 1;
}

class D88Reader {
 public:
  // No file, no images, sector range 1 to 16, media type -1, empty name.
  D88Reader();

  // Closes the file if one is open.
  ~D88Reader();

  D88Reader(const D88Reader&) = delete;
  D88Reader& operator=(const D88Reader&) = delete;

  // With a path: closes any file opened earlier, opens `path` for binary
  // reading and lists the images it holds.  Image 0 starts at offset 0; each
  // further image starts where the disk size of the one before says.  The
  // listing stops at the first header that the file does not hold in full,
  // at a negative offset, after an image whose disk size does not move the
  // offset forward (that image is the last one), or after kMaxImages images.
  // A raw 2D image or an ImageDisk file (see above) is listed as one image
  // at offset 0.
  // Returns false, with no file open and no images, when the path cannot be
  // opened or read (a directory, for one); true otherwise, also when no
  // image is listed.
  //
  // Only the file and the image directory change: the current image (name,
  // media type, track table) stays as it was until the next SelectImage, and
  // sector operations read the new file through it (nothing read from the
  // file before is used again).
  //
  // With a null path: closes the file, if any; afterwards there are no
  // images, the media type is -1, SelectImage returns false and every sector
  // operation returns 0.  The image name and disk size are left as they were.
  // Returns true.
  bool Open(const char* path);

  // Closes any file opened earlier, takes ownership of `stream` (an open
  // stream that reads the file in binary mode, e.g. from fopen or fmemopen;
  // the reader closes it with fclose, also when this call fails) and lists
  // the images it holds exactly as Open lists those of a file named `name`.
  // The name only takes part in picking the format (see above); a null name
  // is no name, so the stream is read as a D88 file.  The stream
  // is read from its start, through the buffer the caller gave it (Open
  // makes its own file unbuffered, as each read is sized by the reader; a
  // memory stream reads fastest buffered).
  //
  // Returns false, with no file open and no images, when `stream` is null or
  // cannot be read; true otherwise, also when no image is listed.  What stays
  // as it was is as for Open.
  bool OpenStream(std::FILE* stream, const char* name);

  // The format of the file the last Open or OpenStream opened; kNone when no
  // file is open.
  ImageFormat GetFormat() const;

  // The size in bytes of the file the last Open or OpenStream opened, as it
  // was when it was opened; -1 when no file is open or the stream cannot
  // tell its size.
  int64_t GetFileSize() const { return file_size_; }

  // Images listed by the last Open: 0 to kMaxImages.
  int GetImageCount() const { return image_count_; }

  // The file offset at which the last Open listed image `index` (0 to
  // GetImageCount() - 1): 0 for image 0, and for each further image the
  // offset of the one before plus its disk size.  -1 for any other index.
  int GetImageOffset(int index) const;

  // Makes image `index` (0 to GetImageCount() - 1) current: loads its name,
  // media type, disk size and track table (for a raw 2D image and an
  // ImageDisk file, the values given above).  Returns true on success.
  //
  // With no file open, returns false and changes nothing.  Otherwise the
  // current image is reset first (empty name, media type -1, disk size 0, so
  // that every sector operation finds nothing); a bad index, or a header the
  // file no longer holds in full, returns false with the image left reset.
  bool SelectImage(int index);

  // The current image's name: up to 16 bytes of the header, NUL-terminated
  // (a name that fills all 16 bytes is terminated too).  Empty when no image
  // has been selected since construction, or after a reset by SelectImage.
  // The pointer stays valid for the reader's lifetime.
  const char* GetImageName() const { return image_name_; }

  // Media type of the current image (0 to 255), or -1 when none is current.
  int GetMediaType() const { return media_type_; }

  // The disk size field of the current image as a signed 32-bit value (a
  // field of 0x80000000 or more reads negative); 0 after construction and
  // after a reset by SelectImage.  Open leaves it as it was.
  int GetDiskSize() const { return disk_size_; }

  // Header byte 26 of the current image (0x10: write-protected); 0 for a raw
  // image, -1 when no image is current.
  int GetWriteProtect() const;

  // Entries of the current image's track table: 164, fewer for a short table
  // (see above), 80 for a raw 2D image, 164 for an ImageDisk image, 0 when no
  // image is current.  Track indexes at or past it are absent.
  int GetTrackTableLength() const;

  // The header text of the current ImageDisk image, up to the 0x1A that
  // ends it (its first kMaxCommentSize bytes; it may hold any byte): the
  // signature line and the comment.  Empty for the other formats and when
  // no image is current.
  const std::string& GetImageComment() const { return image_comment_; }

  // Where the walk of the current ImageDisk image's records ended (see
  // above); stop kNone, offsets and track -1, when the current image is of
  // another format or none is current.
  ImageDiskEnd GetImageDiskEnd() const { return image_disk_end_; }

  // The header of the current HFE image; version 0, fields -1, when the
  // current image is of another format or none is current.
  HfeHeader GetHfeHeader() const { return hfe_header_; }

  // Where the decoding of the current HFE image stopped (see above); stop
  // kNone, offset and track -1, for another format or none current.
  HfeEnd GetHfeEnd() const { return hfe_end_; }

  // The encoding of the IDs on track index `track` of the current HFE
  // image; kNone for a track without sectors, a track index outside 0 to
  // kTrackCount - 1, and another format.
  HfeTrackEncoding GetHfeTrackEncoding(int track) const;

  // Sets the first and last sector numbers of every track, as used by
  // ReadSectors to step from one sector to the next.  Not checked.
  void SetSectorRange(int first, int last);

  // Steps (track, c, h, r) on to the sector that follows it in a span read:
  // R + 1, or after the last sector number the first sector number of the
  // next track index, which is side 1 of the same cylinder after side 0 and
  // side 0 of the next cylinder after side 1.  The caller guarantees that
  // c, h and r are 0 to 255 and track is below kTrackCount (as they are for
  // any sector found), so that no step overflows.
  void NextSector(int* track, int* c, int* h, int* r) const;

  // Finds, on track index `track` of the current image, the first sector
  // record whose ID is exactly (c, h, r, n) and copies up to `limit` bytes
  // of its data into `dest`.  Returns the number of bytes the file
  // delivered: the smaller of `limit` and the sector's data length, or less
  // where the file ends inside the data.  Returns 0 when there is no file,
  // the track index is outside 0 to kTrackCount - 1, the track is absent or
  // its offset lies outside the image, or no record matches before the scan
  // ends (a short sector header, a sector count of 0, the last record of the
  // track).  Bytes of `dest` past the returned count are left as they were.
  //
  // The caller guarantees limit >= 0 and room for `limit` bytes at `dest`.
  int ReadSector(int track, int c, int h, int r, int n, uint8_t* dest,
                 int limit);

  // As above; when a record matches, *status receives its status byte (also
  // when its data length is 0).  *status is left as it was when none matches.
  // The caller guarantees status is not null.
  int ReadSector(int track, int c, int h, int r, int n, uint8_t* dest,
                 int limit, uint8_t* status);

  // Reads `length` bytes of consecutive sectors, starting with sector
  // (c, h, r, n) on track index `track`, in pieces of 128 << n bytes (the
  // last piece may be shorter).  After the last sector number of a track the
  // span goes on with the first sector number of the next track index, which
  // is side 1 of the same cylinder after side 0, and side 0 of the next
  // cylinder after side 1.
  //
  // Returns the bytes of the whole pieces read: `length` on success, less
  // when a piece could not be read in full.  The bytes of such a short piece
  // that did arrive are in `dest` too, after the counted ones; the rest of
  // `dest` is left as it was.
  //
  // The caller guarantees 0 <= n <= 23, length >= 0 and room for `length`
  // bytes at `dest`, and passes c and h that belong to `track`
  // (c = track / 2, h = track % 2).
  int ReadSectors(int track, int c, int h, int r, int n, uint8_t* dest,
                  int length);

  // As above, and fills *report with what the span met.  The caller
  // guarantees report is not null.
  int ReadSectors(int track, int c, int h, int r, int n, uint8_t* dest,
                  int length, SpanReport* report);

  // As above, and, when `pieces` is not null, replaces its lists with the
  // sectors of the span (see SpanPieces).  Looking up the sectors after
  // where the span stopped reads their tracks' sector headers, not their
  // data.
  int ReadSectors(int track, int c, int h, int r, int n, uint8_t* dest,
                  int length, SpanReport* report, SpanPieces* pieces);

  // Walks the sector records of track index `track` in file order, by the
  // rules of GetSectorIds given room enough: the walk ends at a short sector
  // header or after the record whose position equals its own sector count
  // (a record with a sector count of 0 is walked on), whether or not the
  // file holds the data of the records.  Writes the first `max_records`
  // records to `dest` and returns the number of records walked, which may
  // exceed max_records; 0 when the track cannot be located (see ReadSector).
  // When `end` is not null, *end receives the offset from the image start of
  // the byte after the data of the last record walked (0 when none; for a
  // raw 2D image, the byte after the track's sector 16; for an ImageDisk
  // image, the file offset of the byte after the track's record).
  //
  // The caller guarantees max_records >= 0 and room for that many records.
  int64_t ListTrack(int track, SectorRecord* dest, int max_records,
                    int64_t* end);

  // Writes the IDs of the sector records of track index `track`, in file
  // order, four bytes (C, H, R, N) per record, for as many records as fit
  // in `length` bytes.  Returns the number of bytes written, a multiple of 4;
  // 0 when the track cannot be located (see ReadSector).  The listing ends at
  // a short sector header or after the record whose position equals its own
  // sector count; a record with a sector count of 0 is listed.
  //
  // The caller guarantees length >= 0 and room for `length` bytes at `dest`.
  int GetSectorIds(int track, uint8_t* dest, int length);

  // Where track index `track` of the current image ends: the offset from the
  // image start of the byte after the data of the last sector record that
  // GetSectorIds, given room enough, lists for it.  The data lengths are the
  // ones the sector headers give, whether or not the file holds that many
  // bytes (for an ImageDisk image, see ListTrack).  Returns 0 when the track
  // cannot be located (see ReadSector) or its first sector header is short.
  int64_t GetTrackEnd(int track);

 private:
  // ReaderInternals (reader_internals.h, not installed) holds the helpers
  // of the files that define these members; it is the class's one friend.
  friend struct ReaderInternals;

  // A record the walk of a track met, and where its data lies in the file.
  struct IndexedRecord {
    SectorRecord record;
    int64_t data_pos;
  };

  // What the reader knows of one track of the current image: the first
  // records of its walk, in file order.
  struct TrackIndex {
    bool loaded = false;    // the format's loader has run since SelectImage
    bool ended = false;     // the walk ends after `records`
    int64_t resume = 0;     // file offset of the header after `records`
    int64_t hint_end = -1;  // where the track probably ends; -1: not known
    std::vector<IndexedRecord> records;
  };

  // The open file and its image directory.
  std::FILE* file_;
  int64_t file_size_;  // -1 when not known
  int64_t file_pos_;   // where the stream stands; -1 when not known
  ImageFormat format_;
  int image_count_;
  int image_offsets_[kMaxImages];

  // The span rule (SetSectorRange).
  int first_sector_;
  int last_sector_;

  // The current image: its header's fields, or what its format gives.
  ImageFormat image_format_;
  int image_base_;
  int disk_size_;
  int media_type_;
  int write_protect_;
  int table_length_;
  int track_offsets_[kTrackCount];
  char image_name_[kImageNameSize + 1];
  std::string image_comment_;
  ImageDiskEnd image_disk_end_ = {ImageDiskStop::kNone, -1, -1, -1, -1};
  // The data positions of the current ImageDisk image's compressed sectors,
  // ascending: each holds one byte that fills the sector.
  std::vector<int64_t> filled_at_;
  // The current HFE image (format_hfe.cc): its header and where its
  // decoding stopped, reset by SelectImage; the encoding of each track and
  // its sectors' data, which the records' data positions index, let go of
  // with the tracks.
  HfeHeader hfe_header_ = kNoHfeHeader;
  HfeEnd hfe_end_ = kNoHfeEnd;
  HfeTrackEncoding hfe_encodings_[kTrackCount] = {};  // all kNone
  std::vector<uint8_t> hfe_data_;

  // The track index of the current image.
  TrackIndex tracks_[kTrackCount];
  int64_t indexed_records_;  // held in tracks_, at most kMaxIndexedRecords
  int loaded_tracks_;        // of tracks_
  // The table's entries in ascending order, for the read-ahead; sorted when
  // first needed after SelectImage.
  int32_t sorted_offsets_[kTrackCount];
  bool offsets_sorted_;

  // The read-ahead window: the file's bytes [window_start_,
  // window_start_ + window_length_).
  std::unique_ptr<uint8_t[]> window_;
  int64_t window_capacity_;
  int64_t window_start_;
  int64_t window_length_;
  bool window_at_end_;  // the file ended (or failed) at the window's end
};

}  // namespace diskimage

#endif  // DISKIMAGE_D88_READER_H_
