// SPDX-License-Identifier: MIT
#include "tool/hubasic.h"

#include <cstring>
#include <utility>

namespace {

constexpr int kFatTrack = 0;
constexpr int kFatR = 15;
constexpr int kDirectoryTrack = 1;
constexpr int kSizeCode = 1;
constexpr uint8_t kFatMark[2] = {0x01, 0x8F};
constexpr int kFirstFileCluster = 2;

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
constexpr int kFirstClusterAt = 30;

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

int Le16At(const uint8_t* entry, int offset) {
  return static_cast<int>(diskimage::GetLe16(entry + offset));
}

// `size` bytes from `at` without the blanks that pad them.
std::string Padded(const uint8_t* entry, int at, int size) {
  while (size > 0 && entry[at + size - 1] == ' ') --size;
  return std::string(reinterpret_cast<const char*>(entry) + at,
                     static_cast<size_t>(size));
}

HuFile DecodeEntry(const uint8_t* entry, int index) {
  HuFile file;
  file.entry = index;
  file.mode = entry[kModeAt];
  file.name = Padded(entry, kNameAt, kNameSize);
  file.extension = Padded(entry, kExtensionAt, kExtensionSize);
  file.password = entry[kPasswordAt];
  file.size = Le16At(entry, kSizeAt);
  file.load = Le16At(entry, kLoadAt);
  file.exec = Le16At(entry, kExecAt);
  file.date.assign(reinterpret_cast<const char*>(entry) + kDateAt, kDateSize);
  file.first_cluster = Le16At(entry, kFirstClusterAt);
  file.end = ChainEnd::kLast;
  file.last_sectors = 0;
  file.break_from = -1;
  file.break_to = -1;
  return file;
}

// Follows the chain of `file` through the `fat_got` bytes of `fat`.  Each
// step adds a cluster not yet in the chain, so it ends within kHuClusters
// steps.
void FollowChain(const uint8_t* fat, int fat_got, HuFile* file) {
  bool in_chain[kHuClusters] = {};
  int from = -1;
  int cluster = file->first_cluster;
  for (;;) {
    ChainEnd end = ChainEnd::kLast;
    int to = cluster;
    if (cluster < kFirstFileCluster) {
      end = ChainEnd::kReserved;
    } else if (cluster >= kHuClusters) {
      end = ChainEnd::kPast79;
    } else if (cluster >= fat_got) {
      end = ChainEnd::kPastFat;
    } else if (in_chain[cluster]) {
      end = ChainEnd::kLoop;
    } else if (fat[cluster] == kFree) {
      end = ChainEnd::kFree;
    } else {
      const uint8_t next = fat[cluster];
      in_chain[cluster] = true;
      file->clusters.push_back(cluster);
      if (next < kLastCluster) {
        from = cluster;
        cluster = next;
        continue;
      }
      if (next < kBadBytes) {
        file->end = ChainEnd::kLast;
        file->last_sectors = (next & kLastSectorsMask) + 1;
        return;
      }
      end = ChainEnd::kBadByte;
      from = cluster;
      to = next;
    }
    file->end = end;
    file->break_from = from;
    file->break_to = to;
    return;
  }
}

// Fills file->records: for each cluster, a span read of the sectors the
// file takes of its track, from R1, and the record each of them is found
// in, whether or not the span reads it whole.
void LocateSectors(diskimage::D88Reader& reader, HuFile* file) {
  uint8_t data[kHuClusterSectors * kHuSectorSize];
  diskimage::SpanReport report;
  diskimage::SpanPieces pieces;
  file->records.clear();
  for (size_t i = 0; i < file->clusters.size(); ++i) {
    const int track = file->clusters[i];
    const int sectors = HuSectorsTaken(*file, i);
    reader.ReadSectors(track, track / 2, track % 2, 1, kSizeCode, data,
                       sectors * kHuSectorSize, &report, &pieces);
    std::vector<int64_t> records;
    for (const auto* list : {&pieces.read, &pieces.not_read}) {
      for (const diskimage::SpanPiece& piece : *list) {
        records.push_back(piece.record);
      }
    }
    records.resize(static_cast<size_t>(sectors), -1);
    file->records.push_back(std::move(records));
  }
}

}  // namespace

std::string HuFileName(const HuFile& file) {
  return file.extension.empty() ? file.name : file.name + "." + file.extension;
}

int HuSectorsTaken(const HuFile& file, size_t index) {
  return file.end == ChainEnd::kLast && index + 1 == file.clusters.size()
             ? file.last_sectors
             : kHuClusterSectors;
}

bool WalkHuBasic(diskimage::D88Reader& reader, HuBasicDisk* disk) {
  uint8_t fat[kHuSectorSize];
  ReadHuSector(reader, kFatTrack, kFatR, fat, &disk->fat);
  disk->files.clear();
  if (disk->fat.got < 2 || std::memcmp(fat, kFatMark, 2) != 0) return false;
  reader.SetSectorRange(1, kHuClusterSectors);
  for (int s = 0; s < kHuDirectorySectors; ++s) {
    uint8_t sector[kHuSectorSize];
    HuSector* read = &disk->directory[s];
    ReadHuSector(reader, kDirectoryTrack, s + 1, sector, read);
    for (int slot = 0; (slot + 1) * kHuEntrySize <= read->got; ++slot) {
      const uint8_t* entry = sector + slot * kHuEntrySize;
      if (entry[kModeAt] == kUnused || entry[kModeAt] == kDeleted) continue;
      disk->files.push_back(DecodeEntry(entry, s * kHuEntriesPerSector + slot));
      FollowChain(fat, disk->fat.got, &disk->files.back());
      LocateSectors(reader, &disk->files.back());
    }
  }
  return true;
}
