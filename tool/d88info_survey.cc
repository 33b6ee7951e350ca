// SPDX-License-Identifier: MIT
#include "tool/d88info_survey.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <utility>

namespace {

using diskimage::SectorRecord;

// The sector range of the span reads, as d88cut sets it.
constexpr int kFirstSector = 1;
constexpr int kLastSector = 16;
constexpr int kSectorSize = 256;  // bytes of a cut's sector (N 1)

// A track holding more sector data than this is of a high-density disk:
// a double-density track holds at most about 6,250 bytes, formatted rarely
// more than 5,120 (5 x 1024, 10 x 512); 26 x 256, 15 x 512, 8 x 1024 and
// 18 x 512 all hold more.
constexpr int64_t kMaxDoubleDensityTrackBytes = 6144;

// Entries listed at most in a list of sector numbers in a finding.
constexpr int kMaxListed = 16;

// The scratch listing of one track's records.
SectorRecord g_records[kMaxExaminedRecords];

std::string Printf(const char* format, ...)
    __attribute__((format(printf, 1, 2)));

std::string Printf(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  return text;
}

// "3", "1-4", "1-4, 7, 9-10" for increasing numbers, at most kMaxListed
// runs, then ", ...".
std::string Runs(const std::vector<int>& numbers) {
  std::string text;
  int runs = 0;
  for (size_t i = 0; i < numbers.size();) {
    size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
    if (runs == kMaxListed) {
      text += ", ...";
      break;
    }
    if (runs > 0) text += ", ";
    text += numbers[i] == numbers[j] ? Printf("%d", numbers[i])
                                     : Printf("%d-%d", numbers[i], numbers[j]);
    ++runs;
    i = j + 1;
  }
  return text;
}

std::string ShapeText(const TrackShape& shape) {
  std::string text =
      Printf("%lld sector%s, R ", static_cast<long long>(shape.sectors),
             shape.sectors == 1 ? "" : "s");
  text += shape.min_r == shape.max_r
              ? Printf("%d", shape.min_r)
              : Printf("%d-%d", shape.min_r, shape.max_r);
  text += shape.min_n == shape.max_n
              ? Printf(", N %d", shape.min_n)
              : Printf(", N %d-%d", shape.min_n, shape.max_n);
  if (shape.density == Density::kFm) text += ", FM";
  if (shape.density == Density::kMixed) text += ", FM and MFM";
  return text;
}

// The bytes 128 << n, or -1 where that exceeds any data length (65535).
int64_t NominalLength(int n) { return n <= 8 ? int64_t{128} << n : -1; }

std::string NominalText(int n) {
  const int64_t nominal = NominalLength(n);
  return nominal < 0 ? Printf("more than 65535")
                     : Printf("%lld", static_cast<long long>(nominal));
}

struct TrackItem {
  int track;
  FindingKind kind;
  std::string what;
};

// Examines the `examined` records in g_records of track `t` and adds its
// findings to *items.
void CheckRecords(int t, int64_t walked, int examined, int64_t end,
                  int64_t disk_size, std::vector<TrackItem>* items) {
  const int c = t / 2;
  const int h = t % 2;
  const auto add = [&](FindingKind kind, std::string what) {
    items->push_back({t, kind, std::move(what)});
  };

  int off = 0;
  int first_off = -1;
  bool one_id = true;  // every off record carries the same C and H
  for (int i = 0; i < examined; ++i) {
    const SectorRecord& s = g_records[i];
    if (s.c == c && s.h == h) continue;
    if (first_off < 0) {
      first_off = i;
    } else if (s.c != g_records[first_off].c || s.h != g_records[first_off].h) {
      one_id = false;
    }
    ++off;
  }
  if (off > 0) {
    const SectorRecord& s = g_records[first_off];
    if (off == examined && one_id) {
      if (s.c == c) {
        add(FindingKind::kSectorIds, Printf("sector IDs carry H%d", s.h));
      } else if (s.h == h) {
        add(FindingKind::kSectorIds, Printf("sector IDs carry C%d", s.c));
      } else {
        add(FindingKind::kSectorIds,
            Printf("sector IDs carry C%d H%d", s.c, s.h));
      }
    } else {
      add(FindingKind::kSectorIds,
          Printf("%d of %d sector IDs are not C%d H%d, the first C%d H%d R%d",
                 off, examined, c, h, s.c, s.h, s.r));
    }
  }

  // Only the numbers from the least to the greatest can repeat or be
  // missing: the counts are kept and looked at over that range alone.
  int min_r = 255;
  int max_r = 0;
  for (int i = 0; i < examined; ++i) {
    min_r = std::min<int>(min_r, g_records[i].r);
    max_r = std::max<int>(max_r, g_records[i].r);
  }
  int times[256];
  std::fill(times + min_r, times + max_r + 1, 0);
  for (int i = 0; i < examined; ++i) ++times[g_records[i].r];
  std::vector<int> missing;
  for (int r = min_r; r <= max_r; ++r) {
    if (times[r] > 1) {
      add(FindingKind::kRepeatedR, Printf("R%d appears %d times", r, times[r]));
    } else if (times[r] == 0) {
      missing.push_back(r);
    }
  }
  if (!missing.empty()) {
    add(FindingKind::kMissingR,
        Printf("sector numbers R %d-%d lack R ", min_r, max_r) + Runs(missing));
  }

  int odd = 0;
  int first_odd = -1;
  for (int i = 0; i < examined; ++i) {
    if (g_records[i].data_length == NominalLength(g_records[i].n)) continue;
    if (first_odd < 0) first_odd = i;
    ++odd;
  }
  if (odd > 0) {
    const SectorRecord& s = g_records[first_odd];
    const std::string first =
        Printf("R%d holds %d bytes, N %d means ", s.r, s.data_length, s.n) +
        NominalText(s.n);
    add(FindingKind::kDataLength,
        odd == 1 ? first
                 : Printf("%d sectors hold other than 128 << N bytes, the "
                          "first ",
                          odd) +
                       first);
  }

  std::string unreadable;
  int errors = 0;
  for (int i = 0; i < examined; ++i) {
    const SectorRecord& s = g_records[i];
    if (!diskimage::IsErrorStatus(s.status)) continue;
    if (errors < kMaxListed) {
      unreadable += Printf("%sR%d: %s (0x%02X)", errors == 0 ? "" : ", ", s.r,
                           StatusName(s.status), s.status);
    } else if (errors == kMaxListed) {
      unreadable += ", ...";
    }
    ++errors;
  }
  if (errors > 0) {
    add(FindingKind::kUnreadable,
        (errors == 1 ? std::string("unreadable sector ")
                     : Printf("%d unreadable sectors ", errors)) +
            unreadable);
  }

  if (end > disk_size) {
    add(FindingKind::kTrackEnd,
        Printf("its records end %lld bytes past the disk size",
               static_cast<long long>(end - disk_size)));
  }
  if (walked > examined) {
    add(FindingKind::kRecordsUnexamined,
        Printf("%lld records, of which only the first %d are examined",
               static_cast<long long>(walked), examined));
  }
}

// What an ImageDisk image's walk of its records met, when it stopped before
// the end of the file: the finding's text, and the track when the record
// names one in range.  False when every record was read.
bool RecordsNotRead(const diskimage::ImageDiskEnd& end, Finding* finding) {
  using diskimage::ImageDiskStop;
  const long long from = end.record_offset;
  const long long at = end.offset;
  const char kRest[] = ": it and the records after it are not read";
  std::string what;
  switch (end.stop) {
    case ImageDiskStop::kNone:
    case ImageDiskStop::kEndOfFile:
      return false;
    case ImageDiskStop::kNoHeaderEnd:
      finding->what = "no 0x1A ends the header text: no track record is read";
      return true;
    case ImageDiskStop::kCutShort:
      what = Printf(
          "the file ends at byte %lld, inside the record from byte "
          "%lld: it is not read",
          at, from);
      break;
    case ImageDiskStop::kUnknownMode:
      what = Printf("the record from byte %lld has the unknown mode %d", from,
                    end.value) +
             kRest;
      break;
    case ImageDiskStop::kUnknownSizeCode:
    case ImageDiskStop::kUnknownSectorType:
      what = Printf(
                 "the record from byte %lld has the unknown sector %s %d "
                 "at byte %lld",
                 from,
                 end.stop == ImageDiskStop::kUnknownSizeCode ? "size code"
                                                             : "type",
                 end.value, at) +
             kRest;
      break;
    case ImageDiskStop::kRepeatedTrack:
      what = Printf("a second record for it from byte %lld", from) + kRest;
      break;
    case ImageDiskStop::kTrackOutOfRange:
      what = Printf(
                 "the record from byte %lld is for track index %d (C%d "
                 "H%d), past %d",
                 from, end.track, end.track / 2, end.track % 2,
                 diskimage::kTrackCount - 1) +
             kRest;
      break;
  }
  finding->what = what;
  if (end.track >= 0 && end.track < diskimage::kTrackCount) {
    finding->tracks = {end.track};
  }
  return true;
}

TrackShape ShapeOf(int64_t walked, int examined) {
  TrackShape shape = {walked, 255, 0, 255, 0, Density::kMfm};
  int fm = 0;
  for (int i = 0; i < examined; ++i) {
    const SectorRecord& s = g_records[i];
    shape.min_r = std::min<int>(shape.min_r, s.r);
    shape.max_r = std::max<int>(shape.max_r, s.r);
    shape.min_n = std::min<int>(shape.min_n, s.n);
    shape.max_n = std::max<int>(shape.max_n, s.n);
    if (s.density == diskimage::kDensityFm) ++fm;
  }
  if (fm == examined) shape.density = Density::kFm;
  if (fm > 0 && fm < examined) shape.density = Density::kMixed;
  return shape;
}

// The shape most tracks share, the first track of each side left out (boot
// and directory tracks often differ); the earliest of equal counts.  Null
// when no other track is present.
const TrackShape* UsualShape(const std::vector<TrackSurvey>& tracks) {
  int first_of_side[2] = {-1, -1};
  for (const TrackSurvey& track : tracks) {
    if (first_of_side[track.index % 2] < 0) {
      first_of_side[track.index % 2] = track.index;
    }
  }
  std::vector<std::pair<const TrackShape*, int>> counts;
  for (const TrackSurvey& track : tracks) {
    if (track.index == first_of_side[track.index % 2]) continue;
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

}  // namespace

const char* FindingKindName(FindingKind kind) {
  switch (kind) {
    case FindingKind::kSectorIds:
      return "sector_ids";
    case FindingKind::kRepeatedR:
      return "repeated_sector_number";
    case FindingKind::kMissingR:
      return "missing_sector_numbers";
    case FindingKind::kShape:
      return "track_shape";
    case FindingKind::kDataLength:
      return "data_length";
    case FindingKind::kUnreadable:
      return "unreadable_sectors";
    case FindingKind::kTrackEnd:
      return "records_past_disk_size";
    case FindingKind::kAbsentTrack:
      return "absent_track";
    case FindingKind::kRecordsUnexamined:
      return "records_unexamined";
    case FindingKind::kRecordsNotRead:
      return "records_not_read";
    case FindingKind::kMediaType:
      return "media_type";
    case FindingKind::kDiskSizePastTrack:
      return "disk_size_past_last_track";
    case FindingKind::kBytesAfterImage:
      return "bytes_after_last_image";
    case FindingKind::kDiskSizePastFile:
      return "disk_size_past_end_of_file";
    case FindingKind::kNoImageHeader:
      return "no_image_header";
  }
  return "unknown";
}

const char* StatusName(uint8_t status) {
  switch (status) {
    case diskimage::kStatusIdCrcError:
      return "ID CRC error";
    case diskimage::kStatusDataCrcError:
      return "data CRC error";
    case diskimage::kStatusNoAddressMark:
      return "no address mark";
    case diskimage::kStatusNoDataMark:
      return "no data mark";
    case diskimage::kStatusNormal:
      return "normal";
    case diskimage::kStatusDeletedData:
      return "deleted data";
    default:
      return "other";
  }
}

const char* MediaName(int type) {
  switch (type) {
    case diskimage::kMedia2D:
      return "2D";
    case diskimage::kMedia2DD:
      return "2DD";
    case diskimage::kMedia2HD:
      return "2HD";
    default:
      return "unknown";
  }
}

bool SurveyFile(const char* path, FileSurvey* file) {
  if (!g_reader.Open(path)) return false;
  std::FILE* stream = std::fopen(path, "rb");
  if (stream == nullptr) return false;
  long size = -1;
  if (std::fseek(stream, 0, SEEK_END) == 0) size = std::ftell(stream);
  std::fclose(stream);
  if (size < 0) return false;
  SurveyOpenFile(size, file);
  return true;
}

void SurveyOpenFile(int64_t size, FileSurvey* file) {
  file->size = size;
  file->format = g_reader.GetFormat();
  file->image_count = g_reader.GetImageCount();
  file->findings.clear();
  if (file->image_count == 0 && size > 0) {
    file->findings.push_back({FindingKind::kNoImageHeader,
                              {},
                              "the file holds no whole image header"});
  }
}

void SurveyImage(int index, int64_t file_size, ImageSurvey* image) {
  *image = ImageSurvey{};
  image->index = index;
  image->offset = g_reader.GetImageOffset(index);
  image->header_read = g_reader.SelectImage(index);
  if (!image->header_read) return;

  // The disk size field is unsigned in the file; the reader's signed view
  // converts back without loss.
  const int64_t disk_size = static_cast<uint32_t>(g_reader.GetDiskSize());
  image->disk_size = disk_size;
  image->media_type = g_reader.GetMediaType();
  image->write_protect = g_reader.GetWriteProtect();
  image->name = g_reader.GetImageName();
  image->format = g_reader.GetFormat();
  image->comment = g_reader.GetImageComment();
  image->table_length = g_reader.GetTrackTableLength();
  const bool image_disk = image->format == diskimage::ImageFormat::kImageDisk;

  // One walk per track: each track's records are listed once, and every
  // fact and finding of the track comes from that listing.
  std::vector<TrackItem> items;
  image->tracks.reserve(static_cast<size_t>(image->table_length));
  for (int t = 0; t < image->table_length; ++t) {
    int64_t end = 0;
    const int64_t walked =
        g_reader.ListTrack(t, g_records, kMaxExaminedRecords, &end);
    if (walked == 0) continue;
    const int examined =
        static_cast<int>(std::min<int64_t>(walked, kMaxExaminedRecords));
    TrackSurvey track;
    track.index = t;
    track.end = end;
    track.shape = ShapeOf(walked, examined);
    track.sectors.assign(g_records,
                         g_records + std::min(examined, kMaxListedSectors));
    for (int i = 0; i < examined; ++i) {
      if (g_records[i].deleted == diskimage::kDeletedMark) {
        track.deleted_r.push_back(g_records[i].r);
      }
    }
    image->tracks.push_back(std::move(track));
    CheckRecords(t, walked, examined, end, disk_size, &items);
  }

  // The boot record, read into g_diskBuffer as d88cut reads it, after the
  // walks: the first walk of track 0 reads the track at once, where a span
  // would read its headers one by one.
  g_reader.SetSectorRange(kFirstSector, kLastSector);
  if (g_reader.ReadSectors(0, 0, 0, 1, 1, g_diskBuffer, kBootRecordSize) ==
      kBootRecordSize) {
    image->boot = BootRecord::kRead;
    image->label.assign(
        reinterpret_cast<const char*>(g_diskBuffer) + kLabelOffset, kLabelSize);
    image->disk = RecognizeDisk(g_diskBuffer);
  } else {
    image->boot_got =
        g_reader.ReadSector(0, 0, 0, 1, 1, g_diskBuffer, kBootRecordSize);
    image->boot =
        image->boot_got == 0 ? BootRecord::kMissing : BootRecord::kShort;
    image->disk = Disk::kNeither;
  }

  // Tracks unlike the usual shape, where no repeated or missing sector
  // number already says how.
  const TrackShape* usual = UsualShape(image->tracks);
  int first_of_side[2] = {-1, -1};
  int last_of_side[2] = {-1, -1};
  for (const TrackSurvey& track : image->tracks) {
    const int side = track.index % 2;
    if (first_of_side[side] < 0) first_of_side[side] = track.index;
    last_of_side[side] = track.index;
    if (usual == nullptr || track.index == first_of_side[side] ||
        track.shape == *usual) {
      continue;
    }
    const bool explained =
        std::any_of(items.begin(), items.end(), [&](const TrackItem& item) {
          return item.track == track.index &&
                 (item.kind == FindingKind::kRepeatedR ||
                  item.kind == FindingKind::kMissingR);
        });
    if (!explained) {
      items.push_back({track.index, FindingKind::kShape,
                       ShapeText(track.shape) + ", unlike most tracks (" +
                           ShapeText(*usual) + ")"});
    }
  }

  // Tracks missing between present tracks of the same side.
  std::vector<bool> present(static_cast<size_t>(image->table_length), false);
  for (const TrackSurvey& track : image->tracks) present[track.index] = true;
  for (int side = 0; side < 2; ++side) {
    for (int t = first_of_side[side] + 2;
         first_of_side[side] >= 0 && t < last_of_side[side]; t += 2) {
      if (!present[t]) {
        items.push_back({t, FindingKind::kAbsentTrack,
                         "absent, between present tracks of its side"});
      }
    }
  }
  // Where an ImageDisk file's records stop before its end.
  Finding not_read = {FindingKind::kRecordsNotRead, {}, ""};
  const bool stopped =
      image_disk && RecordsNotRead(g_reader.GetImageDiskEnd(), &not_read);
  if (stopped && !not_read.tracks.empty()) {
    items.push_back({not_read.tracks[0], not_read.kind, not_read.what});
  }
  image->findings = Fold(std::move(items));
  if (stopped && not_read.tracks.empty()) image->findings.push_back(not_read);

  // A media type that tracks of a high-density size contradict; an
  // ImageDisk file records none, the reader derives it from the tracks.
  if (!image_disk && usual != nullptr && usual->min_n == usual->max_n &&
      (image->media_type == diskimage::kMedia2D ||
       image->media_type == diskimage::kMedia2DD)) {
    const int64_t nominal = NominalLength(usual->min_n);
    const int64_t bytes = usual->sectors * nominal;
    if (nominal > 0 && bytes > kMaxDoubleDensityTrackBytes) {
      image->findings.push_back(
          {FindingKind::kMediaType,
           {},
           Printf("media type 0x%02X (%s), but most tracks hold %lld x %lld "
                  "bytes, as on a 2HD disk",
                  image->media_type, MediaName(image->media_type),
                  static_cast<long long>(usual->sectors),
                  static_cast<long long>(nominal))});
    }
  }

  int64_t last_end = 0;
  int last_track = -1;
  for (const TrackSurvey& track : image->tracks) {
    if (track.end > last_end) {
      last_end = track.end;
      last_track = track.index;
    }
  }
  // An ImageDisk image's size is its file's, whatever its records hold.
  if (!image_disk && last_track >= 0 && last_end < disk_size) {
    image->findings.push_back(
        {FindingKind::kDiskSizePastTrack,
         {},
         Printf("disk size reaches %lld bytes past the end of track %d",
                static_cast<long long>(disk_size - last_end), last_track)});
  }

  // The reader finds each further image where the disk size of the one
  // before says, so only the last image can fail to meet what follows it:
  // the end of the file.
  const int64_t image_end = image->offset + disk_size;
  if (index + 1 == g_reader.GetImageCount() && image_end != file_size) {
    if (image_end < file_size) {
      image->findings.push_back(
          {FindingKind::kBytesAfterImage,
           {},
           Printf("the file goes on %lld bytes after the last image",
                  static_cast<long long>(file_size - image_end))});
    } else {
      image->findings.push_back(
          {FindingKind::kDiskSizePastFile,
           {},
           Printf("disk size runs %lld bytes past the end of the file",
                  static_cast<long long>(image_end - file_size))});
    }
  }

  if (image->disk != Disk::kDiskA) return;
  for (const CutEntry* row = kCutTable; row->length != 0; ++row) {
    CutSurvey cut = {};
    cut.row = row;
    g_reader.ReadSectors(row->track, row->track / 2, row->track % 2,
                         row->sector, 1, g_diskBuffer, row->length,
                         &cut.report);
    if (cut.report.whole == row->length) {
      cut.outcome = CutOutcome::kReads;
    } else {
      cut.outcome =
          cut.report.whole == 0 ? CutOutcome::kSkipped : CutOutcome::kPadded;
      cut.want = std::min(kSectorSize, row->length - cut.report.whole);
    }
    image->cuts.push_back(cut);
  }
}
