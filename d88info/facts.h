// SPDX-License-Identifier: MIT
// The facts d88info finds in a file, as plain structures: those of each
// image (header fields, boot label and X1 boot program, tracks and their
// sectors, the files of a Hu-BASIC disk, the cuts of a Disk A) and the
// findings, the places where an image departs from its own usual layout.
// The survey (survey.h) fills them, the checks of findings.h judge them, and
// the text and the JSON report are both written from them, so that both
// give the same facts.
//
// An image is judged by its own shape: the sector count, numbering, sizes
// and density that most of its tracks share.  A finding stands only for what
// can cost data or mislead a reader (see FindingKind); a regular sector count
// and size, interleaved sector numbers, a single-density first track and a
// single-sided image are not findings.

#ifndef D88INFO_FACTS_H_
#define D88INFO_FACTS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "d88info/boot_program.h"
#include "diskimage/d88_reader.h"
#include "tool/cut_table.h"
#include "tool/disk_labels.h"
#include "tool/hubasic.h"

// Sector records examined at most per track: the first ones in file order.
// A sector count of 0 lets a track's walk go on past 65535 records.
constexpr int kMaxExaminedRecords = 65536;
// Sector records kept per track for the report (TrackSurvey::sectors).
constexpr int kMaxListedSectors = 64;

enum class Density { kMfm, kFm, kMixed };

// What the track lines show of a track; equal shapes share a line.
struct TrackShape {
  int64_t sectors;  // records walked
  int min_r, max_r;
  int min_n, max_n;
  Density density;  // FM where a record's density byte is 0x40

  bool operator==(const TrackShape& other) const {
    return sectors == other.sectors && min_r == other.min_r &&
           max_r == other.max_r && min_n == other.min_n &&
           max_n == other.max_n && density == other.density;
  }
};

// A track that can be located and holds at least one record.
// Of a track's examined records: how many the dump marks as unreadable or
// as deleted data, and how many hold fewer or more bytes than their size
// code N says (SectorFitOf).
struct SectorCounts {
  int64_t unreadable = 0;
  int64_t deleted = 0;
  int64_t short_data = 0;
  int64_t long_data = 0;
};

struct TrackSurvey {
  int index;
  int64_t end;  // offset from the image start after its last record's data
  TrackShape shape;
  // The first kMaxListedSectors records, in file order.
  std::vector<diskimage::SectorRecord> sectors;
  // Sector numbers of the records marked as deleted data, in file order.
  std::vector<int> deleted_r;
  SectorCounts counts;  // of all the examined records, listed or not
};

enum class FindingKind {
  // Of one track or several (Finding::tracks).
  kSectorIds,          // IDs whose C or H differ from the track index
  kRepeatedR,          // a sector number more than once on a track
  kMissingR,           // a gap in a track's sector numbers
  kShape,              // a track unlike most tracks of its image
  kDataLength,         // a data length other than 128 << N
  kUnreadable,         // sectors the dump marks as unreadable
  kTrackEnd,           // records that end past the disk size
  kAbsentTrack,        // a track missing between present tracks of its side
  kRecordsUnexamined,  // more records than kMaxExaminedRecords
  // Of the track an ImageDisk record names, or of the image where it names
  // none in range: the record, and what follows it, is not read.
  kRecordsNotRead,
  // Of the whole image (Finding::tracks empty).
  kMediaType,          // a media type the track sizes contradict
  kDiskSizePastTrack,  // the disk size counts bytes after the last track
  kBytesAfterImage,    // the file goes on after the last image
  kDiskSizePastFile,   // the last image is cut short by the end of the file
  // Of a Hu-BASIC file system, naming the file or the sector.
  kFileSystemSector,  // a FAT or directory sector missing, short, unreadable
  kFileChain,         // a chain that breaks off (ChainEnd)
  kFileSize,          // a size the chain's sectors disagree with
  kSharedCluster,     // a cluster in the chains of two files
  kFileData,          // sectors of a file's bytes missing, short, unreadable
  kDirectoryNotRead,  // a sub-directory whose entries are not read
  // Of the whole file.
  kNoImageHeader,  // a non-empty file without a whole image header
};

struct Finding {
  FindingKind kind;
  // The tracks it holds for, in increasing order; empty for the image or the
  // file as a whole.
  std::vector<int> tracks;
  // What it is, as the text report writes it after the tracks, ASCII.
  std::string what;
};

// A finding of one track, before the findings of all tracks are folded
// into Findings.
struct TrackItem {
  int track;
  FindingKind kind;
  std::string what;
};

enum class BootRecord { kRead, kShort, kMissing };

struct CutSurvey {
  const CutEntry* row;
  CutOutcome outcome;  // DecideCut's, of `report`
  // Where the span stopped short and what the short piece delivered, and
  // its unreadable sectors (error_pieces, first error_track and error_r).
  diskimage::SpanReport report;
  // The sectors of the span, those read and those past where it stopped,
  // from the same read.
  diskimage::SpanPieces pieces;
};

struct ImageSurvey {
  int index;
  int offset;
  bool header_read;   // false: nothing below is filled in
  int64_t disk_size;  // the field, unsigned
  int media_type;
  int write_protect;
  std::string name;  // up to 16 bytes
  diskimage::ImageFormat format;
  std::string comment;  // an ImageDisk image's header text
  // An HFE image's header and where its decoding stopped (version 0 and
  // stop kNone for the other formats).
  diskimage::HfeHeader hfe;
  diskimage::HfeEnd hfe_end;
  int table_length;
  BootRecord boot;
  int boot_got;       // bytes of a short boot record
  std::string label;  // kLabelSize bytes when boot == kRead
  Disk disk;
  bool x1_boot;                     // boot == kRead and it is an X1 boot record
  BootProgram boot_program;         // when x1_boot
  std::vector<TrackSurvey> tracks;  // present tracks in index order
  // The shape most tracks share, the first track of each side left out
  // (the earliest of equal counts); has_usual false when no other track is
  // present.
  bool has_usual;
  TrackShape usual;
  // A Hu-BASIC disk of one of the layouts tool/hubasic.h names.
  bool hubasic;
  HuBasicDisk file_system;      // when hubasic
  std::vector<CutSurvey> cuts;  // Disk A only, in cut order
  // In the order the text report writes them: the track findings by their
  // first track, then those of the image.
  std::vector<Finding> findings;
};

struct FileSurvey {
  int64_t size;
  diskimage::ImageFormat format;
  int image_count;
  std::vector<Finding> findings;  // of the file as a whole
};

#endif  // D88INFO_FACTS_H_
