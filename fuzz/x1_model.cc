// SPDX-License-Identifier: MIT
#include "fuzz/x1_model.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

namespace d88model {

namespace {

// Derives the X1 view of the model's selected image: the boot record, the Hu-BASIC files and the
// usual track shape. HuDiskOf reads the allocation sector first and goes through the directory
// only if its two opening bytes match. Each entry then passes through Follow, which sets the
// clusters and the way the chain ends, and Locate, which needs both. CountFindings comes last
// because it compares finished files with each other.
std::string Trimmed(const uint8_t* bytes, int size) {
  std::string text(reinterpret_cast<const char*>(bytes),
                   static_cast<size_t>(size));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Takes the ID from the track index, so track 1 is read as c 0, h 1. Whether the sector was found
// is told by the position, not the byte count, and a sector not found gets status 0 so that
// comparisons have a fixed value.
HuSectorRead ReadOne(const Model& model, int track, int r, uint8_t* dest) {
  HuSectorRead read;
  int64_t position = -1;
  read.got = model.ReadSector(track, track / 2, track % 2, r, 1, dest, 256,
                              &read.status, &position);
  read.found = position >= 0;
  if (!read.found) read.status = 0;
  return read;
}

// Treats a cluster number as a track index. Clusters 5 and 9 with last_sectors 3 give 16 positions
// for track 5 and 3 for track 9. A sector not found keeps its -1, so entry r - 1 belongs to sector
// r.
void Locate(const Model& model, HuFileModel* file) {
  for (size_t i = 0; i < file->clusters.size(); ++i) {
    const int track = file->clusters[i];
    const bool last = file->end == kEndLast && i + 1 == file->clusters.size();
    std::vector<int64_t> records;
    for (int r = 1; r <= (last ? file->last_sectors : 16); ++r) {
      uint8_t data[256];
      uint8_t status = 0;
      int64_t position = -1;
      model.ReadSector(track, track / 2, track % 2, r, 1, data, 256, &status,
                       &position);
      records.push_back(position);
    }
    file->records.push_back(records);
  }
}

// The byte at a cluster's index names the next cluster. From first cluster 2, with fat[2] = 5 and
// fat[5] = 0x82, the chain is 2, 5 and ends with 3 sectors in use. The loop must end, because a
// cluster is entered at most once.
void Follow(const uint8_t* fat, int fat_got, HuFileModel* file) {
  std::vector<bool> seen(80, false);
  int at = file->first_cluster;
  // Stays -1 when the directory entry's own first cluster is already unusable.
  int from = -1;
  while (true) {
    int end = -1;
    // The order matters: the range tests keep the index inside seen, and the fat_got test keeps
    // the code from using bytes the sector read did not deliver.
    if (at == 0 || at == 1) {
      end = kEndReserved;
    } else if (at > 79) {
      end = kEndPast79;
    } else if (at >= fat_got) {
      end = kEndPastFat;
    } else if (seen[static_cast<size_t>(at)]) {
      end = kEndLoop;
    } else if (fat[at] == 0) {
      end = kEndFree;
    }
    if (end >= 0) {
      file->end = end;
      file->from = from;
      file->to = at;
      return;
    }
    seen[static_cast<size_t>(at)] = true;
    file->clusters.push_back(at);
    const int byte = fat[at];
    if (byte >= 0x80 && byte <= 0x8F) {
      file->end = kEndLast;
      file->last_sectors = byte - 0x80 + 1;
      return;
    }
    if (byte >= 0x90) {
      // Here the pair holds the cluster and its raw byte, not two clusters, and the cluster itself
      // stays in the chain.
      file->end = kEndBadByte;
      file->from = at;
      file->to = byte;
      return;
    }
    from = at;
    at = byte;
  }
}

bool Unreadable(const HuSectorRead& read) {
  return read.found && IsErrorStatus(read.status);
}

void CountFindings(HuDiskModel* disk) {
  const auto damaged = [](const HuSectorRead& read) {
    return !read.found || read.got < 256 || Unreadable(read);
  };
  disk->sector_findings = damaged(disk->fat) ? 1 : 0;
  for (const HuSectorRead& read : disk->directory) {
    if (damaged(read)) ++disk->sector_findings;
  }
  for (size_t i = 0; i < disk->files.size(); ++i) {
    const HuFileModel& file = disk->files[i];
    if (file.end != kEndLast) ++disk->chain_findings;
    // Means something only for a complete chain, which the next test requires. Two clusters with
    // last_sectors 1 make 17, which fits a size of 4200, as (4200 + 255) / 256 is 17.
    const int in_use =
        16 * (static_cast<int>(file.clusters.size()) - 1) + file.last_sectors;
    if (file.end == kEndLast && file.size != 0 &&
        (file.size + 255) / 256 != in_use) {
      ++disk->size_findings;
    }
    // Counts each pair of files once, however many clusters they share: three files on one cluster
    // give 3 findings.
    for (size_t j = 0; j < i; ++j) {
      const std::vector<int>& other = disk->files[j].clusters;
      for (int cluster : file.clusters) {
        if (std::count(other.begin(), other.end(), cluster) > 0) {
          ++disk->shared_findings;
          break;
        }
      }
    }
  }
}

}  // namespace

bool X1BootOf(Model& model, X1Boot* boot) {
  uint8_t record[256];
  Span span;
  // The range stays set in the model after the call. The boot fields are filled only when the
  // record passes both tests below.
  model.SetSectorRange(1, 16);
  if (model.ReadSectors(0, 0, 0, 1, 1, record, 256, &span) != 256) {
    return false;
  }
  if (record[0] != 0x01 || std::memcmp(record + 14, "Sys", 3) != 0) {
    return false;
  }
  boot->name = Trimmed(record + 1, 13);
  boot->size = static_cast<int>(Le16(record + 0x12));
  boot->load = static_cast<int>(Le16(record + 0x14));
  boot->exec = static_cast<int>(Le16(record + 0x16));
  boot->date.assign(reinterpret_cast<const char*>(record + 0x18), 6);
  boot->start_sector = static_cast<int>(Le16(record + 0x1E));
  return true;
}

HuDiskModel HuDiskOf(const Model& model) {
  HuDiskModel disk;
  uint8_t fat[256];
  disk.fat = ReadOne(model, 0, 15, fat);
  // The length test comes first because fat is not initialized. Returning here leaves the
  // directory and files untouched and counts no findings.
  if (disk.fat.got < 2 || fat[0] != 0x01 || fat[1] != 0x8F) return disk;
  disk.present = true;
  for (int s = 0; s < 16; ++s) {
    uint8_t sector[256];
    disk.directory[s] = ReadOne(model, 1, s + 1, sector);
    // Takes only slots that were read whole: 100 bytes give 3 entries.
    for (int slot = 0; slot < 8 && 32 * (slot + 1) <= disk.directory[s].got;
         ++slot) {
      const uint8_t* e = sector + 32 * slot;
      // Skips the slot without ending the directory, so later entries are still read. Entry
      // numbers follow the slot: sector index 2, slot 3 is entry 19.
      if (e[0] == 0x00 || e[0] == 0xFF) continue;
      HuFileModel file;
      file.entry = 8 * s + slot;
      file.mode = e[0];
      file.name = Trimmed(e + 1, 13);
      file.extension = Trimmed(e + 14, 3);
      file.password = e[17];
      file.size = static_cast<int>(Le16(e + 18));
      file.load = static_cast<int>(Le16(e + 20));
      file.exec = static_cast<int>(Le16(e + 22));
      file.date.assign(reinterpret_cast<const char*>(e + 24), 5);
      file.first_cluster = static_cast<int>(Le16(e + 30));
      // CountFindings uses this in its sum for broken chains too, where Follow does not set it.
      file.last_sectors = 0;
      Follow(fat, disk.fat.got, &file);
      Locate(model, &file);
      disk.files.push_back(file);
    }
  }
  CountFindings(&disk);
  return disk;
}

// Groups the tracks by shape and asks whether the commonest is 16 sectors, numbered 1 to 16, of
// size code 1, with no record of density 0x40.
bool IsWalked2D(const Model& model) {
  // Kept from call to call: room for the records d88info examines.
  static std::vector<Record> records(65536);
  using Shape = std::tuple<int64_t, int, int, int, int, int>;
  std::map<Shape, std::pair<int, int>> seen;  // count, first track
  bool side_seen[2] = {false, false};
  int last = -1;
  for (int t = 0; t < model.TableLength(); ++t) {
    int64_t end = 0;
    const int64_t walked = model.Walk(t, records.data(), 65536, &end);
    if (walked == 0) continue;
    last = t;
    // The first track with records on each side counts towards last but not towards the shapes, so
    // an image with one such track per side yields false.
    if (!side_seen[t % 2]) {
      side_seen[t % 2] = true;
      continue;
    }
    const int examined = static_cast<int>(std::min<int64_t>(walked, 65536));
    int min_r = 255, max_r = 0, min_n = 255, max_n = 0, fm = 0;
    for (int i = 0; i < examined; ++i) {
      const Record& rec = records[static_cast<size_t>(i)];
      min_r = std::min<int>(min_r, rec.r);
      max_r = std::max<int>(max_r, rec.r);
      min_n = std::min<int>(min_n, rec.n);
      max_n = std::max<int>(max_n, rec.n);
      if (rec.density == 0x40) ++fm;
    }
    // 0 when no record has density 0x40, 1 when all have it, 2 when they are mixed.
    const int density = fm == 0 ? 0 : fm == examined ? 1 : 2;
    const Shape shape{walked, min_r, max_r, min_n, max_n, density};
    auto it = seen.find(shape);
    if (it == seen.end()) {
      seen[shape] = {1, t};
    } else {
      ++it->second.first;
    }
  }
  // An empty map must be turned away here, as usual is dereferenced below.
  if (last < 0 || last > 79 || seen.empty()) return false;
  // On equal counts the shape met first wins: of two shapes with 20 tracks each, first seen on
  // tracks 2 and 3, the one from track 2 is taken.
  const auto usual = std::max_element(
      seen.begin(), seen.end(), [](const auto& a, const auto& b) {
        return a.second.first != b.second.first
                   ? a.second.first < b.second.first
                   : a.second.second > b.second.second;
      });
  return usual->first == Shape{16, 1, 16, 1, 1, 0};
}

}  // namespace d88model
