// SPDX-License-Identifier: MIT
#include "fuzz/x1_check.h"

#include <string>
#include <vector>

#include "d88info/findings.h"
#include "d88info/survey.h"
#include "fuzz/x1_model.h"
#include "tool/hubasic.h"

namespace d88fuzz {

namespace {

// Holds the tool's Hu-BASIC walk and its findings against the model's, and aborts through the
// check macro at the first difference. CheckHuBasicWalk opens the input once, then selects each
// image in both the reader and the model, since both sides read whatever image is current. It
// compares the sector reads before the files, and the files before the findings made from them.
// One disk object serves all images, so anything a walk carries over from the image before shows
// up as a difference.
#define CHECK D88FUZZ_CHECK

void CheckSector(const HuSector& got, const d88model::HuSectorRead& want) {
  CHECK(got.found == want.found && got.got == want.got &&
        got.status == want.status);
}

void CheckFile(const HuFile& got, const d88model::HuFileModel& want) {
  CHECK(got.entry == want.entry && got.mode == want.mode);
  CHECK(got.name == want.name && got.extension == want.extension);
  CHECK(got.password == want.password && got.size == want.size &&
        got.load == want.load && got.exec == want.exec);
  CHECK(got.date == want.date && got.first_cluster == want.first_cluster);
  CHECK(got.parent == want.parent && got.depth == want.depth);
  CHECK(got.clusters == want.clusters && got.records == want.records &&
        got.tracks == want.tracks);
  // The two enums are compared as numbers, so the tool's enumerators and the model's constants
  // must keep equal values.
  CHECK(static_cast<int>(got.end) == want.end);
  CHECK(static_cast<int>(got.stop) == want.stop);
  CHECK(got.host_name == want.host_name);
  CHECK(std::string(got.bytes.begin(), got.bytes.end()) == want.bytes);
  CHECK(got.incomplete == want.incomplete && got.unreadable == want.unreadable);
  CHECK(got.short_sectors == want.short_sectors &&
        got.unreadable_sectors == want.unreadable_sectors);
  // Only a chain that ends in a last-cluster mark has a count of sectors in use; for the other
  // ends the place of the break is compared instead.
  if (want.end == d88model::kEndLast) {
    CHECK(got.last_sectors == want.last_sectors);
  } else {
    CHECK(got.break_from == want.from && got.break_to == want.to);
  }
}

int Count(const std::vector<Finding>& findings, FindingKind kind) {
  int count = 0;
  for (const Finding& finding : findings) {
    if (finding.kind == kind) ++count;
  }
  return count;
}

}  // namespace

void CheckHuBasicWalk(diskimage::D88Reader& reader, const uint8_t* data,
                      size_t size, const std::string& path,
                      const Opener& open) {
  d88model::Model model(data, size, path);
  CHECK(open(reader));
  HuBasicDisk disk;
  for (int i = 0; i < model.ImageCount(); ++i) {
    CHECK(reader.SelectImage(i) && model.Select(i));
    const bool walked = WalkHuBasic(reader, &disk);
    const d88model::HuDiskModel want = d88model::HuDiskOf(model);
    CHECK(walked == want.present);
    // Compared even when the walk was refused, because reading the first FAT sector is what
    // decides that.
    CheckSector(disk.fat[0], want.fat[0]);
    if (!walked) continue;
    CHECK(disk.layout.name == want.layout && disk.fat_count == want.fat_count);
    if (disk.fat_count == 2) CheckSector(disk.fat[1], want.fat[1]);
    for (int s = 0; s < kHuDirectorySectors; ++s) {
      CheckSector(disk.directory[s], want.directory[s]);
    }
    // Must come before the loop, which indexes both lists by the same number.
    CHECK(disk.files.size() == want.files.size());
    for (size_t f = 0; f < disk.files.size(); ++f) {
      CheckFile(disk.files[f], want.files[f]);
    }
    ImageSurvey image{};
    FindFileSystemFindings(disk, &image);
    CHECK(Count(image.findings, FindingKind::kFileSystemSector) ==
          want.sector_findings);
    CHECK(Count(image.findings, FindingKind::kFileChain) ==
          want.chain_findings);
    CHECK(Count(image.findings, FindingKind::kFileSize) == want.size_findings);
    CHECK(Count(image.findings, FindingKind::kSharedCluster) ==
          want.shared_findings);
    CHECK(Count(image.findings, FindingKind::kFileData) == want.data_findings);
    CHECK(Count(image.findings, FindingKind::kDirectoryNotRead) ==
          want.directory_findings);
    // The sum over the six kinds must be the whole list, so a finding of some other kind fails
    // here.
    CHECK(image.findings.size() ==
          static_cast<size_t>(want.sector_findings + want.chain_findings +
                              want.size_findings + want.shared_findings +
                              want.data_findings + want.directory_findings));
  }
  reader.Open(nullptr);
}

}  // namespace d88fuzz
