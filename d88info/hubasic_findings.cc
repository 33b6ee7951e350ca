// SPDX-License-Identifier: MIT
// The findings of a Hu-BASIC file system (see findings.h).

#include <algorithm>
#include <string>
#include <vector>

#include "d88info/findings.h"
#include "d88info/text_pieces.h"

namespace {

// Names listed at most in a finding.
constexpr int kMaxNames = 16;

// The empty braces leave the finding's track list empty, so these findings tell where they lie in
// their text alone.
void Add(FindingKind kind, std::string what, ImageSurvey* image) {
  image->findings.push_back({kind, {}, std::move(what)});
}

// "\"NAME.EXT\"", escaped.
std::string Quoted(const HuFile& file) {
  return "\"" + Escaped(HuFileName(file)) + "\"";
}

// The quoted names of `files`, "a, b and c", at most kMaxNames of them.
std::string NameList(const std::vector<const HuFile*>& files) {
  std::string text;
  for (size_t i = 0; i < files.size(); ++i) {
    // The limit is tested before the separator is added. Of 17 files, 16 are named with commas
    // between them and ", ..." ends the list without an "and"; of 16 files, all are named and the
    // last follows " and ".
    if (i == static_cast<size_t>(kMaxNames)) return text + ", ...";
    if (i > 0) text += i + 1 == files.size() ? " and " : ", ";
    text += Quoted(*files[i]);
  }
  return text;
}

// The status counts only for a sector that was found, so a missing one is never called unreadable
// as well.
bool Unreadable(const HuSector& sector) {
  return sector.found && diskimage::IsErrorStatus(sector.status);
}

// "missing", "short, 100 of 256 bytes", "marked unreadable, data CRC error
// (0xB0)", or both of the last two; empty for a sector read in full.
std::string SectorState(const HuSector& sector) {
  // Missing rules out the other states, so neither the length nor the status is looked at. The
  // callers take an empty result to mean that the sector needs no finding.
  if (!sector.found) return "missing";
  std::string state;
  if (sector.got < kHuSectorSize) {
    state = Printf("short, %d of %d bytes", sector.got, kHuSectorSize);
  }
  if (Unreadable(sector)) {
    state += (state.empty() ? "" : " and ") +
             Printf("marked unreadable, %s (0x%02X)", StatusName(sector.status),
                    sector.status);
  }
  return state;
}

// The clusters of FAT sector `k` of `disk` that it holds no byte for: on
// 2D the bytes past what it delivered; on 2DD and 2HD those whose high bits
// lie past it.  Empty when it holds them all.
std::string ClustersNotHeld(const HuBasicDisk& disk, int k) {
  const int got = disk.fat[k].got;
  // How many of this sector's clusters are wholly held. Off 2D, a cluster's high bits lie 128
  // bytes after its low byte, so a sector cut to 200 bytes holds 200 - 128 = 72 clusters, and one
  // cut to 128 bytes or fewer holds none.
  const int held =
      disk.layout.kind == HuLayoutKind::k2D ? got : std::max(0, got - 128);
  const int first = 128 * k + held;
  // Each FAT sector stands for 128 clusters, but the disk may end inside that range: with 160
  // clusters, sector 1 ends at cluster 159 and not at 255.
  const int last = std::min(128 * k + 127, disk.layout.clusters - 1);
  if (disk.layout.kind == HuLayoutKind::k2D && got >= disk.layout.clusters) {
    return "";
  }
  // A sector that holds everything the layout needs puts first past last. On a 2D disk of 80
  // clusters, 60 bytes give clusters 60-79, while 100 bytes give first 100 and last 79, so nothing
  // is lacking.
  if (first > last) return "";
  return first == last ? Printf("cluster %d", first)
                       : Printf("clusters %d-%d", first, last);
}

void CheckFat(const HuBasicDisk& disk, int k, ImageSurvey* image) {
  const HuSector& fat = disk.fat[k];
  const std::string state = SectorState(fat);
  if (state.empty()) return;
  std::string what = std::string("the Hu-BASIC FAT") +
                     (disk.fat_count > 1 ? Printf(" sector %d", k) : "") +
                     ", " + SectorText(fat.track, fat.r) + ", is " + state;
  // The first detail follows a colon and a later one a semicolon, so the file list reads properly
  // whether or not lacking clusters were told before it.
  const char* separator = ": ";
  const std::string not_held = ClustersNotHeld(disk, k);
  if (!not_held.empty()) {
    what += ": it holds no byte for " + not_held;
    separator = "; ";
  }
  // The files are named only for a sector marked unreadable, not for one that is merely short, and
  // only when there are some, as an empty list would leave a gap in the sentence.
  if (Unreadable(fat) && !disk.files.empty()) {
    std::vector<const HuFile*> all;
    for (const HuFile& file : disk.files) all.push_back(&file);
    what += separator + std::string("the chains of ") + NameList(all) +
            " are read from it";
  }
  Add(FindingKind::kFileSystemSector, what, image);
}

void CheckDirectorySector(const HuBasicDisk& disk, int s, ImageSurvey* image) {
  const HuSector& sector = disk.directory[s];
  const std::string state = SectorState(sector);
  if (state.empty()) return;
  std::string what = "Hu-BASIC directory sector " +
                     SectorText(sector.track, sector.r) + " is " + state;
  // The division drops an entry that was delivered in part, which so counts as not read. With
  // 32-byte entries, 8 to a sector, 100 bytes hold 3 whole entries and the last 5 are not read.
  const int not_read = kHuEntriesPerSector - sector.got / kHuEntrySize;
  const char* separator = ": ";
  if (not_read > 0) {
    what += not_read == kHuEntriesPerSector
                ? Printf(": its %d entries are not read", not_read)
            : not_read == 1
                ? std::string(": its last entry is not read")
                : Printf(": its last %d entries are not read", not_read);
    separator = "; ";
  }
  std::vector<const HuFile*> from_it;
  for (const HuFile& file : disk.files) {
    // Entries are numbered through the sectors from 0: with 8 to a sector, entry 19 lies in sector
    // 2.
    if (file.entry / kHuEntriesPerSector == s) from_it.push_back(&file);
  }
  if (Unreadable(sector) && !from_it.empty()) {
    what += separator + NameList(from_it) +
            (from_it.size() == 1 ? " is" : " are") + " read from it";
  }
  Add(FindingKind::kFileSystemSector, what, image);
}

// "free", "reserved", "past cluster 79", "past the end of the FAT" for where
// a chain ends, after "which is" for the first two when `which`.
std::string EndText(const HuBasicDisk& disk, ChainEnd end, bool which) {
  // The caller's sentence decides `which`: "its first cluster, 5, is free" needs the bare word,
  // "into cluster 5, which is free" the clause. The two "past" texts fit after both.
  const std::string is = which ? "which is " : "";
  return end == ChainEnd::kFree       ? is + "free"
         : end == ChainEnd::kReserved ? is + "reserved"
         : end == ChainEnd::kPastLast
             ? Printf("past cluster %d", disk.layout.clusters - 1)
             : std::string("past the end of the FAT");
}

void CheckChain(const HuBasicDisk& disk, const HuFile& file,
                ImageSurvey* image) {
  if (file.end == ChainEnd::kLast) return;
  std::string what = "file " + Quoted(file) + ": ";
  // This case must come first: here break_to is the FAT byte itself and not a cluster, so the
  // texts below would misstate it.
  if (file.end == ChainEnd::kBadByte) {
    what += Printf(
        "its chain holds the FAT byte 0x%02X at cluster %d, neither a next "
        "cluster nor a last one",
        file.break_to, file.break_from);
  } else if (file.break_from < 0) {
    // A negative break_from means that no cluster led here: the chain fails at the first cluster
    // that the file's entry gives.
    what += Printf("its first cluster, %d, is ", file.break_to);
    what += EndText(disk, file.end, false);
  } else if (file.end == ChainEnd::kLoop) {
    what += Printf("its chain runs from cluster %d back into cluster %d",
                   file.break_from, file.break_to);
  } else {
    what += Printf("its chain runs from cluster %d into cluster %d, ",
                   file.break_from, file.break_to);
    what += EndText(disk, file.end, true);
  }
  Add(FindingKind::kFileChain, what, image);
}

// A size of 0 states none; a directory's is not read.
void CheckSize(const HuFile& file, ImageSurvey* image) {
  // Only a chain that reached its last cluster has a sector count to compare; CheckChain tells of
  // the others.
  if (file.end != ChainEnd::kLast || file.size == 0 ||
      (file.mode & kHuModeDirectory) != 0) {
    return;
  }
  const int clusters = static_cast<int>(file.clusters.size());
  // All clusters but the last count in full. At 16 sectors a cluster, 3 clusters with 5 sectors in
  // the last hold 2 * 16 + 5 = 37.
  const int held = (clusters - 1) * kHuClusterSectors + file.last_sectors;
  // Rounded up to whole sectors of 256 bytes: 9300 bytes take 37 and match that chain, 9000 take
  // 36 and are reported. A chain that is too long is told of just as one that is too short.
  const int needed = (file.size + kHuSectorSize - 1) / kHuSectorSize;
  if (held == needed) return;
  Add(FindingKind::kFileSize,
      "file " + Quoted(file) +
          Printf(": its size, %d bytes, takes %d sector%s; its chain of %d "
                 "cluster%s holds %d, %d of them in the last cluster",
                 file.size, needed, needed == 1 ? "" : "s", clusters,
                 clusters == 1 ? "" : "s", held, file.last_sectors),
      image);
}

// The clusters of `file` that each file before it in `files` holds too.
void CheckShared(const std::vector<HuFile>& files, size_t index,
                 ImageSurvey* image) {
  const HuFile& file = files[index];
  // Looking only at earlier files reports each pair once, under the later file. Three files that
  // share one cluster give three findings.
  for (size_t before = 0; before < index; ++before) {
    std::vector<int> shared;
    for (const int cluster : file.clusters) {
      const std::vector<int>& other = files[before].clusters;
      if (std::find(other.begin(), other.end(), cluster) != other.end()) {
        shared.push_back(cluster);
      }
    }
    if (shared.empty()) continue;
    // The clusters were gathered in the order of this file's chain, which need not ascend.
    std::sort(shared.begin(), shared.end());
    Add(FindingKind::kSharedCluster,
        "file " + Quoted(file) +
            (shared.size() == 1 ? ": cluster " : ": clusters ") +
            NumberRuns(shared) + (shared.size() == 1 ? " is" : " are") +
            " in the chain of " + Quoted(files[before]) + " too",
        image);
  }
}

// What d88cut --files says of the bytes of `file` for its sectors.
void CheckData(const HuFile& file, ImageSurvey* image) {
  const auto sectors = [](int count) {
    return Printf(count == 1 ? "%d sector" : "%d sectors", count);
  };
  // The two counts are tested apart, so a file can get both findings.
  if (file.short_sectors > 0) {
    Add(FindingKind::kFileData,
        "file " + Quoted(file) + ": " + sectors(file.short_sectors) +
            " of its bytes " + (file.short_sectors == 1 ? "is" : "are") +
            " missing or short: d88cut --files writes zeros for what they "
            "do not give",
        image);
  }
  if (file.unreadable_sectors > 0) {
    Add(FindingKind::kFileData,
        "file " + Quoted(file) + ": " + sectors(file.unreadable_sectors) +
            " of its bytes " + (file.unreadable_sectors == 1 ? "is" : "are") +
            " marked unreadable",
        image);
  }
}

void CheckDirectory(const HuFile& file, ImageSurvey* image) {
  // Any stop other than a loop is worded as a matter of depth, given as depth + 1: a depth of 7
  // reads as 8 levels.
  if (file.stop == DirectoryStop::kNone) return;
  Add(FindingKind::kDirectoryNotRead,
      "directory " + Quoted(file) +
          (file.stop == DirectoryStop::kLoop
               ? ": its chain leads into a directory read before it"
               : Printf(": it lies %d levels deep", file.depth + 1)) +
          "; its entries are not read",
      image);
}

}  // namespace

// Findings are appended in the order of these calls: FAT sectors, directory sectors, then each
// file's own. A single one is enough to make the JSON report's "usual" false.
void FindFileSystemFindings(const HuBasicDisk& disk, ImageSurvey* image) {
  for (int k = 0; k < disk.fat_count; ++k) CheckFat(disk, k, image);
  for (int s = 0; s < kHuDirectorySectors; ++s) {
    CheckDirectorySector(disk, s, image);
  }
  for (size_t i = 0; i < disk.files.size(); ++i) {
    CheckChain(disk, disk.files[i], image);
    CheckSize(disk.files[i], image);
    CheckShared(disk.files, i, image);
    CheckData(disk.files[i], image);
    CheckDirectory(disk.files[i], image);
  }
}
