// SPDX-License-Identifier: MIT
#include "d88info/text_pieces.h"

#include <cstdarg>
#include <cstdio>

#include "diskimage/image_formats.h"
#include "tool/x1_names.h"

// Turns numbers, bytes and enum values into the strings that reports print, and writes nothing
// itself. Printf does the formatting for most of the others, and its fixed buffer is why text of
// open length is appended to a std::string piece by piece. NumberRuns supplies the lists that
// TrackSet falls back on when tracks have no even step. The functions that return const char* hand
// out text that the caller does not own and must not free.
std::string Printf(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  // Longer output is cut to fit and still ends in a null, so the conversion to std::string below
  // stays within the buffer.
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  return text;
}

std::string NumberRuns(const std::vector<int>& numbers, int max_runs) {
  std::string text;
  int runs = 0;
  // i is the first and j the last position of a run. For 1, 2, 3, 4, 7, 9, 10 the passes add
  // "1-4", "7" and "9-10"; an empty list gives empty text.
  for (size_t i = 0; i < numbers.size();) {
    size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
    // Tested once a further run is known to exist, so the dots appear only where something is left
    // out: with max_runs 2 the list above ends as "1-4, 7, ...". The default of -1 never equals
    // the count, which starts at 0.
    if (runs == max_runs) {
      text += ", ...";
      break;
    }
    if (runs > 0) text += ", ";
    text += i == j ? Printf("%d", numbers[i])
                   : Printf("%d-%d", numbers[i], numbers[j]);
    ++runs;
    i = j + 1;
  }
  return text;
}

std::string TrackSet(const std::vector<int>& tracks) {
  const size_t n = tracks.size();
  // Has to come before the step is taken, which reads a second element.
  if (n == 1) return Printf("track %d", tracks[0]);
  const int step = tracks[1] - tracks[0];
  // Two tracks two apart are better listed singly: 1, 3 becomes "tracks 1, 3", while 1, 2 becomes
  // "tracks 1-2".
  bool even_steps = step == 1 || (step == 2 && n >= 3);
  for (size_t i = 1; even_steps && i < n; ++i) {
    even_steps = tracks[i] - tracks[i - 1] == step;
  }
  // The step is the same throughout, so the parity of the first track holds for all: 1, 3, 5 gives
  // "tracks 1-5, every odd one".
  if (even_steps) {
    return Printf("tracks %d-%d%s", tracks[0], tracks[n - 1],
                  step == 1            ? ""
                  : tracks[0] % 2 == 0 ? ", every even one"
                                       : ", every odd one");
  }
  // For 1, 2, 3, 7, 9 the step of 1 breaks at 7, and the runs give "tracks 1-3, 7, 9".
  return "tracks " + NumberRuns(tracks);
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
  // MFM adds nothing, so a line without a density means MFM.
  if (shape.density == Density::kFm) text += ", FM";
  if (shape.density == Density::kMixed) text += ", FM and MFM";
  return text;
}

std::string SectorText(int track, int r) {
  // Two tracks make a cylinder, the even one on head 0: track 5 is C2 H1.
  return Printf("track %d (C%d H%d) R%d", track, track / 2, track % 2, r);
}

std::string Escaped(const char* bytes, size_t length) {
  std::string text;
  for (size_t i = 0; i < length; ++i) {
    // Plain char may be signed; without the cast a byte such as 0x83 could turn negative, fail to
    // compare as a byte and print with extra F digits.
    const uint8_t b = static_cast<uint8_t>(bytes[i]);
    // The backslash is escaped too, so that a \x in the output is always an escape: a stored \x41
    // comes out as \x5Cx41.
    if (b >= 0x20 && b <= 0x7E && b != '\\') {
      text += static_cast<char>(b);
    } else {
      text += Printf("\\x%02X", b);
    }
  }
  return text;
}

std::string Escaped(const std::string& bytes) {
  return Escaped(bytes.data(), bytes.size());
}

std::string Hex(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) text += Printf("%02X", static_cast<uint8_t>(c));
  return text;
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

const char* WriteProtectName(int flag) {
  return flag == 0                            ? "off"
         : flag == diskimage::kWriteProtected ? "on"
                                              : "other";
}

const char* DiskName(Disk disk) {
  return disk == Disk::kDiskA   ? "Disk A"
         : disk == Disk::kDiskB ? "Disk B"
                                : "neither";
}

const char* RecordDensityName(uint8_t density) {
  return density == diskimage::kDensityFm ? "FM" : "MFM";
}

const char* CutReadName(SpanRead read) {
  // There is no default case, so a compiler can warn when a new enumerator lacks a name. The
  // return after the switch serves a value outside the enumerators.
  switch (read) {
    case SpanRead::kWhole:
      return "reads";
    case SpanRead::kSkipped:
      return "skipped";
    case SpanRead::kPadded:
      return "padded";
  }
  return "";
}

const char* BootRecordName(BootRecord boot) {
  switch (boot) {
    case BootRecord::kRead:
      return "read";
    case BootRecord::kShort:
      return "short";
    case BootRecord::kMissing:
      return "missing";
  }
  return "";
}

const char* ChainEndName(ChainEnd end) {
  switch (end) {
    case ChainEnd::kLast:
      return "last";
    case ChainEnd::kFree:
      return "free";
    case ChainEnd::kReserved:
      return "reserved";
    case ChainEnd::kPastLast:
      return "past_last_cluster";
    case ChainEnd::kPastFat:
      return "past_fat_end";
    case ChainEnd::kLoop:
      return "loop";
    case ChainEnd::kBadByte:
      return "not_a_cluster";
  }
  return "";
}

const char* FindingKindName(FindingKind kind) {
  // The strings are part of the JSON output, so renaming one changes what programs reading it have
  // to match.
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
    case FindingKind::kFileSystemSector:
      return "file_system_sector";
    case FindingKind::kFileChain:
      return "file_chain";
    case FindingKind::kFileSize:
      return "file_size";
    case FindingKind::kSharedCluster:
      return "shared_cluster";
    case FindingKind::kFileData:
      return "file_data";
    case FindingKind::kDirectoryNotRead:
      return "directory_not_read";
  }
  return "unknown";
}

std::string ModeLetters(uint8_t mode) {
  struct Bit {
    uint8_t bit;
    char letter;
  };
  // The order of the table is the order of the letters. Mode 0x42 has the bits of R and B set and
  // gives "-R--B-".
  static const Bit kBits[] = {{0x80, 'D'}, {0x40, 'R'}, {0x10, 'H'},
                              {0x04, 'A'}, {0x02, 'B'}, {0x01, 'X'}};
  std::string letters;
  for (const Bit& b : kBits) letters += (mode & b.bit) != 0 ? b.letter : '-';
  return letters;
}

std::string HuDateText(const std::string& date) {
  static const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed",
                                          "Thu", "Fri", "Sat"};
  HuDate d;
  // The fields are used only after a successful decode, which also keeps the weekday within the
  // seven names.
  if (!DecodeHuDate(date, &d)) return "";
  return Printf("%d-%02d-%02d %s %02d:%02d", d.year, d.month, d.day,
                kWeekdays[d.weekday], d.hour, d.minute);
}

const char* DensityName(Density density) {
  return density == Density::kMfm  ? "MFM"
         : density == Density::kFm ? "FM"
                                   : "mixed";
}

const char* FormatName(diskimage::ImageFormat format) {
  const diskimage::FormatDescription* found = diskimage::FindFormat(format);
  // A format without a description takes the name of the first one in the table, so the result is
  // never taken from a null pointer.
  return (found != nullptr ? *found : diskimage::FormatAt(0)).name;
}

const char* FormatCalled(diskimage::ImageFormat format) {
  const diskimage::FormatDescription* found = diskimage::FindFormat(format);
  return (found != nullptr ? *found : diskimage::FormatAt(0)).called;
}

std::string FormatText(diskimage::ImageFormat format) {
  const diskimage::FormatDescription* found = diskimage::FindFormat(format);
  // A description with 0 cylinders has no geometry to show, so the name stands alone. The null
  // test comes first because the second test reads through the pointer.
  if (found == nullptr || found->geometry.cylinders == 0) {
    return FormatName(format);
  }
  const diskimage::FormatGeometry& geometry = found->geometry;
  return Printf("%s, %d cylinders x %d heads x %d x %d bytes", found->name,
                geometry.cylinders, geometry.heads, geometry.sectors,
                geometry.sector_size);
}
