// SPDX-License-Identifier: MIT
// The HFE input format: how a file is told to be one, its header and track
// list, and the one walk at SelectImage that decodes every cylinder's cells
// into the records of its two tracks (the decoding is in hfe_decode.cc),
// and its description.
#include <algorithm>
#include <cstring>

#include "diskimage/d88_reader.h"
#include "diskimage/hfe_decode.h"
#include "diskimage/image_formats.h"
#include "diskimage/reader_internals.h"

namespace diskimage {

namespace {

constexpr int kVersion3Byte = 7;  // '3' in "HXCHFEV3", 'E' in "HXCPICFE"

// Header fields.
constexpr int kRevisionOffset = 8;
constexpr int kCylindersOffset = 9;
constexpr int kSidesOffset = 10;
constexpr int kEncodingOffset = 11;
constexpr int kBitRateOffset = 12;
constexpr int kRpmOffset = 14;
constexpr int kInterfaceOffset = 16;
constexpr int kTrackListOffset = 18;
constexpr int kWriteAllowedOffset = 20;
constexpr int kStepOffset = 21;
constexpr int kHeaderFields = 22;  // bytes holding the fields above

constexpr int64_t kBlockSize = 512;
constexpr int kEntrySize = 4;  // track list: block (2 bytes), length (2)
constexpr int kHalfBlock = 256;
constexpr int kMaxCylinders = kTrackCount / 2;

// Above this bit rate a disk is 2HD; with more cylinders holding sectors
// than this, 2DD.
constexpr int kHighDensityRate = 400;
constexpr int kMaxCylinders2D = 42;

// The bytes of a cylinder's blocks up to the last byte of its last side,
// for a track list entry of `length` bytes (both sides): the padding after
// it need not be in the file.
int BytesOfSides(uint32_t length, int sides) {
  const int side_bytes = static_cast<int>(length / 2);
  if (side_bytes == 0) return 0;
  const int last =
      (side_bytes - 1) / kHalfBlock * static_cast<int>(kBlockSize) +
      (sides - 1) * kHalfBlock + (side_bytes - 1) % kHalfBlock;
  return last + 1;
}

// The record of a decoded sector on a track of `count` records.
SectorRecord RecordOf(const hfe::Sector& s, int count) {
  return {s.c,       s.h,      s.r,
          s.n,       count,    static_cast<uint8_t>(s.fm ? kDensityFm : 0),
          s.deleted, s.status, static_cast<int>(s.length)};
}

HfeTrackEncoding EncodingOf(const std::vector<hfe::Sector>& sectors) {
  bool mfm = false, fm = false;
  for (const hfe::Sector& s : sectors) (s.fm ? fm : mfm) = true;
  return mfm && fm ? HfeTrackEncoding::kMixed
         : mfm     ? HfeTrackEncoding::kMfm
         : fm      ? HfeTrackEncoding::kFm
                   : HfeTrackEncoding::kNone;
}

}  // namespace

bool ReaderInternals::ListHfeImage(D88Reader* reader) {
  reader->image_offsets_[0] = 0;
  reader->image_count_ = 1;
  return true;
}

HfeTrackEncoding D88Reader::GetHfeTrackEncoding(int track) const {
  if (track < 0 || track >= kTrackCount) return HfeTrackEncoding::kNone;
  return hfe_encodings_[track];
}

bool ReaderInternals::SelectHfeImage(D88Reader* reader, int) {
  reader->image_format_ = ImageFormat::kHfe;
  reader->image_base_ = 0;
  for (int& offset : reader->track_offsets_) offset = 0;
  reader->table_length_ = kTrackCount;
  reader->write_protect_ = 0;
  std::memset(reader->image_name_, 0, sizeof(reader->image_name_));
  reader->media_type_ = kMedia2D;
  const int64_t size = StreamSize(reader);
  reader->disk_size_ =
      size < 0 ? 0 : static_cast<int>(std::min<int64_t>(size, INT32_MAX));
  if (ReadHfeHeader(reader)) DecodeHfeCylinders(reader);
  // Only cylinders that hold sectors count towards 2DD.
  int holding = 0;
  for (int c = 0; c < kMaxCylinders; ++c) {
    if (!reader->tracks_[c * 2].records.empty() ||
        !reader->tracks_[c * 2 + 1].records.empty()) {
      ++holding;
    }
  }
  if (holding > kMaxCylinders2D) reader->media_type_ = kMedia2DD;
  if (reader->hfe_header_.bit_rate > kHighDensityRate) {
    reader->media_type_ = kMedia2HD;
  }
  return true;
}

bool ReaderInternals::ReadHfeHeader(D88Reader* reader) {
  HfeHeader& header = reader->hfe_header_;
  const int got = Fetch(reader, 0, kHeaderFields, kWindowSize, -1);
  if (got < kHeaderFields) {
    reader->hfe_end_ = {HfeStop::kHeaderCut, got, -1};
    return false;
  }
  const uint8_t* h = Window(reader, 0);
  header.version = h[kVersion3Byte] == '3' ? 3 : 1;
  header.revision = h[kRevisionOffset];
  header.cylinders = h[kCylindersOffset];
  header.sides = h[kSidesOffset];
  header.encoding = h[kEncodingOffset];
  header.bit_rate = static_cast<int>(GetLe16(h + kBitRateOffset));
  header.rpm = static_cast<int>(GetLe16(h + kRpmOffset));
  header.interface_mode = h[kInterfaceOffset];
  header.track_list_block = static_cast<int>(GetLe16(h + kTrackListOffset));
  header.write_allowed = h[kWriteAllowedOffset];
  header.step = h[kStepOffset];
  if (header.sides < 1 || header.sides > 2) {
    reader->hfe_end_ = {HfeStop::kBadSides, kSidesOffset, -1};
    return false;
  }
  return true;
}

void ReaderInternals::DecodeHfeCylinders(D88Reader* reader) {
  HfeEnd& end = reader->hfe_end_;
  // The track list is copied out: the cylinders' reads move the window.
  const int64_t list_at = reader->hfe_header_.track_list_block * kBlockSize;
  const int cylinders = reader->hfe_header_.cylinders;
  const int listed =
      Fetch(reader, list_at, cylinders * kEntrySize, kWindowSize, -1);
  std::vector<uint8_t> list(Window(reader, list_at),
                            Window(reader, list_at) + listed);
  int cylinder = 0;
  for (; cylinder < cylinders && cylinder < kMaxCylinders; ++cylinder) {
    const int64_t entry = list_at + cylinder * kEntrySize;
    if ((cylinder + 1) * kEntrySize > listed) {
      end = {HfeStop::kTrackListCut, entry, cylinder * 2};
      break;
    }
    const uint8_t* field = list.data() + cylinder * kEntrySize;
    const int64_t at = GetLe16(field) * kBlockSize;
    const uint32_t length = GetLe16(field + 2);
    const int size = BytesOfSides(length, reader->hfe_header_.sides);
    const int got = size == 0 ? 0 : Fetch(reader, at, size, kWindowSize, -1);
    if (size > 0 && got == 0) {
      end = {HfeStop::kTrackPastEnd, entry, cylinder * 2};
      break;
    }
    const uint8_t* bytes = size == 0 ? nullptr : Window(reader, at);
    if (!DecodeHfeCylinder(reader, cylinder, bytes, static_cast<size_t>(got),
                           length, got == size, at + got)) {
      break;
    }
    if (got < size) {
      end = {HfeStop::kTrackCut, at + got, cylinder * 2};
      break;
    }
  }
  if (end.stop == HfeStop::kNone) {
    end = cylinder < cylinders
              ? HfeEnd{HfeStop::kTooManyCylinders,
                       list_at + cylinder * kEntrySize, cylinder * 2}
              : HfeEnd{HfeStop::kEndOfTracks, -1, -1};
  }
}

bool ReaderInternals::DecodeHfeCylinder(D88Reader* reader, int cylinder,
                                        const uint8_t* blocks, size_t held,
                                        uint32_t length, bool whole,
                                        int64_t end) {
  const HfeHeader& header = reader->hfe_header_;
  hfe::CellTrack cells;
  std::vector<hfe::Sector> sectors;
  for (int side = 0; side < header.sides; ++side) {
    const int track = cylinder * 2 + side;
    const bool side_whole =
        hfe::ReadSide(blocks, held, length, side, header.version == 3, &cells);
    sectors.clear();
    const bool within = hfe::DecodeTrack(
        cells, whole && side_whole, kHfeMaxData, &sectors, &reader->hfe_data_);
    // The records kept per image bound a track's too.
    const size_t room =
        static_cast<size_t>(kMaxIndexedRecords - reader->indexed_records_);
    const bool kept = sectors.size() <= room;
    if (!kept) sectors.resize(room);
    TrackIndex& index = reader->tracks_[track];
    index.records.resize(sectors.size());
    for (size_t i = 0; i < sectors.size(); ++i) {
      index.records[i].record =
          RecordOf(sectors[i], static_cast<int>(sectors.size()));
      index.records[i].data_pos = static_cast<int64_t>(sectors[i].offset);
    }
    reader->hfe_encodings_[track] = EncodingOf(sectors);
    index.loaded = true;
    index.ended = true;
    index.resume = end;
    index.hint_end = end;
    reader->indexed_records_ += static_cast<int64_t>(sectors.size());
    ++reader->loaded_tracks_;
    if (!within || !kept) {
      reader->hfe_end_ = {within ? HfeStop::kRecordLimit : HfeStop::kDataLimit,
                          end - static_cast<int64_t>(held), track};
      return false;
    }
  }
  return true;
}

bool ReaderInternals::LoadHfeTrack(D88Reader* reader, int track) {
  // SelectImage decoded every track the file holds.
  return reader->tracks_[track].loaded;
}

const uint8_t* ReaderInternals::HfeData(const D88Reader* reader) {
  return reader->hfe_data_.data();
}

namespace {

const char* const kHfeEndings[] = {".hfe", nullptr};
const char* const kHfeSignatures[] = {"HXCPICFE", "HXCHFEV3", nullptr};

const FormatLoaders kHfeLoaders = {
    ReaderInternals::ListHfeImage,
    ReaderInternals::SelectHfeImage,
    ReaderInternals::LoadHfeTrack,
    ReaderInternals::TableTrackStartFrom,
    ReaderInternals::HfeData,  // the sectors' data, decoded
    true,                      // a track ends where its cylinder's blocks do
};

}  // namespace

// A file named ".hfe" whose first eight bytes are a version's signature.
extern const FormatDescription kHfeFormat = {
    ImageFormat::kHfe,
    "HFE",
    "an HFE file",
    kHfeEndings,
    ".hfe",
    -1,  // any size
    kHfeSignatures,
    {0, 0, 0, 0},  // the track list gives its own
    &kHfeLoaders,
};

}  // namespace diskimage
