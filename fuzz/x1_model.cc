// SPDX-License-Identifier: MIT
#include "fuzz/x1_model.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace d88model {

namespace {

// Works out, straight from the sector reads of the image model, what a walk of a Hu-BASIC disk
// must give. HuDiskOf picks a layout, reads the FAT and the sixteen directory sectors, and hands
// each directory sector to Entries. Entries and AddFile then call each other down through the
// subdirectories, sharing one Walk and appending to a single file list in which a directory
// precedes its contents. Findings and host names are made last, since they compare files with
// those listed earlier. X1BootOf stands apart and decodes only the boot record.
std::string Trimmed(const uint8_t* bytes, int size) {
  std::string text(reinterpret_cast<const char*>(bytes),
                   static_cast<size_t>(size));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Sector positions here are logical: counted from 0 across tracks of `spt` sectors. `clusters` is
// one past the highest cluster number, `first` the lowest a file may use, and `high` says that a
// FAT entry has a second byte.
struct Layout {
  const char* name;
  int spt, clusters, first, fat_at, fat_count, dir_at;
  bool high;
};
// A cluster is 16 sectors, so `first` clears the directory's end: in 2D and 2DD it fills sectors
// 16 to 31, up to cluster 2; in 2HD sectors 32 to 47, up to cluster 3.
const Layout k2D = {"2D", 16, 80, 2, 14, 1, 16, false};
const Layout k2DD = {"2DD", 16, 160, 2, 14, 2, 16, true};
const Layout k2HD = {"2HD", 26, 250, 3, 28, 2, 32, true};

// Reads one 256-byte sector into `dest`, which must have room for 256 bytes. The position stays -1
// unless a record was found, which tells a missing sector from one that holds no data.
HuSectorRead ReadOne(const Model& model, int track, int r, uint8_t* dest) {
  HuSectorRead read;
  int64_t position = -1;
  read.got = model.ReadSector(track, track / 2, track % 2, r, 1, dest, 256,
                              &read.status, &position);
  read.found = position >= 0;
  // A missing sector has no status of its own, so it gets a fixed 0 to compare.
  if (!read.found) read.status = 0;
  return read;
}

// Sector IDs count from 1: with 26 sectors a track, logical sector 28 is track 1, sector 3.
HuSectorRead ReadLogical(const Model& model, const Layout& layout, int sector,
                         uint8_t* dest) {
  return ReadOne(model, sector / layout.spt, sector % layout.spt + 1, dest);
}

// State of one walk. `fat` holds up to two FAT sectors back to back, and `dir_clusters` marks the
// clusters of every directory entered so far on the disk, not just those on the current path.
struct Walk {
  const Model& model;
  Layout layout;
  uint8_t fat[512];
  HuDiskModel* disk;
  std::vector<bool> dir_clusters;
};

// The FAT entry of `at`: false past what the FAT sectors hold.
bool Entry(const Walk& w, int at, int* byte, int* next) {
  // Each FAT sector serves 128 clusters: low bytes in its first half, high bytes in its second.
  // Cluster 130 has its low byte at 258 and its high byte at 386.
  const int k = at / 128, j = at % 128;
  if (k >= w.layout.fat_count || j >= w.disk->fat[k].got) return false;
  *byte = *next = w.fat[256 * k + j];
  // An end mark needs no high byte, so it counts even when the sector is too short to hold one.
  if (!w.layout.high || *byte >= 0x80) return true;
  if (j + 128 >= w.disk->fat[k].got) return false;
  *next |= w.fat[256 * k + j + 128] << 7;
  // The low byte is under 0x80 here, so the bits don't overlap: low 0x05 and high 0x01 give
  // cluster 133.
  return true;
}

// Follows the chain from the file's first cluster until an end mark or a break. Each round that
// goes on marks a new cluster as seen, so the loop ends after at most `clusters` rounds. The range
// tests come first because `seen` is indexed by the cluster.
void Follow(const Walk& w, HuFileModel* file) {
  std::vector<bool> seen(static_cast<size_t>(w.layout.clusters), false);
  int at = file->first_cluster;
  int from = -1;
  while (true) {
    int end = -1, byte = 0, next = 0;
    if (at < w.layout.first) {
      end = kEndReserved;
    } else if (at >= w.layout.clusters) {
      end = kEndPastLast;
    } else if (!Entry(w, at, &byte, &next)) {
      end = kEndPastFat;
    } else if (seen[static_cast<size_t>(at)]) {
      end = kEndLoop;
    } else if (byte < 0x80 && next == 0) {
      end = kEndFree;
    }
    // A cluster that breaks the chain is not added to it. `from` is still -1 when the file's first
    // cluster is already the break.
    if (end >= 0) {
      file->end = end;
      file->from = from;
      file->to = at;
      return;
    }
    seen[static_cast<size_t>(at)] = true;
    file->clusters.push_back(at);
    if (byte >= 0x80 && byte <= 0x8F) {
      file->end = kEndLast;
      // The low four bits count the sectors in use less one: 0x83 means 4.
      file->last_sectors = byte - 0x80 + 1;
      return;
    }
    // Here the cluster itself was valid and is already in the chain; only its FAT byte is bad, so
    // `to` holds that byte and not a cluster.
    if (byte >= 0x90) {
      file->end = kEndBadByte;
      file->from = at;
      file->to = byte;
      return;
    }
    from = at;
    at = next;
  }
}

// Reads the sectors in use of the chain: their bytes (zeros where a sector
// gives less) and, for each, bit 1 short, bit 2 unreadable.
std::string ReadChain(const Walk& w, HuFileModel* file,
                      std::vector<int>* damage) {
  std::string bytes;
  for (size_t i = 0; i < file->clusters.size(); ++i) {
    // Only a properly ended chain knows how much of its last cluster is used; a broken one is read
    // to the full 16 sectors.
    const bool last = file->end == kEndLast && i + 1 == file->clusters.size();
    std::vector<int> tracks;
    std::vector<int64_t> records;
    for (int s = 0; s < (last ? file->last_sectors : 16); ++s) {
      // Clusters ignore track borders: on 2HD, cluster 3 starts at sector 48, which is track 1,
      // sector 23, and runs on into track 2.
      const int sector = file->clusters[i] * 16 + s;
      const int track = sector / w.layout.spt;
      const int r = sector % w.layout.spt + 1;
      uint8_t data[256] = {};
      uint8_t status = 0;
      int64_t position = -1;
      const int got = w.model.ReadSector(track, track / 2, track % 2, r, 1,
                                         data, 256, &status, &position);
      // A missing or short sector still adds 256 bytes, so later sectors keep their offsets in the
      // file.
      bytes.append(reinterpret_cast<const char*>(data), 256);
      tracks.push_back(track);
      records.push_back(position);
      const bool unreadable = position >= 0 && got > 0 && IsErrorStatus(status);
      // A missing sector counts as short only; one that is both short and read with an error sets
      // both bits.
      damage->push_back((got < 256 ? 1 : 0) | (unreadable ? 2 : 0));
    }
    file->tracks.push_back(tracks);
    file->records.push_back(records);
  }
  return bytes;
}

// Decides the file's length. ASCII text stops before its first 0x1A, and a binary file with a size
// has exactly that size. Otherwise the length is that of the chain's data, or the entry's size if
// larger. A binary file of 300 bytes whose chain gives one sector gets 256 bytes and 44 zeros, and
// is incomplete.
void MakeBytes(const std::string& data, const std::vector<int>& damage,
               HuFileModel* file) {
  const bool ascii = (file->mode & 0x04) != 0;
  const size_t mark = ascii ? data.find('\x1A') : std::string::npos;
  size_t length;
  if (mark != std::string::npos) {
    length = mark;
  } else if (!ascii && file->size != 0) {
    length = static_cast<size_t>(file->size);
  } else {
    length = std::max(data.size(), static_cast<size_t>(file->size));
  }
  file->bytes = data.substr(0, std::min(length, data.size()));
  file->bytes.resize(length, '\0');
  // With a broken chain, a length taken from the chain itself proves nothing about the file's real
  // end, so the file is incomplete too.
  file->incomplete = length > data.size() ||
                     (file->end != kEndLast && mark == std::string::npos &&
                      (ascii || file->size == 0));
  // Damage counts only in sectors that start before the file's end: at 300 bytes, sectors 0 and 1
  // but not 2.
  for (size_t s = 0; s < damage.size() && 256 * s < length; ++s) {
    if (damage[s] & 1) ++file->short_sectors;
    if (damage[s] & 2) ++file->unreadable_sectors;
  }
  if (file->short_sectors > 0) file->incomplete = true;
  file->unreadable = file->unreadable_sectors > 0;
}

void Entries(Walk& w, const uint8_t* bytes, size_t got, int first, int parent,
             int depth);

// Turns one 32-byte entry into a file, and descends when it is a directory. The caller must supply
// all 32 bytes.
void AddFile(Walk& w, const uint8_t* e, int index, int parent, int depth) {
  HuFileModel file;
  file.entry = index;
  file.parent = parent;
  file.depth = depth;
  file.mode = e[0];
  file.name = Trimmed(e + 1, 13);
  file.extension = Trimmed(e + 14, 3);
  file.password = e[17];
  file.size = static_cast<int>(Le16(e + 18));
  file.load = static_cast<int>(Le16(e + 20));
  file.exec = static_cast<int>(Le16(e + 22));
  file.date.assign(reinterpret_cast<const char*>(e + 24), 5);
  file.first_cluster = e[0x1E] | (e[0x1F] << 7);
  Follow(w, &file);
  std::vector<int> damage;
  const std::string data = ReadChain(w, &file, &damage);
  if ((file.mode & 0x80) == 0) {
    MakeBytes(data, damage, &file);
    w.disk->files.push_back(file);
    return;
  }
  // Sharing a cluster with any directory already entered stops the descent, which keeps
  // directories that point back at each other from recursing forever.
  for (int c : file.clusters) {
    if (w.dir_clusters[static_cast<size_t>(c)]) file.stop = kStopLoop;
  }
  // Entries of the top directory have depth 0, so a directory listed at depth 8 is kept in the
  // list but not entered.
  if (file.stop == kStopNone && depth + 1 > 8) file.stop = kStopTooDeep;
  w.disk->files.push_back(file);
  if (file.stop != kStopNone) return;
  // Marked before descending, so that an entry below which leads back here is caught.
  for (int c : file.clusters) w.dir_clusters[static_cast<size_t>(c)] = true;
  // The directory was the last file added, so its index is the size less one; it must be taken
  // before the recursion adds more.
  Entries(w, reinterpret_cast<const uint8_t*>(data.data()), data.size(), 0,
          static_cast<int>(w.disk->files.size()) - 1, depth + 1);
}

// Takes whole slots only: 100 bytes give three. `first` is the number of slot 0 within the
// directory.
void Entries(Walk& w, const uint8_t* bytes, size_t got, int first, int parent,
             int depth) {
  for (size_t slot = 0; 32 * (slot + 1) <= got; ++slot) {
    const uint8_t* e = bytes + 32 * slot;
    // An unused slot is skipped without ending the list, and still counts in the numbering of
    // those after it.
    if (e[0] == 0x00 || e[0] == 0xFF) continue;
    AddFile(w, e, first + static_cast<int>(slot), parent, depth);
  }
}

std::string Percent(char c) {
  static const char kHex[] = "0123456789ABCDEF";
  const uint8_t b = static_cast<uint8_t>(c);
  return std::string("%") + kHex[b >> 4] + kHex[b & 15];
}

// A name field on the host: see tool/x1_names.h.
std::string HostPart(const std::string& field) {
  std::string out;
  for (char c : field) {
    const uint8_t b = static_cast<uint8_t>(c);
    if (b >= 0xA1 && b <= 0xDF) {
      // These single-byte codes map in order to the half-width katakana from U+FF61, written as
      // three UTF-8 bytes: 0xB1 becomes U+FF71, or EF BD B1.
      const int code = 0xFF61 + (b - 0xA1);
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (b >= 0x20 && b < 0x7F &&
               std::string("/\\:*?\"<>|%").find(c) == std::string::npos) {
      out += c;
    } else {
      // The percent sign is escaped as well, so that one in the name can't be taken for an escape.
      out += Percent(c);
    }
  }
  return out;
}

// Changes ASCII letters only, leaving the bytes of UTF-8 characters as they are.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string HostName(const HuFileModel& file) {
  std::string name = HostPart(file.name);
  if (!file.extension.empty()) name += "." + HostPart(file.extension);
  if (name.empty()) return "%20";
  if (name.back() == '.' || name.back() == ' ') {
    const char last = name.back();
    // Windows drops a dot or blank at the end of a file name, so it is escaped: "A." becomes
    // "A%2E".
    name = name.substr(0, name.size() - 1) + Percent(last);
  }
  // Device names are reserved on Windows whatever their case or extension, so only the part before
  // the first dot is tested: "CON.TXT" becomes "%43ON.TXT".
  const std::string base = Lower(name.substr(0, name.find('.')));
  bool reserved =
      base == "con" || base == "prn" || base == "aux" || base == "nul";
  if (base.size() == 4 &&
      (base.rfind("com", 0) == 0 || base.rfind("lpt", 0) == 0) &&
      base[3] >= '1' && base[3] <= '9') {
    reserved = true;
  }
  if (reserved) name = Percent(name[0]) + name.substr(1);
  return name;
}

// Makes names unique within each folder, keyed by the parent's index. They are compared in lower
// case, since a host may not tell "A" from "a".
void NameFiles(HuDiskModel* disk) {
  std::map<int, std::vector<std::string>> taken;
  for (HuFileModel& file : disk->files) {
    std::vector<std::string>& folder = taken[file.parent];
    const std::string name = HostName(file);
    const size_t dot = name.rfind('.');
    const size_t at = dot == std::string::npos || dot == 0 ? name.size() : dot;
    std::string unique = name;
    for (int n = 2; std::count(folder.begin(), folder.end(), Lower(unique));
         ++n) {
      // The number goes before the extension: a second "A.B" becomes "A~2.B", and a third "A~3.B".
      // Each candidate is tested again, as a file may already bear that name.
      unique = name.substr(0, at) + "~" + std::to_string(n) + name.substr(at);
    }
    folder.push_back(Lower(unique));
    // The parent comes earlier in the list, so its full path is already made.
    file.host_name =
        file.parent < 0
            ? unique
            : disk->files[static_cast<size_t>(file.parent)].host_name + "/" +
                  unique;
  }
}

bool Unreadable(const HuSectorRead& read) {
  return read.found && IsErrorStatus(read.status);
}

// Counts the findings expected of the finished list, and also marks files incomplete where they
// share clusters.
void CountFindings(HuDiskModel* disk) {
  const auto damaged = [](const HuSectorRead& read) {
    return !read.found || read.got < 256 || Unreadable(read);
  };
  for (int k = 0; k < disk->fat_count; ++k) {
    if (damaged(disk->fat[k])) ++disk->sector_findings;
  }
  for (const HuSectorRead& read : disk->directory) {
    if (damaged(read)) ++disk->sector_findings;
  }
  for (size_t i = 0; i < disk->files.size(); ++i) {
    HuFileModel& file = disk->files[i];
    const bool directory = (file.mode & 0x80) != 0;
    if (file.end != kEndLast) ++disk->chain_findings;
    // Two clusters with 4 sectors used in the last make 20, which fits a size of 5,000 bytes but
    // not 5,121. The value means something only for a properly ended chain, which the next test
    // requires first.
    const int in_use =
        16 * (static_cast<int>(file.clusters.size()) - 1) + file.last_sectors;
    if (file.end == kEndLast && file.size != 0 && !directory &&
        (file.size + 255) / 256 != in_use) {
      ++disk->size_findings;
    }
    bool shared = false;
    // One finding for each pair of files, however many clusters they share: three files on one
    // cluster give three. Only the later file of a pair is marked incomplete.
    for (size_t j = 0; j < i; ++j) {
      const std::vector<int>& other = disk->files[j].clusters;
      for (int cluster : file.clusters) {
        if (std::count(other.begin(), other.end(), cluster) > 0) {
          ++disk->shared_findings;
          shared = true;
          break;
        }
      }
    }
    if (shared && !directory) file.incomplete = true;
    if (file.short_sectors > 0) ++disk->data_findings;
    if (file.unreadable_sectors > 0) ++disk->data_findings;
    if (file.stop != kStopNone) ++disk->directory_findings;
  }
}

}  // namespace

// Decodes the boot record, leaving `boot` untouched when there is none. The sector range set here
// stays in force on the model after the call.
bool X1BootOf(Model& model, X1Boot* boot) {
  uint8_t record[256];
  Span span;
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
  Walk w{model, k2D, {}, &disk, {}};
  uint8_t none[1];
  uint8_t status = 0;
  int64_t position = -1;
  // A read with limit 0 just asks whether track 0 has a sector 26, which decides for 2HD before
  // the media type is looked at.
  model.ReadSector(0, 0, 0, 26, 1, none, 0, &status, &position);
  if (position >= 0) {
    w.layout = k2HD;
  } else if (model.MediaType() == 0x10) {
    w.layout = k2DD;
  }
  const int mark = w.layout.first == 3 ? 3 : 2;
  disk.fat[0] = ReadLogical(model, w.layout, w.layout.fat_at, w.fat);
  // The length is tested first, so that the marks compared are bytes the sector really gave. On
  // refusal the result still carries this read.
  if (disk.fat[0].got < mark || w.fat[0] != 0x01 || w.fat[1] != 0x8F ||
      (mark == 3 && w.fat[2] != 0x8F)) {
    return disk;
  }
  if (w.layout.fat_count == 2) {
    disk.fat[1] =
        ReadLogical(model, w.layout, w.layout.fat_at + 1, w.fat + 256);
  }
  disk.present = true;
  disk.layout = w.layout.name;
  disk.track_sectors = w.layout.spt;
  disk.fat_count = w.layout.fat_count;
  w.dir_clusters.assign(static_cast<size_t>(w.layout.clusters), false);
  uint8_t directory[16][256];
  for (int s = 0; s < 16; ++s) {
    disk.directory[s] =
        ReadLogical(model, w.layout, w.layout.dir_at + s, directory[s]);
  }
  for (int s = 0; s < 16; ++s) {
    // A sector holds 8 entries, so slot 3 of directory sector 2 is entry 19. Only the bytes
    // actually read are passed on.
    Entries(w, directory[s], static_cast<size_t>(disk.directory[s].got), 8 * s,
            -1, 0);
  }
  CountFindings(&disk);
  NameFiles(&disk);
  return disk;
}

}  // namespace d88model
