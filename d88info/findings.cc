// SPDX-License-Identifier: MIT
#include "d88info/findings.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "d88info/text_pieces.h"

namespace {

using diskimage::SectorRecord;

// A track holding more sector data than this is of a high-density disk:
// a double-density track holds at most about 6,250 bytes, formatted rarely
// more than 5,120 (5 x 1024, 10 x 512); 26 x 256, 15 x 512, 8 x 1024 and
// 18 x 512 all hold more.
constexpr int64_t kMaxDoubleDensityTrackBytes = 6144;

// Entries listed at most in a list of sector numbers in a finding.
constexpr int kMaxListed = 16;

// The bytes 128 << n, or -1 where that exceeds any data length (65535).
int64_t NominalLength(int n) { return n <= 8 ? int64_t{128} << n : -1; }

std::string NominalText(int n) {
  const int64_t nominal = NominalLength(n);
  return nominal < 0 ? Printf("more than 65535")
                     : Printf("%lld", static_cast<long long>(nominal));
}

// The records of one track as the checks below see them.
struct TrackRecords {
  int track;
  const TrackShape* shape;  // of the examined records
  const SectorRecord* records;
  int examined;
  std::vector<TrackItem>* items;

  void Add(FindingKind kind, std::string what) const {
    items->push_back({track, kind, std::move(what)});
  }
};

// IDs whose C or H differ from the track index: all of them alike, or how
// many and the first.
void CheckSectorIds(const TrackRecords& t) {
  const int c = t.track / 2;
  const int h = t.track % 2;
  int off = 0;
  int first_off = -1;
  bool one_id = true;  // every off record carries the same C and H
  for (int i = 0; i < t.examined; ++i) {
    const SectorRecord& s = t.records[i];
    if (s.c == c && s.h == h) continue;
    if (first_off < 0) {
      first_off = i;
    } else if (s.c != t.records[first_off].c || s.h != t.records[first_off].h) {
      one_id = false;
    }
    ++off;
  }
  if (off == 0) return;
  const SectorRecord& s = t.records[first_off];
  if (off == t.examined && one_id) {
    if (s.c == c) {
      t.Add(FindingKind::kSectorIds, Printf("sector IDs carry H%d", s.h));
    } else if (s.h == h) {
      t.Add(FindingKind::kSectorIds, Printf("sector IDs carry C%d", s.c));
    } else {
      t.Add(FindingKind::kSectorIds,
            Printf("sector IDs carry C%d H%d", s.c, s.h));
    }
  } else {
    t.Add(FindingKind::kSectorIds,
          Printf("%d of %d sector IDs are not C%d H%d, the first C%d H%d R%d",
                 off, t.examined, c, h, s.c, s.h, s.r));
  }
}

// Sector numbers that repeat, and those missing between the least and the
// greatest.
void CheckSectorNumbers(const TrackRecords& t) {
  // Only the numbers from the least to the greatest can repeat or be
  // missing: the counts are kept and looked at over that range alone.
  const int min_r = t.shape->min_r;
  const int max_r = t.shape->max_r;
  int times[256];
  std::fill(times + min_r, times + max_r + 1, 0);
  for (int i = 0; i < t.examined; ++i) ++times[t.records[i].r];
  std::vector<int> missing;
  for (int r = min_r; r <= max_r; ++r) {
    if (times[r] > 1) {
      t.Add(FindingKind::kRepeatedR,
            Printf("R%d appears %d times", r, times[r]));
    } else if (times[r] == 0) {
      missing.push_back(r);
    }
  }
  if (!missing.empty()) {
    t.Add(FindingKind::kMissingR,
          Printf("sector numbers R %d-%d lack R ", min_r, max_r) +
              NumberRuns(missing, kMaxListed));
  }
}

// Data lengths other than 128 << N.
void CheckDataLengths(const TrackRecords& t) {
  int odd = 0;
  int first_odd = -1;
  for (int i = 0; i < t.examined; ++i) {
    if (t.records[i].data_length == NominalLength(t.records[i].n)) continue;
    if (first_odd < 0) first_odd = i;
    ++odd;
  }
  if (odd == 0) return;
  const SectorRecord& s = t.records[first_odd];
  const std::string first =
      Printf("R%d holds %d bytes, N %d means ", s.r, s.data_length, s.n) +
      NominalText(s.n);
  t.Add(FindingKind::kDataLength,
        odd == 1 ? first
                 : Printf("%d sectors hold other than 128 << N bytes, the "
                          "first ",
                          odd) +
                       first);
}

// Sectors the dump marks as unreadable.
void CheckUnreadable(const TrackRecords& t) {
  std::string unreadable;
  int errors = 0;
  for (int i = 0; i < t.examined; ++i) {
    const SectorRecord& s = t.records[i];
    if (!diskimage::IsErrorStatus(s.status)) continue;
    if (errors < kMaxListed) {
      unreadable += Printf("%sR%d: %s (0x%02X)", errors == 0 ? "" : ", ", s.r,
                           StatusName(s.status), s.status);
    } else if (errors == kMaxListed) {
      unreadable += ", ...";
    }
    ++errors;
  }
  if (errors == 0) return;
  t.Add(FindingKind::kUnreadable,
        (errors == 1 ? std::string("unreadable sector ")
                     : Printf("%d unreadable sectors ", errors)) +
            unreadable);
}

// The first and last present track index of each side (index % 2); -1 for
// a side without tracks.
struct SideEnds {
  int first[2] = {-1, -1};
  int last[2] = {-1, -1};

  bool IsFirst(const TrackSurvey& track) const {
    return track.index == first[track.index % 2];
  }
};

// The tracks are in index order.
SideEnds EndsOfSides(const std::vector<TrackSurvey>& tracks) {
  SideEnds ends;
  for (const TrackSurvey& track : tracks) {
    const int side = track.index % 2;
    if (ends.first[side] < 0) ends.first[side] = track.index;
    ends.last[side] = track.index;
  }
  return ends;
}

// The shape most tracks share, the first track of each side left out (boot
// and directory tracks often differ); the earliest of equal counts.  Null
// when no other track is present.
const TrackShape* UsualShape(const std::vector<TrackSurvey>& tracks,
                             const SideEnds& ends) {
  std::vector<std::pair<const TrackShape*, int>> counts;
  for (const TrackSurvey& track : tracks) {
    if (ends.IsFirst(track)) continue;
    auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) {
      return *c.first == track.shape;
    });
    if (it == counts.end()) {
      counts.push_back({&track.shape, 1});
    } else {
      ++it->second;
    }
  }
  const TrackShape* usual = nullptr;
  int most = 0;
  for (const auto& c : counts) {
    if (c.second > most) {
      usual = c.first;
      most = c.second;
    }
  }
  return usual;
}

// Tracks unlike the usual shape, where no repeated or missing sector number
// already says how; the first track of each side is left out.
void CheckShapes(const std::vector<TrackSurvey>& tracks, const SideEnds& ends,
                 const TrackShape* usual, std::vector<TrackItem>* items) {
  if (usual == nullptr) return;
  for (const TrackSurvey& track : tracks) {
    if (ends.IsFirst(track) || track.shape == *usual) continue;
    const bool explained =
        std::any_of(items->begin(), items->end(), [&](const TrackItem& item) {
          return item.track == track.index &&
                 (item.kind == FindingKind::kRepeatedR ||
                  item.kind == FindingKind::kMissingR);
        });
    if (!explained) {
      items->push_back({track.index, FindingKind::kShape,
                        ShapeText(track.shape) + ", unlike most tracks (" +
                            ShapeText(*usual) + ")"});
    }
  }
}

// Tracks missing between present tracks of the same side.
void CheckAbsentTracks(const std::vector<TrackSurvey>& tracks,
                       const SideEnds& ends, int table_length,
                       std::vector<TrackItem>* items) {
  std::vector<bool> present(static_cast<size_t>(table_length), false);
  for (const TrackSurvey& track : tracks) present[track.index] = true;
  for (int side = 0; side < 2; ++side) {
    for (int t = ends.first[side] + 2;
         ends.first[side] >= 0 && t < ends.last[side]; t += 2) {
      if (!present[t]) {
        items->push_back({t, FindingKind::kAbsentTrack,
                          "absent, between present tracks of its side"});
      }
    }
  }
}

// Folds the track findings: one Finding for each kind and text, naming all
// the tracks it holds for, ordered by their first track.
std::vector<Finding> Fold(std::vector<TrackItem> items) {
  std::stable_sort(
      items.begin(), items.end(), [](const TrackItem& a, const TrackItem& b) {
        return a.track != b.track ? a.track < b.track : a.kind < b.kind;
      });
  std::vector<Finding> findings;
  std::map<std::pair<FindingKind, std::string>, size_t> where;
  for (TrackItem& item : items) {
    const auto key = std::make_pair(item.kind, item.what);
    const auto it = where.find(key);
    if (it != where.end()) {
      findings[it->second].tracks.push_back(item.track);
      continue;
    }
    where[key] = findings.size();
    findings.push_back({item.kind, {item.track}, std::move(item.what)});
  }
  return findings;
}

// What a "not read" finding says of the record where an ImageDisk walk
// stopped before the file's end: one of the stops that name a record.
std::string NotReadText(const diskimage::ImageDiskEnd& end) {
  using diskimage::ImageDiskStop;
  const long long from = end.record_offset;
  const long long at = end.offset;
  const std::string rest = ": it and the records after it are not read";
  switch (end.stop) {
    case ImageDiskStop::kNone:
    case ImageDiskStop::kEndOfFile:
    case ImageDiskStop::kNoHeaderEnd:
      break;
    case ImageDiskStop::kCutShort:
      return Printf(
          "the file ends at byte %lld, inside the record from byte "
          "%lld: it is not read",
          at, from);
    case ImageDiskStop::kUnknownMode:
      return Printf("the record from byte %lld has the unknown mode %d", from,
                    end.value) +
             rest;
    case ImageDiskStop::kUnknownSizeCode:
    case ImageDiskStop::kUnknownSectorType:
      return Printf(
                 "the record from byte %lld has the unknown sector %s %d "
                 "at byte %lld",
                 from,
                 end.stop == ImageDiskStop::kUnknownSizeCode ? "size code"
                                                             : "type",
                 end.value, at) +
             rest;
    case ImageDiskStop::kRepeatedTrack:
      return Printf("a second record for it from byte %lld", from) + rest;
    case ImageDiskStop::kTrackOutOfRange:
      return Printf(
                 "the record from byte %lld is for track index %d (C%d "
                 "H%d), past %d",
                 from, end.track, end.track / 2, end.track % 2,
                 diskimage::kTrackCount - 1) +
             rest;
  }
  return "";
}

bool RecordsNotRead(const diskimage::ImageDiskEnd& end, Finding* finding) {
  using diskimage::ImageDiskStop;
  if (end.stop == ImageDiskStop::kNone ||
      end.stop == ImageDiskStop::kEndOfFile) {
    return false;
  }
  if (end.stop == ImageDiskStop::kNoHeaderEnd) {
    finding->what = "no 0x1A ends the header text: no track record is read";
    return true;
  }
  finding->what = NotReadText(end);
  if (end.track >= 0 && end.track < diskimage::kTrackCount) {
    finding->tracks = {end.track};
  }
  return true;
}

// What an HFE file's decoding stopped at, and what it left unread.
std::string HfeStopText(const diskimage::HfeEnd& end) {
  using diskimage::HfeStop;
  const long long at = end.offset;
  const int cylinder = end.track / 2;
  switch (end.stop) {
    case HfeStop::kNone:
    case HfeStop::kEndOfTracks:
      break;
    case HfeStop::kHeaderCut:
      return Printf(
          "the file ends at byte %lld, inside the HFE header: no "
          "track is read",
          at);
    case HfeStop::kBadSides:
      return "the HFE header's side count is not 1 or 2: no track is read";
    case HfeStop::kTrackListCut:
      return Printf(
          "the file ends inside the track list, at the entry of "
          "cylinder %d (byte %lld): it and the cylinders after it "
          "are not read",
          cylinder, at);
    case HfeStop::kTrackPastEnd:
      return Printf(
          "the track list entry of cylinder %d (byte %lld) puts "
          "its data past the file's end: it and the cylinders "
          "after it are not read",
          cylinder, at);
    case HfeStop::kTrackCut:
      return Printf(
          "the file ends at byte %lld, inside the data of "
          "cylinder %d: its tracks are read up to there",
          at, cylinder);
    case HfeStop::kTooManyCylinders:
      return Printf(
          "the track list names cylinders past %d: they are not "
          "read",
          diskimage::kTrackCount / 2 - 1);
    case HfeStop::kDataLimit:
      return Printf(
          "the sectors' data pass %d bytes at track index %d: it "
          "and the tracks after it are not read",
          diskimage::kHfeMaxData, end.track);
    case HfeStop::kRecordLimit:
      return Printf(
          "the records pass %d at track index %d: its first are read, the "
          "tracks after it are not",
          diskimage::kMaxIndexedRecords, end.track);
  }
  return "";
}

// Where an HFE file's decoding stopped before its track list's end.
bool HfeNotRead(const diskimage::HfeEnd& end, Finding* finding) {
  if (end.stop == diskimage::HfeStop::kNone ||
      end.stop == diskimage::HfeStop::kEndOfTracks) {
    return false;
  }
  finding->what = HfeStopText(end);
  if (end.track >= 0 && end.track < diskimage::kTrackCount) {
    finding->tracks = {end.track};
  }
  return true;
}

// A media type that tracks of a high-density size contradict.
void CheckMediaType(const TrackShape* usual, ImageSurvey* image) {
  if (usual == nullptr || usual->min_n != usual->max_n ||
      (image->media_type != diskimage::kMedia2D &&
       image->media_type != diskimage::kMedia2DD)) {
    return;
  }
  const int64_t nominal = NominalLength(usual->min_n);
  const int64_t bytes = usual->sectors * nominal;
  if (nominal <= 0 || bytes <= kMaxDoubleDensityTrackBytes) return;
  image->findings.push_back(
      {FindingKind::kMediaType,
       {},
       Printf("media type 0x%02X (%s), but most tracks hold %lld x %lld "
              "bytes, as on a 2HD disk",
              image->media_type, MediaName(image->media_type),
              static_cast<long long>(usual->sectors),
              static_cast<long long>(nominal))});
}

// A disk size that counts bytes after the end of the last track.
void CheckDiskSizePastTrack(ImageSurvey* image) {
  int64_t last_end = 0;
  int last_track = -1;
  for (const TrackSurvey& track : image->tracks) {
    if (track.end > last_end) {
      last_end = track.end;
      last_track = track.index;
    }
  }
  if (last_track < 0 || last_end >= image->disk_size) return;
  image->findings.push_back(
      {FindingKind::kDiskSizePastTrack,
       {},
       Printf("disk size reaches %lld bytes past the end of track %d",
              static_cast<long long>(image->disk_size - last_end),
              last_track)});
}

// The reader finds each further image where the disk size of the one
// before says, so only the last image can fail to meet what follows it:
// the end of the file.
void CheckFileEnd(int64_t file_size, ImageSurvey* image) {
  const int64_t image_end = image->offset + image->disk_size;
  if (image_end < file_size) {
    image->findings.push_back(
        {FindingKind::kBytesAfterImage,
         {},
         Printf("the file goes on %lld bytes after the last image",
                static_cast<long long>(file_size - image_end))});
  } else if (image_end > file_size) {
    image->findings.push_back(
        {FindingKind::kDiskSizePastFile,
         {},
         Printf("disk size runs %lld bytes past the end of the file",
                static_cast<long long>(image_end - file_size))});
  }
}

}  // namespace

void CheckRecords(const TrackSurvey& track, const SectorRecord* records,
                  int examined, int64_t disk_size,
                  std::vector<TrackItem>* items) {
  const TrackRecords t = {track.index, &track.shape, records, examined, items};
  const int64_t end = track.end;
  const int64_t walked = track.shape.sectors;
  CheckSectorIds(t);
  CheckSectorNumbers(t);
  CheckDataLengths(t);
  CheckUnreadable(t);
  if (end > disk_size) {
    t.Add(FindingKind::kTrackEnd,
          Printf("its records end %lld bytes past the disk size",
                 static_cast<long long>(end - disk_size)));
  }
  if (walked > examined) {
    t.Add(FindingKind::kRecordsUnexamined,
          Printf("%lld records, of which only the first %d are examined",
                 static_cast<long long>(walked), examined));
  }
}

void FindImageFindings(std::vector<TrackItem> items,
                       const diskimage::ImageDiskEnd& records_end,
                       bool last_image, int64_t file_size, ImageSurvey* image) {
  const bool image_disk = image->format == diskimage::ImageFormat::kImageDisk;
  // An HFE image is the one whose decoding has an end.
  const bool hfe = image->hfe_end.stop != diskimage::HfeStop::kNone;
  const SideEnds ends = EndsOfSides(image->tracks);
  const TrackShape* usual = UsualShape(image->tracks, ends);
  image->has_usual = usual != nullptr;
  if (usual != nullptr) image->usual = *usual;
  CheckShapes(image->tracks, ends, usual, &items);
  CheckAbsentTracks(image->tracks, ends, image->table_length, &items);
  Finding not_read = {FindingKind::kRecordsNotRead, {}, ""};
  // Where an ImageDisk file's records, or an HFE file's decoding, stop.
  const bool stopped = image_disk ? RecordsNotRead(records_end, &not_read)
                                  : HfeNotRead(image->hfe_end, &not_read);
  if (stopped && !not_read.tracks.empty()) {
    items.push_back({not_read.tracks[0], not_read.kind, not_read.what});
  }
  image->findings = Fold(std::move(items));
  if (stopped && not_read.tracks.empty()) image->findings.push_back(not_read);
  if (!image_disk && !hfe) {
    CheckMediaType(usual, image);
    CheckDiskSizePastTrack(image);
  }
  if (last_image) CheckFileEnd(file_size, image);
}

SectorFit SectorFitOf(const SectorRecord& s) {
  const int64_t nominal = NominalLength(s.n);
  return {nominal, nominal < 0 || s.data_length < nominal,
          nominal >= 0 && s.data_length > nominal};
}

SectorCounts CountSectors(const SectorRecord* records, int examined) {
  SectorCounts counts;
  for (int i = 0; i < examined; ++i) {
    const SectorRecord& s = records[i];
    const SectorFit fit = SectorFitOf(s);
    if (diskimage::IsErrorStatus(s.status)) ++counts.unreadable;
    if (s.deleted == diskimage::kDeletedMark) ++counts.deleted;
    if (fit.short_data) ++counts.short_data;
    if (fit.long_data) ++counts.long_data;
  }
  return counts;
}
