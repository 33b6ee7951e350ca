// SPDX-License-Identifier: MIT
// The HFE input format: how a file is told to be one, its header and track
// list, and the one walk at SelectImage that decodes every cylinder's cells
// into the records of its two tracks (the decoding is in hfe_decode.cc).
#include <algorithm>
#include <cstring>

#include "diskimage/d88_reader.h"
#include "diskimage/hfe_decode.h"

namespace diskimage {

namespace {

constexpr int kSignatureSize = 8;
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

constexpr HfeHeader kNoHeader = {0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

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

bool D88Reader::IsHfeFile(const char* name) {
  if (!HasNameEnding(name, kHfeNameEnding)) return false;
  if (Fetch(0, kSignatureSize, kSignatureSize, -1) != kSignatureSize) {
    return false;
  }
  return std::memcmp(Window(0), kHfeSignatureV1, kSignatureSize) == 0 ||
         std::memcmp(Window(0), kHfeSignatureV3, kSignatureSize) == 0;
}

bool D88Reader::ListHfeImage() {
  image_offsets_[0] = 0;
  image_count_ = 1;
  return true;
}

void D88Reader::ResetHfe() {
  hfe_header_ = kNoHeader;
  hfe_end_ = {HfeStop::kNone, -1, -1};
}

HfeTrackEncoding D88Reader::GetHfeTrackEncoding(int track) const {
  if (track < 0 || track >= kTrackCount) return HfeTrackEncoding::kNone;
  return hfe_encodings_[track];
}

bool D88Reader::SelectHfeImage() {
  image_format_ = ImageFormat::kHfe;
  image_base_ = 0;
  for (int& offset : track_offsets_) offset = 0;
  table_length_ = kTrackCount;
  write_protect_ = 0;
  std::memset(image_name_, 0, sizeof(image_name_));
  media_type_ = kMedia2D;
  const int64_t size = StreamSize();
  disk_size_ =
      size < 0 ? 0 : static_cast<int>(std::min<int64_t>(size, INT32_MAX));
  if (ReadHfeHeader()) DecodeHfeCylinders();
  // Only cylinders that hold sectors count towards 2DD.
  int holding = 0;
  for (int c = 0; c < kMaxCylinders; ++c) {
    if (!tracks_[c * 2].records.empty() ||
        !tracks_[c * 2 + 1].records.empty()) {
      ++holding;
    }
  }
  if (holding > kMaxCylinders2D) media_type_ = kMedia2DD;
  if (hfe_header_.bit_rate > kHighDensityRate) {
    media_type_ = kMedia2HD;
  }
  return true;
}

bool D88Reader::ReadHfeHeader() {
  const int got = Fetch(0, kHeaderFields, kWindowSize, -1);
  if (got < kHeaderFields) {
    hfe_end_ = {HfeStop::kHeaderCut, got, -1};
    return false;
  }
  const uint8_t* h = Window(0);
  hfe_header_.version = h[kVersion3Byte] == '3' ? 3 : 1;
  hfe_header_.revision = h[kRevisionOffset];
  hfe_header_.cylinders = h[kCylindersOffset];
  hfe_header_.sides = h[kSidesOffset];
  hfe_header_.encoding = h[kEncodingOffset];
  hfe_header_.bit_rate = static_cast<int>(GetLe16(h + kBitRateOffset));
  hfe_header_.rpm = static_cast<int>(GetLe16(h + kRpmOffset));
  hfe_header_.interface_mode = h[kInterfaceOffset];
  hfe_header_.track_list_block =
      static_cast<int>(GetLe16(h + kTrackListOffset));
  hfe_header_.write_allowed = h[kWriteAllowedOffset];
  hfe_header_.step = h[kStepOffset];
  if (hfe_header_.sides < 1 || hfe_header_.sides > 2) {
    hfe_end_ = {HfeStop::kBadSides, kSidesOffset, -1};
    return false;
  }
  return true;
}

void D88Reader::DecodeHfeCylinders() {
  // The track list is copied out: the cylinders' reads move the window.
  const int64_t list_at = hfe_header_.track_list_block * kBlockSize;
  const int cylinders = hfe_header_.cylinders;
  const int listed = Fetch(list_at, cylinders * kEntrySize, kWindowSize, -1);
  std::vector<uint8_t> list(Window(list_at), Window(list_at) + listed);
  int cylinder = 0;
  for (; cylinder < cylinders && cylinder < kMaxCylinders; ++cylinder) {
    const int64_t entry = list_at + cylinder * kEntrySize;
    if ((cylinder + 1) * kEntrySize > listed) {
      hfe_end_ = {HfeStop::kTrackListCut, entry, cylinder * 2};
      break;
    }
    const uint8_t* field = list.data() + cylinder * kEntrySize;
    const int64_t at = GetLe16(field) * kBlockSize;
    const uint32_t length = GetLe16(field + 2);
    const int size = BytesOfSides(length, hfe_header_.sides);
    const int got = size == 0 ? 0 : Fetch(at, size, kWindowSize, -1);
    if (size > 0 && got == 0) {
      hfe_end_ = {HfeStop::kTrackPastEnd, entry, cylinder * 2};
      break;
    }
    const uint8_t* bytes = size == 0 ? nullptr : Window(at);
    if (!DecodeHfeCylinder(cylinder, bytes, static_cast<size_t>(got), length,
                           got == size, at + got)) {
      break;
    }
    if (got < size) {
      hfe_end_ = {HfeStop::kTrackCut, at + got, cylinder * 2};
      break;
    }
  }
  if (hfe_end_.stop == HfeStop::kNone) {
    hfe_end_ = cylinder < cylinders
                   ? HfeEnd{HfeStop::kTooManyCylinders,
                            list_at + cylinder * kEntrySize, cylinder * 2}
                   : HfeEnd{HfeStop::kEndOfTracks, -1, -1};
  }
}

bool D88Reader::DecodeHfeCylinder(int cylinder, const uint8_t* blocks,
                                  size_t held, uint32_t length, bool whole,
                                  int64_t end) {
  hfe::CellTrack cells;
  std::vector<hfe::Sector> sectors;
  for (int side = 0; side < hfe_header_.sides; ++side) {
    const int track = cylinder * 2 + side;
    const bool side_whole = hfe::ReadSide(blocks, held, length, side,
                                          hfe_header_.version == 3, &cells);
    sectors.clear();
    const bool within = hfe::DecodeTrack(cells, whole && side_whole,
                                         kHfeMaxData, &sectors, &hfe_data_);
    // The records kept per image bound a track's too.
    const size_t room =
        static_cast<size_t>(kMaxIndexedRecords - indexed_records_);
    const bool kept = sectors.size() <= room;
    if (!kept) sectors.resize(room);
    TrackIndex& index = tracks_[track];
    index.records.resize(sectors.size());
    for (size_t i = 0; i < sectors.size(); ++i) {
      index.records[i].record =
          RecordOf(sectors[i], static_cast<int>(sectors.size()));
      index.records[i].data_pos = static_cast<int64_t>(sectors[i].offset);
    }
    hfe_encodings_[track] = EncodingOf(sectors);
    index.loaded = true;
    index.ended = true;
    index.resume = end;
    index.hint_end = end;
    indexed_records_ += static_cast<int64_t>(sectors.size());
    ++loaded_tracks_;
    if (!within || !kept) {
      hfe_end_ = {within ? HfeStop::kRecordLimit : HfeStop::kDataLimit,
                  end - static_cast<int64_t>(held), track};
      return false;
    }
  }
  return true;
}

bool D88Reader::LoadHfeTrack(int, TrackIndex* index) {
  // SelectImage decoded every track the file holds.
  return index->loaded;
}

}  // namespace diskimage
