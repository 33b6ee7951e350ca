// d88info: shows what a D88 file holds, as d88cut sees it, without writing
// anything.  For each image listed: where it lies, its header fields, its
// boot label and which disk that makes it, the tracks present, the cuts of a
// Disk A and whether each reads in full, and every place where the image
// departs from the usual layout.  The output format is described in
// README.md and man/d88info.1; scripts may rely on it.

#include "tool/d88info.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "diskimage/d88_reader.h"
#include "tool/cut_table.h"
#include "tool/disk_labels.h"

namespace {

// The usual layout: sector numbers 1 to 16 on every track.
constexpr int kFirstSector = 1;
constexpr int kLastSector = 16;
constexpr int kSectorSize = 256;  // bytes of a sector of size code 1

// Room for the IDs of the longest track listing: the sector count is a
// 16-bit field, and a count of 0 lists on until a header is short.
constexpr int kMaxIds = 65536;
uint8_t g_ids[4 * kMaxIds];

// Sector numbers shown at most where a track is out of order.
constexpr int kMaxListedR = 32;

// Writes `length` bytes, printable ASCII as it is and every other byte, and
// the backslash itself, as \xNN.
void PutEscaped(const uint8_t* bytes, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const uint8_t b = bytes[i];
    if (b >= 0x20 && b <= 0x7E && b != '\\') {
      std::putchar(b);
    } else {
      std::printf("\\x%02X", b);
    }
  }
}

void PutEscaped(const char* text) {
  PutEscaped(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

const char* MediaName(int type) {
  switch (type) {
    case 0x00:
      return "2D";
    case 0x10:
      return "2DD";
    case 0x20:
      return "2HD";
    default:
      return "unknown";
  }
}

// Prints "track T (Cc Hh) Rr".
void PutSector(int track, int c, int h, int r) {
  std::printf("track %d (C%d H%d) R%d", track, c, h, r);
}

// The size of the file at `path`, or -1 when it cannot be read.
long FileSize(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return -1;
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  std::fclose(file);
  return size;
}

// What the track listing shows of one track.
struct TrackShape {
  int sectors;
  int min_r, max_r;
  int min_n, max_n;

  bool operator==(const TrackShape& other) const {
    return sectors == other.sectors && min_r == other.min_r &&
           max_r == other.max_r && min_n == other.min_n && max_n == other.max_n;
  }
};

TrackShape ShapeOf(const uint8_t* ids, int count) {
  TrackShape shape = {count, 255, 0, 255, 0};
  for (int i = 0; i < count; ++i) {
    const int r = ids[4 * i + 2];
    const int n = ids[4 * i + 3];
    if (r < shape.min_r) shape.min_r = r;
    if (r > shape.max_r) shape.max_r = r;
    if (n < shape.min_n) shape.min_n = n;
    if (n > shape.max_n) shape.max_n = n;
  }
  return shape;
}

void PutRange(const char* field, int low, int high) {
  if (low == high) {
    std::printf("%s %d", field, low);
  } else {
    std::printf("%s %d-%d", field, low, high);
  }
}

void PutTrackRun(int first, int last, const TrackShape& shape) {
  if (first == last) {
    std::printf("  track %d: ", first);
  } else {
    std::printf("  tracks %d-%d: ", first, last);
  }
  std::printf("%d sector%s, ", shape.sectors, shape.sectors == 1 ? "" : "s");
  PutRange("R", shape.min_r, shape.max_r);
  std::fputs(", ", stdout);
  PutRange("N", shape.min_n, shape.max_n);
  std::putchar('\n');
}

// Lists the tracks present in the current image, folding consecutive track
// indexes of the same shape into one line.
void PrintTracks() {
  bool any = false;
  bool open = false;
  int first = 0;
  TrackShape shape = {};
  for (int t = 0; t < diskimage::kTrackCount; ++t) {
    const int count = g_reader.GetSectorIds(t, g_ids, sizeof(g_ids)) / 4;
    if (count > 0) {
      const TrackShape here = ShapeOf(g_ids, count);
      if (open && here == shape) continue;
      if (open) PutTrackRun(first, t - 1, shape);
      open = true;
      any = true;
      first = t;
      shape = here;
    } else if (open) {
      PutTrackRun(first, t - 1, shape);
      open = false;
    }
  }
  if (open) PutTrackRun(first, diskimage::kTrackCount - 1, shape);
  if (!any) std::puts("  tracks: none");
}

// Reads the boot record into g_diskBuffer as d88cut does, prints the label
// line, and returns the disk it makes the current image.
Disk PrintBootLabel() {
  g_reader.SetSectorRange(kFirstSector, kLastSector);
  if (g_reader.ReadSectors(0, 0, 0, 1, 1, g_diskBuffer, kBootRecordSize) ==
      kBootRecordSize) {
    std::fputs("  boot label: \"", stdout);
    PutEscaped(g_diskBuffer + kLabelOffset, kLabelSize);
    std::puts("\"");
    return RecognizeDisk(g_diskBuffer);
  }
  const int got =
      g_reader.ReadSector(0, 0, 0, 1, 1, g_diskBuffer, kBootRecordSize);
  std::fputs("  boot label: unreadable, ", stdout);
  PutSector(0, 0, 0, 1);
  if (got == 0) {
    std::puts(" missing");
  } else {
    std::printf(" short, %d of %d bytes\n", got, kBootRecordSize);
  }
  return Disk::kNeither;
}

// Walks the span of one cut sector by sector and says whether it reads in
// full, or where it breaks off and what d88cut makes of that.  Steps through
// the sectors as the span read does, with the sector range set to 1 to 16.
void PrintCut(const CutEntry& row) {
  int track = row.track;
  int c = track / 2;
  int h = track % 2;
  int r = row.sector;
  std::printf("  cut %s: ", row.name);
  for (int done = 0; done < row.length; done += kSectorSize) {
    const int piece =
        row.length - done < kSectorSize ? row.length - done : kSectorSize;
    const int got = g_reader.ReadSector(track, c, h, r, 1, g_diskBuffer, piece);
    if (got < piece) {
      PutSector(track, c, h, r);
      if (got == 0) {
        std::fputs(" missing", stdout);
      } else {
        std::printf(" short, %d of %d bytes", got, piece);
      }
      std::puts(done == 0 ? "; d88cut skips this file"
                          : "; d88cut pads this file with zeros from here");
      return;
    }
    g_reader.NextSector(&track, &c, &h, &r);
  }
  std::printf("reads, %d bytes from ", row.length);
  PutSector(row.track, row.track / 2, row.track % 2, row.sector);
  std::putchar('\n');
}

// Prints "  unusual: image I track T: " (or without the track for t < 0) and
// counts the line.
void PutUnusual(int image, int track, int* found) {
  std::printf("  unusual: image %d", image);
  if (track >= 0) std::printf(" track %d", track);
  std::fputs(": ", stdout);
  ++*found;
}

// The departures of one track from the usual layout: sector IDs of another
// cylinder or side, a sector number repeated, sector numbers other than 1 to
// 16 in order, records that run past the disk size.  Returns the end of the
// track, 0 when it is absent.
int64_t CheckTrack(int image, int t, int64_t disk_size, int* found) {
  const int count = g_reader.GetSectorIds(t, g_ids, sizeof(g_ids)) / 4;
  if (count == 0) return 0;
  const int c = t / 2;
  const int h = t % 2;

  int off = 0;
  int first_off = -1;
  for (int i = 0; i < count; ++i) {
    if (g_ids[4 * i] != c || g_ids[4 * i + 1] != h) {
      if (first_off < 0) first_off = i;
      ++off;
    }
  }
  if (off > 0) {
    PutUnusual(image, t, found);
    const uint8_t* id = g_ids + 4 * first_off;
    std::printf("%d of %d sector IDs are not C%d H%d, the first C%d H%d R%d\n",
                off, count, c, h, id[0], id[1], id[2]);
  }

  int times[256] = {};
  for (int i = 0; i < count; ++i) ++times[g_ids[4 * i + 2]];
  for (int r = 0; r < 256; ++r) {
    if (times[r] > 1) {
      PutUnusual(image, t, found);
      std::printf("R%d appears %d times\n", r, times[r]);
    }
  }

  bool in_order = count == kLastSector - kFirstSector + 1;
  for (int i = 0; in_order && i < count; ++i) {
    in_order = g_ids[4 * i + 2] == kFirstSector + i;
  }
  if (!in_order) {
    PutUnusual(image, t, found);
    std::printf("sector numbers are not R %d to %d in order: R", kFirstSector,
                kLastSector);
    for (int i = 0; i < count && i < kMaxListedR; ++i) {
      std::printf(" %d", g_ids[4 * i + 2]);
    }
    std::puts(count > kMaxListedR ? " ..." : "");
  }

  const int64_t end = g_reader.GetTrackEnd(t);
  if (end > disk_size) {
    PutUnusual(image, t, found);
    std::printf("its records end %lld bytes past the disk size\n",
                static_cast<long long>(end - disk_size));
  }
  return end;
}

// Prints one image; `file_size` is the length of the whole file.
void PrintImage(int index, long file_size) {
  const int count = g_reader.GetImageCount();
  const int offset = g_reader.GetImageOffset(index);
  std::printf("\nimage %d\n  offset: %d\n", index, offset);
  if (!g_reader.SelectImage(index)) {
    std::puts("  header: unreadable");
    return;
  }
  // The disk size field is unsigned in the file; the reader's signed view
  // converts back without loss.
  const int64_t disk_size = static_cast<uint32_t>(g_reader.GetDiskSize());
  std::printf("  disk size: %lld\n", static_cast<long long>(disk_size));
  const int media = g_reader.GetMediaType();
  std::printf("  media type: 0x%02X (%s)\n", media, MediaName(media));
  std::fputs("  name: \"", stdout);
  PutEscaped(g_reader.GetImageName());
  std::puts("\"");

  const Disk disk = PrintBootLabel();
  std::printf("  disk: %s\n", disk == Disk::kDiskA   ? "Disk A"
                              : disk == Disk::kDiskB ? "Disk B"
                                                     : "neither");
  PrintTracks();
  if (disk == Disk::kDiskA) {
    for (const CutEntry* row = kCutTable; row->length != 0; ++row) {
      PrintCut(*row);
    }
  }

  int found = 0;
  int64_t last_end = 0;
  int last_track = -1;
  for (int t = 0; t < diskimage::kTrackCount; ++t) {
    const int64_t end = CheckTrack(index, t, disk_size, &found);
    if (end > last_end) {
      last_end = end;
      last_track = t;
    }
  }
  if (last_track >= 0 && last_end < disk_size) {
    PutUnusual(index, -1, &found);
    std::printf("disk size reaches %lld bytes past the end of track %d\n",
                static_cast<long long>(disk_size - last_end), last_track);
  }

  // The reader finds each further image where the disk size of the one
  // before says, so only the last image can fail to meet what follows it:
  // the end of the file.
  const int64_t end = offset + disk_size;
  if (index + 1 == count && end != file_size) {
    PutUnusual(index, -1, &found);
    if (end < file_size) {
      std::printf("the file goes on %lld bytes after the last image\n",
                  static_cast<long long>(file_size - end));
    } else {
      std::printf("disk size runs %lld bytes past the end of the file\n",
                  static_cast<long long>(end - file_size));
    }
  }
  if (found == 0) std::puts("  unusual: none");
}

}  // namespace

int RunD88Info(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("Usage: d88info FILE\n", stderr);
    return 1;
  }
  const char* path = argv[1];
  const long file_size = g_reader.Open(path) ? FileSize(path) : -1;
  if (file_size < 0) {
    std::fprintf(stderr, "d88info: cannot open %s\n", path);
    return 1;
  }

  const int count = g_reader.GetImageCount();
  std::fputs("file: ", stdout);
  PutEscaped(path);
  std::printf("\nfile size: %ld\nimages: %d%s\n", file_size, count,
              count == diskimage::kMaxImages ? " (no more are listed)" : "");
  if (count == 0 && file_size > 0) {
    std::printf("unusual: the file holds no whole image header\n");
  }
  for (int i = 0; i < count; ++i) PrintImage(i, file_size);
  std::fflush(stdout);
  return 0;
}
