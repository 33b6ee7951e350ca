// SPDX-License-Identifier: MIT
#include "tool/hubasic.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

#include "tool/x1_names.h"

namespace {

constexpr HuLayout k2D = {HuLayoutKind::k2D, "2D", 16, 80, 2, 14, 1, 16};
constexpr HuLayout k2DD = {HuLayoutKind::k2DD, "2DD", 16, 160, 2, 14, 2, 16};
constexpr HuLayout k2HD = {HuLayoutKind::k2HD, "2HD", 26, 250, 3, 28, 2, 32};

constexpr int kSizeCode = 1;
constexpr uint8_t kFatMark[3] = {0x01, 0x8F, 0x8F};
constexpr int kMediaType2DD = 0x10;
// Clusters of a FAT sector, and where the high bits of each lie past its
// low byte.
constexpr int kFatClusters = 128;
constexpr int kHighBitsAt = 128;
constexpr int kHighShift = 7;

// The bytes of a FAT byte.
constexpr uint8_t kFree = 0x00;
constexpr uint8_t kLastCluster = 0x80;  // to 0x8F
constexpr uint8_t kLastSectorsMask = 0x0F;
constexpr uint8_t kBadBytes = 0x90;  // and above

// Entry fields.
constexpr uint8_t kUnused = 0xFF;
constexpr uint8_t kDeleted = 0x00;
constexpr int kModeAt = 0;
constexpr int kNameAt = 1;
constexpr int kNameSize = 13;
constexpr int kExtensionAt = 14;
constexpr int kExtensionSize = 3;
constexpr int kPasswordAt = 17;
constexpr int kSizeAt = 18;
constexpr int kLoadAt = 20;
constexpr int kExecAt = 22;
constexpr int kDateAt = 24;
constexpr int kDateSize = 5;
constexpr int kFirstClusterLowAt = 0x1E;
constexpr int kFirstClusterHighAt = 0x1F;

constexpr uint8_t kAsciiEnd = 0x1A;

// Reads sector R `r` of `track` (C track / 2, H track % 2, N 1) into
// `dest` and fills *sector.
void ReadHuSector(diskimage::D88Reader& reader, int track, int r, uint8_t* dest,
                  HuSector* sector) {
  sector->track = track;
  sector->r = r;
  const int c = track / 2;
  const int h = track % 2;
  // The status is set only where a record matches.  Most sectors deliver
  // bytes and so were found; for one that delivers none, a second read
  // with another starting value tells a record without data from no record:
  // a match sets the status to the same byte both times.
  uint8_t status = 0x00;
  sector->got = reader.ReadSector(track, c, h, r, kSizeCode, dest,
                                  kHuSectorSize, &status);
  sector->found = sector->got > 0 || status != 0x00;
  if (!sector->found) {
    status = 0xFF;
    reader.ReadSector(track, c, h, r, kSizeCode, dest, 0, &status);
    sector->found = status != 0xFF;
  }
  sector->status = sector->found ? status : 0;
}

void ReadLogical(diskimage::D88Reader& reader, const HuLayout& layout,
                 int sector, uint8_t* dest, HuSector* read) {
  const HuPlace place = HuPlaceOf(layout, sector);
  ReadHuSector(reader, place.track, place.r, dest, read);
}

// Whether track `track` holds a record with the ID of sector R `r` (N 1):
// a match sets the status, whatever value it starts from.
bool HasSector(diskimage::D88Reader& reader, int track, int r) {
  uint8_t none[1];
  uint8_t status = 0x00;
  reader.ReadSector(track, track / 2, track % 2, r, kSizeCode, none, 0,
                    &status);
  if (status != 0x00) return true;
  status = 0xFF;
  reader.ReadSector(track, track / 2, track % 2, r, kSizeCode, none, 0,
                    &status);
  return status != 0xFF;
}

// Reads FAT sectors `from` to layout.fat_sectors - 1 of disk->layout into
// `fat` and disk->fat.
void ReadFat(diskimage::D88Reader& reader, int from, uint8_t* fat,
             HuBasicDisk* disk) {
  const HuLayout& layout = disk->layout;
  disk->fat_count = layout.fat_sectors;
  for (int k = from; k < layout.fat_sectors; ++k) {
    ReadLogical(reader, layout, layout.fat_sector + k, fat + k * kHuSectorSize,
                &disk->fat[k]);
  }
}

bool HasFatMark(const HuBasicDisk& disk, const uint8_t* fat) {
  const int mark = disk.layout.kind == HuLayoutKind::k2HD ? 3 : 2;
  return disk.fat[0].got >= mark && std::memcmp(fat, kFatMark, mark) == 0;
}

// Finds the layout (see hubasic.h) and reads its FAT into `fat` (room for
// kHuMaxFatSectors sectors) and disk->fat; false where there is none.
bool FindLayout(diskimage::D88Reader& reader, uint8_t* fat, HuBasicDisk* disk) {
  std::memset(fat, 0, kHuMaxFatSectors * kHuSectorSize);
  if (HasSector(reader, 0, k2HD.track_sectors)) {
    disk->layout = k2HD;
    ReadFat(reader, 0, fat, disk);
    return HasFatMark(*disk, fat);
  }
  disk->layout = k2D;
  disk->fat_count = 1;
  ReadFat(reader, 0, fat, disk);
  if (!HasFatMark(*disk, fat)) return false;
  if (reader.GetMediaType() == kMediaType2DD) {
    disk->layout = k2DD;
    ReadFat(reader, 1, fat, disk);
  }
  return true;
}

int Le16At(const uint8_t* entry, int offset) {
  return static_cast<int>(diskimage::GetLe16(entry + offset));
}

// `size` bytes from `at` without the blanks that pad them.
std::string Padded(const uint8_t* entry, int at, int size) {
  while (size > 0 && entry[at + size - 1] == ' ') --size;
  return std::string(reinterpret_cast<const char*>(entry) + at,
                     static_cast<size_t>(size));
}

HuFile DecodeEntry(const uint8_t* entry, int index, int parent, int depth) {
  HuFile file = {};
  file.entry = index;
  file.parent = parent;
  file.depth = depth;
  file.mode = entry[kModeAt];
  file.name = Padded(entry, kNameAt, kNameSize);
  file.extension = Padded(entry, kExtensionAt, kExtensionSize);
  file.password = entry[kPasswordAt];
  file.size = Le16At(entry, kSizeAt);
  file.load = Le16At(entry, kLoadAt);
  file.exec = Le16At(entry, kExecAt);
  file.date.assign(reinterpret_cast<const char*>(entry) + kDateAt, kDateSize);
  file.first_cluster =
      entry[kFirstClusterLowAt] | (entry[kFirstClusterHighAt] << kHighShift);
  file.end = ChainEnd::kLast;
  file.break_from = -1;
  file.break_to = -1;
  file.stop = DirectoryStop::kNone;
  return file;
}

// A cluster's FAT entry: its byte, and where that is below 0x80 the next
// cluster it makes with the high bits (the byte itself on 2D); 0 is free.
struct FatEntry {
  uint8_t byte;
  int next;
};

// The FAT entry of `cluster` into *entry; false when the FAT sectors hold
// no byte for it (on 2DD and 2HD, for a next cluster, no high bits).
bool ReadFatEntry(const HuBasicDisk& disk, const uint8_t* fat, int cluster,
                  FatEntry* entry) {
  const int k = cluster / kFatClusters;
  const int j = cluster % kFatClusters;
  if (k >= disk.fat_count || j >= disk.fat[k].got) return false;
  const uint8_t* sector = fat + k * kHuSectorSize;
  entry->byte = sector[j];
  entry->next = sector[j];
  if (disk.layout.kind == HuLayoutKind::k2D || entry->byte >= kLastCluster) {
    return true;
  }
  if (j + kHighBitsAt >= disk.fat[k].got) return false;
  entry->next |= sector[j + kHighBitsAt] << kHighShift;
  return true;
}

// Where the chain breaks at `cluster`, or kLast where it goes on; *entry
// gets the cluster's FAT entry.
ChainEnd CheckCluster(const HuBasicDisk& disk, const uint8_t* fat,
                      const std::vector<bool>& in_chain, int cluster,
                      FatEntry* entry) {
  if (cluster < disk.layout.first_cluster) return ChainEnd::kReserved;
  if (cluster >= disk.layout.clusters) return ChainEnd::kPastLast;
  if (!ReadFatEntry(disk, fat, cluster, entry)) return ChainEnd::kPastFat;
  if (in_chain[static_cast<size_t>(cluster)]) return ChainEnd::kLoop;
  if (entry->byte < kLastCluster && entry->next == kFree) {
    return ChainEnd::kFree;
  }
  return ChainEnd::kLast;
}

// Follows the chain of `file` through the FAT.  Each step adds a cluster
// not yet in the chain, so it ends within the layout's clusters.
void FollowChain(const HuBasicDisk& disk, const uint8_t* fat, HuFile* file) {
  std::vector<bool> in_chain(static_cast<size_t>(disk.layout.clusters));
  int from = -1;
  int cluster = file->first_cluster;
  for (;;) {
    FatEntry entry = {};
    ChainEnd end = CheckCluster(disk, fat, in_chain, cluster, &entry);
    int to = cluster;
    if (end == ChainEnd::kLast) {
      in_chain[static_cast<size_t>(cluster)] = true;
      file->clusters.push_back(cluster);
      if (entry.byte < kLastCluster) {
        from = cluster;
        cluster = entry.next;
        continue;
      }
      if (entry.byte < kBadBytes) {
        file->last_sectors = (entry.byte & kLastSectorsMask) + 1;
        return;
      }
      end = ChainEnd::kBadByte;
      from = cluster;
      to = entry.byte;
    }
    file->end = end;
    file->break_from = from;
    file->break_to = to;
    return;
  }
}

// What a sector of a file gave: the bits of these, 0 for a whole sector.
constexpr uint8_t kShort = 0x01;       // less than 256 bytes (or missing)
constexpr uint8_t kUnreadable = 0x02;  // bytes from a record marked so

// Where the sectors of one cluster a file takes lie, and what each gave.
struct ClusterRead {
  std::vector<int> tracks;
  std::vector<int64_t> records;
  std::vector<uint8_t> damage;
};

// Reads logical sector `sector` alone into `dest` and adds it to *read.
void ReadOneSector(diskimage::D88Reader& reader, const HuLayout& layout,
                   int sector, uint8_t* dest, ClusterRead* read) {
  diskimage::SpanReport report;
  diskimage::SpanPieces pieces;
  const HuPlace place = HuPlaceOf(layout, sector);
  reader.ReadSectors(place.track, place.track / 2, place.track % 2, place.r,
                     kSizeCode, dest, kHuSectorSize, &report, &pieces);
  const auto& list = pieces.read.empty() ? pieces.not_read : pieces.read;
  read->tracks.push_back(place.track);
  read->records.push_back(list.empty() ? -1 : list[0].record);
  read->damage.push_back(
      static_cast<uint8_t>((report.whole < kHuSectorSize ? kShort : 0) |
                           (report.error_pieces > 0 ? kUnreadable : 0)));
}

// Reads the `taken` sectors of `cluster` into `dest` as one span read (the
// sector range is the layout's track); where the span breaks off or meets
// a sector marked unreadable, sector by sector from there, so that each
// sector of a sound cluster is read once.
ClusterRead ReadCluster(diskimage::D88Reader& reader, const HuLayout& layout,
                        int cluster, int taken, uint8_t* dest) {
  diskimage::SpanReport report;
  diskimage::SpanPieces pieces;
  const int first = cluster * kHuClusterSectors;
  const HuPlace start = HuPlaceOf(layout, first);
  reader.ReadSectors(start.track, start.track / 2, start.track % 2, start.r,
                     kSizeCode, dest, taken * kHuSectorSize, &report, &pieces);
  int sound = report.whole / kHuSectorSize;
  if (report.error_pieces > 0) {
    for (int s = 0; s < sound; ++s) {
      const diskimage::SpanPiece& piece = pieces.read[static_cast<size_t>(s)];
      if (piece.track == report.error_track && piece.r == report.error_r) {
        sound = s;
      }
    }
  }
  ClusterRead read;
  for (int s = 0; s < sound; ++s) {
    const diskimage::SpanPiece& piece = pieces.read[static_cast<size_t>(s)];
    read.tracks.push_back(piece.track);
    read.records.push_back(piece.record);
    read.damage.push_back(0);
  }
  for (int s = sound; s < taken; ++s) {
    std::memset(dest + s * kHuSectorSize, 0, kHuSectorSize);
    ReadOneSector(reader, layout, first + s, dest + s * kHuSectorSize, &read);
  }
  return read;
}

// Reads the sectors in use of the chain of `file` into *data (zeros where
// a sector gives less), with where each lies in file->tracks and
// file->records; `damage` gets what each sector gave (see ClusterRead).
void ReadChain(diskimage::D88Reader& reader, const HuLayout& layout,
               HuFile* file, std::vector<uint8_t>* data,
               std::vector<uint8_t>* damage) {
  for (size_t i = 0; i < file->clusters.size(); ++i) {
    const int taken = HuSectorsTaken(*file, i);
    const size_t at = data->size();
    data->resize(at + static_cast<size_t>(taken) * kHuSectorSize, 0);
    ClusterRead read = ReadCluster(reader, layout, file->clusters[i], taken,
                                   data->data() + at);
    damage->insert(damage->end(), read.damage.begin(), read.damage.end());
    file->tracks.push_back(std::move(read.tracks));
    file->records.push_back(std::move(read.records));
  }
}

// The bytes --files writes of a file whose sectors in use are `data`.
size_t WrittenLength(const HuFile& file, const std::vector<uint8_t>& data,
                     bool* found_end) {
  *found_end = false;
  if ((file.mode & kHuModeAscii) != 0) {
    const auto end = std::find(data.begin(), data.end(), kAsciiEnd);
    if (end != data.end()) {
      *found_end = true;
      return static_cast<size_t>(end - data.begin());
    }
  }
  if (file.size != 0 && (file.mode & kHuModeAscii) == 0) {
    return static_cast<size_t>(file.size);
  }
  return std::max(data.size(), static_cast<size_t>(file.size));
}

// Makes file->bytes and what --files says of them from the sectors in use.
void MakeBytes(const std::vector<uint8_t>& data,
               const std::vector<uint8_t>& damage, HuFile* file) {
  bool found_end = false;
  const size_t length = WrittenLength(*file, data, &found_end);
  file->bytes.assign(data.begin(),
                     data.begin() + static_cast<std::ptrdiff_t>(
                                        std::min(length, data.size())));
  file->bytes.resize(length, 0);
  // A chain that breaks off leaves a file of no stated size, and an ASCII
  // file without its end mark, short of what it holds.
  const bool open_ended = (file->mode & kHuModeAscii) != 0 || file->size == 0;
  file->incomplete = length > data.size() ||
                     (file->end != ChainEnd::kLast && !found_end && open_ended);
  for (size_t s = 0; s < damage.size() && s * kHuSectorSize < length; ++s) {
    if ((damage[s] & kShort) != 0) ++file->short_sectors;
    if ((damage[s] & kUnreadable) != 0) ++file->unreadable_sectors;
  }
  if (file->short_sectors > 0) file->incomplete = true;
  file->unreadable = file->unreadable_sectors > 0;
}

struct WalkState {
  diskimage::D88Reader& reader;
  const uint8_t* fat;
  HuBasicDisk* disk;
  // The clusters of the sub-directories read so far: each is read once.
  std::vector<bool> directory_clusters;
};

void ReadEntries(WalkState& walk, const uint8_t* sector, int got, int first,
                 int parent, int depth);

// Adds the file of `entry` to the disk, with its chain and bytes, and, for
// a sub-directory, what it holds.
void AddFile(WalkState& walk, const uint8_t* entry, int index, int parent,
             int depth) {
  HuBasicDisk* disk = walk.disk;
  disk->files.push_back(DecodeEntry(entry, index, parent, depth));
  const size_t at = disk->files.size() - 1;
  FollowChain(*disk, walk.fat, &disk->files[at]);
  std::vector<uint8_t> data;
  std::vector<uint8_t> damage;
  ReadChain(walk.reader, disk->layout, &disk->files[at], &data, &damage);
  HuFile& file = disk->files[at];
  if ((file.mode & kHuModeDirectory) == 0) {
    MakeBytes(data, damage, &file);
    return;
  }
  for (const int cluster : file.clusters) {
    if (walk.directory_clusters[static_cast<size_t>(cluster)]) {
      file.stop = DirectoryStop::kLoop;
    }
  }
  if (file.stop == DirectoryStop::kNone && depth + 1 > kHuMaxDepth) {
    file.stop = DirectoryStop::kTooDeep;
  }
  if (file.stop != DirectoryStop::kNone) return;
  for (const int cluster : file.clusters) {
    walk.directory_clusters[static_cast<size_t>(cluster)] = true;
  }
  ReadEntries(walk, data.data(), static_cast<int>(data.size()), 0,
              static_cast<int>(at), depth + 1);
}

// Adds the files of the entries in the `got` bytes at `sector`, numbered
// from `first`.
void ReadEntries(WalkState& walk, const uint8_t* sector, int got, int first,
                 int parent, int depth) {
  for (int slot = 0; (slot + 1) * kHuEntrySize <= got; ++slot) {
    const uint8_t* entry = sector + slot * kHuEntrySize;
    if (entry[kModeAt] == kUnused || entry[kModeAt] == kDeleted) continue;
    AddFile(walk, entry, first + slot, parent, depth);
  }
}

// Marks each file that shares a cluster with a file before it.
void MarkShared(HuBasicDisk* disk) {
  std::set<int> held;
  for (HuFile& file : disk->files) {
    bool shared = false;
    for (const int cluster : file.clusters) {
      if (!held.insert(cluster).second) shared = true;
    }
    if (shared && (file.mode & kHuModeDirectory) == 0) file.incomplete = true;
  }
}

// Gives each file its host name, unique in its folder.
void NameFiles(HuBasicDisk* disk) {
  std::vector<std::set<std::string>> taken(disk->files.size() + 1);
  for (HuFile& file : disk->files) {
    const size_t folder = static_cast<size_t>(file.parent + 1);
    const std::string name =
        UniqueHostName(HostName(file.name, file.extension), &taken[folder]);
    file.host_name =
        file.parent < 0
            ? name
            : disk->files[static_cast<size_t>(file.parent)].host_name + "/" +
                  name;
  }
}

}  // namespace

HuPlace HuPlaceOf(const HuLayout& layout, int sector) {
  return {sector / layout.track_sectors, sector % layout.track_sectors + 1};
}

std::string HuFileName(const HuFile& file) {
  return file.extension.empty() ? file.name : file.name + "." + file.extension;
}

int HuSectorsTaken(const HuFile& file, size_t index) {
  return file.end == ChainEnd::kLast && index + 1 == file.clusters.size()
             ? file.last_sectors
             : kHuClusterSectors;
}

bool WalkHuBasic(diskimage::D88Reader& reader, HuBasicDisk* disk) {
  uint8_t fat[kHuMaxFatSectors * kHuSectorSize];
  disk->files.clear();
  if (!FindLayout(reader, fat, disk)) return false;
  reader.SetSectorRange(1, disk->layout.track_sectors);
  WalkState walk{reader, fat, disk,
                 std::vector<bool>(static_cast<size_t>(disk->layout.clusters))};
  // The whole directory first, then the files: the reads go forward over
  // the disk, and the directory's track is not read again between files.
  uint8_t directory[kHuDirectorySectors][kHuSectorSize];
  for (int s = 0; s < kHuDirectorySectors; ++s) {
    ReadLogical(reader, disk->layout, disk->layout.directory_sector + s,
                directory[s], &disk->directory[s]);
  }
  for (int s = 0; s < kHuDirectorySectors; ++s) {
    ReadEntries(walk, directory[s], disk->directory[s].got,
                s * kHuEntriesPerSector, -1, 0);
  }
  reader.SetSectorRange(1, kHuClusterSectors);
  MarkShared(disk);
  NameFiles(disk);
  return true;
}
