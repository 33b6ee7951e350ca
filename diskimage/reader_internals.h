// SPDX-License-Identifier: MIT
// The reader's own machinery, shared by the files that define D88Reader's
// operations and not installed: each format's loaders, the record walk with
// the track index (track_index.cc) and the read-ahead window
// (read_ahead.cc).  ReaderInternals is D88Reader's one friend; its static
// functions take the reader they work on.
//
// The member functions are defined by concern: the public operations in
// d88_reader.cc, each input format in a file of its own (format_d88.cc,
// format_raw2d.cc, format_image_disk.cc, format_hfe.cc) that ends in the
// format's description, image_formats.cc the list of them, read_ahead.cc
// the window, and track_index.cc the walk.

#ifndef DISKIMAGE_READER_INTERNALS_H_
#define DISKIMAGE_READER_INTERNALS_H_

#include <cstdint>
#include <vector>

#include "diskimage/d88_reader.h"
#include "diskimage/image_formats.h"

namespace diskimage {

// How the reader reads an image of one format.  The reader calls each
// loader only for a file of the format; `reader` is never null.
struct FormatLoaders {
  // Lists the images of the file just opened; false when it cannot be read
  // at all.
  bool (*list_images)(D88Reader* reader);
  // Makes image `index` (a listed one) current, after SelectImage has reset
  // the image; false when the file no longer holds its fields.
  bool (*select_image)(D88Reader* reader, int index);
  // Whether track index `track` (0 to kTrackCount - 1) of the current image
  // can be located; while the track's index is not loaded yet, starts it
  // (the records it knows, or where the walk of the file begins).
  bool (*load_track)(D88Reader* reader, int track);
  // The file offset of the first track start (or image end) at or after
  // `pos`; -1 when there is none.
  int64_t (*track_start_from)(D88Reader* reader, int64_t pos);
  // The bytes that the current image's records' data positions index, for
  // a format that holds its sectors' data decoded (each record's data lies
  // whole in them); null for a format whose data positions are file
  // offsets.
  const uint8_t* (*held_data)(const D88Reader* reader);
  // True when a track ends where its record in the file does (the track
  // index's resume), whatever its sectors' sizes say; false when it ends
  // after the data of its last record.
  bool track_ends_with_record;
};

// A track record of an ImageDisk file, as its walk reads it
// (format_image_disk.cc).
struct ImageDiskRecord;

struct ReaderInternals {
  using IndexedRecord = D88Reader::IndexedRecord;
  using TrackIndex = D88Reader::TrackIndex;

  // One walk over the records of a track: the position of the next record,
  // where its header lies once the walk runs past the indexed records, and
  // how far to read ahead when bytes must come from the file.
  struct Walk {
    int track;
    int64_t next;
    int64_t pos;
    bool done;
    int64_t ahead;         // bytes worth reading at once; 0: to the track's end
    int64_t fetched_from;  // where the walk first read the file; -1: not yet
  };

  // The format Open reads the file just opened, named `name`, in (see
  // FormatDescription), and whether `format` picks it.
  static const FormatDescription& PickFormat(D88Reader* reader,
                                             const char* name);
  static bool Picks(D88Reader* reader, const FormatDescription& format,
                    const char* name);

  // Closes the file, if any, and forgets its bytes: no images, format kNone.
  static void Close(D88Reader* reader);
  // Forgets every track's records and the bytes read ahead.
  static void ForgetTracks(D88Reader* reader);

  // D88 (format_d88.cc).  The fields of the sector header at `header`
  // (kSectorHeaderSize readable bytes).
  static SectorRecord DecodeSectorHeader(const uint8_t* header);
  static bool ListD88Images(D88Reader* reader);
  static bool SelectD88Image(D88Reader* reader, int index);
  static bool LoadD88Track(D88Reader* reader, int track);

  // Raw 2D (format_raw2d.cc).
  static bool ListRaw2DImage(D88Reader* reader);
  static bool SelectRaw2DImage(D88Reader* reader, int index);
  static bool LoadRaw2DTrack(D88Reader* reader, int track);
  static int64_t Raw2DTrackStartFrom(D88Reader* reader, int64_t pos);

  // ImageDisk (format_image_disk.cc).
  static bool ListImageDiskImage(D88Reader* reader);
  static bool SelectImageDiskImage(D88Reader* reader, int index);
  static bool LoadImageDiskTrack(D88Reader* reader, int track);
  // Reads the whole file of `size` bytes into the window, as far as the
  // file delivers them.
  static void HoldFile(D88Reader* reader, int64_t size);
  // Reads the header text into the image comment; returns the file offset
  // of the first track record, or -1, with *end the file's end, when no
  // 0x1A ends the text.
  static int64_t ReadImageDiskComment(D88Reader* reader, int64_t* end);
  // Walks an ImageDisk file's records from `pos` (after the header) to the
  // end of the file, indexing the track of every record read in full, and
  // sets the media type and the walk's end.
  static void WalkImageDiskRecords(D88Reader* reader, int64_t pos);
  // The steps of that walk, over one track record.  Each read returns false
  // when the walk ends at it, with the walk's end set: the record's header
  // at `pos`, its maps, then its sectors into *records and the data
  // positions of the compressed ones into *filled.
  static bool ReadImageDiskHeader(D88Reader* reader, int64_t pos,
                                  ImageDiskRecord* record);
  static bool ReadImageDiskMaps(D88Reader* reader, ImageDiskRecord* record);
  static bool ReadImageDiskSectors(D88Reader* reader, ImageDiskRecord* record,
                                   std::vector<IndexedRecord>* records,
                                   std::vector<int64_t>* filled);
  // Sets the walk's end for a walk that ends at `record` with `why`, the
  // byte at fault at `at` and its `value`; returns false.
  static bool StopImageDiskWalk(D88Reader* reader,
                                const ImageDiskRecord& record,
                                ImageDiskStop why, int64_t at, int value = -1);
  // Makes *records, of the whole record `record`, its track's index.
  static void IndexImageDiskTrack(D88Reader* reader,
                                  const ImageDiskRecord& record,
                                  std::vector<IndexedRecord>* records,
                                  const std::vector<int64_t>& filled);

  // HFE (format_hfe.cc).  SelectHfeImage reads the header (ReadHfeHeader:
  // false when the decoding stops at it) and decodes every cylinder of the
  // track list (DecodeHfeCylinders); HfeData gives the decoded sectors'
  // data that the records' data positions index.
  static bool ListHfeImage(D88Reader* reader);
  static bool SelectHfeImage(D88Reader* reader, int index);
  static bool LoadHfeTrack(D88Reader* reader, int track);
  static const uint8_t* HfeData(const D88Reader* reader);
  static bool ReadHfeHeader(D88Reader* reader);
  static void DecodeHfeCylinders(D88Reader* reader);
  // Decodes cylinder `cylinder` from the `held` bytes at `blocks` (fewer
  // than it needs when the file ends inside it); false when a limit stops
  // it, with the decoding's end set.
  static bool DecodeHfeCylinder(D88Reader* reader, int cylinder,
                                const uint8_t* blocks, size_t held,
                                uint32_t length, bool whole, int64_t end);

  // The walk (track_index.cc).  Starts a walk of track index `track` of the
  // current image; false when the track cannot be located.
  static bool BeginWalk(D88Reader* reader, int track, int64_t ahead,
                        Walk* walk);
  // The next record of the walk, into *record and *data_pos; false, with
  // both left as they were, when the walk has ended.
  static bool Step(D88Reader* reader, Walk* walk, SectorRecord* record,
                   int64_t* data_pos);
  // The part of Step past the kept records: reads the next header from the
  // file (keeping it while the walk is at the index's end and there is
  // room); false, with the walk ended, where the walk ends.
  static bool StepInFile(D88Reader* reader, Walk* walk, SectorRecord* record,
                         int64_t* data_pos);
  // Moves the walk past the kept records it has not met yet, as Step would;
  // returns how many it passed.
  static int64_t SkipIndexed(D88Reader* reader, Walk* walk);
  // The first record on `track` with ID (c, h, r, n), by ReadSector's rules,
  // and its position in the track's walk (when `position` is not null).
  static bool Find(D88Reader* reader, int track, int c, int h, int r, int n,
                   int64_t ahead, IndexedRecord* found,
                   int64_t* position = nullptr);
  // Copies up to `limit` bytes of the data of `found`, a record of `track`,
  // to `dest`, reading ahead as Fetch does; returns the count the file
  // delivered.
  static int ReadData(D88Reader* reader, int track, const IndexedRecord& found,
                      uint8_t* dest, int limit, int64_t ahead);

  // The span read (d88_reader.cc).  Fills the stop's account of *report
  // for a span that stopped at sector (track, c, h, r, n), which delivered
  // `got` bytes, with `left` sectors of the span from it on; when `pieces`
  // is not null, lists the sectors not read.
  static void StopSpan(D88Reader* reader, int track, int c, int h, int r, int n,
                       int got, int64_t left, SpanReport* report,
                       SpanPieces* pieces);
  // Appends to *list the `count` sectors of
  // a span from (track, c, h, r, n) on, each with the position of the record
  // Find finds for it (see SpanPieces::not_read).
  static void ListNotRead(D88Reader* reader, int track, int c, int h, int r,
                          int n, int64_t count, std::vector<SpanPiece>* list);

  // The window (read_ahead.cc).  Makes the bytes [pos, pos + size)
  // available at Window(pos), reading at least `ahead` bytes (at most
  // kWindowSize) from `pos` when they are not all at hand; an `ahead` of 0
  // reads to the probable end of `track`.  Returns how many of them the file
  // holds (<= size).
  static int Fetch(D88Reader* reader, int64_t pos, int size, int64_t ahead,
                   int track);
  static const uint8_t* Window(const D88Reader* reader, int64_t pos) {
    return reader->window_.get() + (pos - reader->window_start_);
  }
  static bool SeekTo(D88Reader* reader, int64_t pos);
  // The size of the open stream, found at its end; -1 when the stream
  // cannot tell it.  Where the stream stands afterwards is not known.
  static int64_t StreamSize(D88Reader* reader);
  // The file offset at which the records of `track` probably end: the next
  // larger track offset of the table, or the image's end.
  static int64_t TrackHintEnd(D88Reader* reader, int track);
  // Bytes to read ahead from `pos` for a walk to the end of `track`, which
  // BeginWalk has loaded.
  static int64_t TrackAhead(D88Reader* reader, int track, int64_t pos);
  // The file offset of the first track start (or image end) at or after
  // `pos` by the track table; -1 when there is none.
  static int64_t TableTrackStartFrom(D88Reader* reader, int64_t pos);
  // Fills the sorted offsets when they are not filled since SelectImage.
  static void SortOffsets(D88Reader* reader);
};

}  // namespace diskimage

#endif  // DISKIMAGE_READER_INTERNALS_H_
