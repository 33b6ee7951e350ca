// SPDX-License-Identifier: MIT
// d88cut, the real binary, on files with one thing wrong that the other
// end-to-end tests do not show: image headers whose sizes and track offsets
// lie, more images than are listed, and sector records that say odd things.
// Every row starts from a valid disk, breaks one named field, and gives the
// whole expected outcome.  Truncated files are the truncation sweep's.

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "testutil/cut_pieces.h"
#include "testutil/d88_builder.h"
#include "testutil/test_files.h"

namespace {

using d88test::ImageBuilder;
using d88test::kPieces;
using d88test::Piece;

using d88test::kDiskSizeAt;
using d88test::kTrackTableAt;
const std::string kDiskA = d88test::kDiskAMessage;
const std::string kDiskB = d88test::kDiskBMessage;

// A Disk B that holds only its track 0.
ImageBuilder SmallDiskB() {
  ImageBuilder image;
  image.SetTrack(0, d88test::StandardTrack(22, 0));
  image.SetBootLabel(d88test::kDiskBLabelBytes);
  return image;
}

std::string WithLe32(std::string bytes, size_t pos, uint32_t value) {
  d88test::PutLe32(&bytes, pos, value);
  return bytes;
}

std::string WithTrackOffset(std::string bytes, int track, uint32_t offset) {
  return WithLe32(std::move(bytes),
                  kTrackTableAt + 4 * static_cast<size_t>(track), offset);
}

const Piece& PieceNamed(const std::string& name) {
  for (const Piece& piece : kPieces) {
    if (piece.name == name) return piece;
  }
  ADD_FAILURE() << "no piece " << name;
  return kPieces[0];
}

// "cutting ... NAME" for every piece but `skipped`.
std::string CuttingLines(const std::string& skipped = "") {
  std::string lines;
  for (const Piece& piece : kPieces) {
    if (piece.name != skipped)
      lines += "cutting ... " + std::string(piece.name) + "\n";
  }
  return lines;
}

// The six files of `image`, read in full, but for `skipped`.
std::map<std::string, std::string> AllFiles(const ImageBuilder& image,
                                            const std::string& skipped = "") {
  std::map<std::string, std::string> files;
  for (const Piece& piece : kPieces) {
    if (piece.name != skipped)
      files[piece.name] = d88test::PieceFile(image, piece);
  }
  return files;
}

// The six files of `image` where `broken` holds only its first `whole`
// sectors, then zeros.
std::map<std::string, std::string> FilesBrokenAt(const ImageBuilder& image,
                                                 const std::string& broken,
                                                 int whole) {
  std::map<std::string, std::string> files = AllFiles(image);
  files[broken] = d88test::PieceFile(image, PieceNamed(broken), whole);
  return files;
}

std::string Incomplete(const std::string& name) {
  return name + d88test::kIncompleteMessage;
}

struct Case {
  const char* label;
  std::string bytes;
  std::string out;
  std::string err;
  std::map<std::string, std::string> files;
};

std::vector<Case> Cases() {
  const ImageBuilder disk_a = d88test::DiskAImage(21);
  const std::string a = disk_a.Build();
  const std::string b = SmallDiskB().Build();
  const uint32_t a_size = static_cast<uint32_t>(a.size());
  const std::map<std::string, std::string> none;

  std::string sixty_four_b;
  std::string sixty_four_b_out;
  for (int i = 0; i < 64; ++i) {
    sixty_four_b += b;
    sixty_four_b_out += kDiskB;
  }

  ImageBuilder count0_boot = disk_a;
  count0_boot.Track(0)[0].sector_count = 0;  // the boot record ends the scan
  ImageBuilder count0_r5 = disk_a;
  count0_r5.Track(0)[4].sector_count = 0;  // track 0 R 5 ends the scan
  ImageBuilder empty_r3 = disk_a;
  empty_r3.Track(0)[2].data.clear();  // track 0 R 3: data length 0
  ImageBuilder long_last = disk_a;
  long_last.Track(11)[15].data_length = 65535;  // R 16, the track's last
  ImageBuilder long_r8 = disk_a;
  long_r8.Track(3)[7].data_length = 65535;  // R 8, before NORMAL's R 9
  ImageBuilder reversed = disk_a;
  std::reverse(reversed.Track(4).begin(), reversed.Track(4).end());
  ImageBuilder n2_r3 = disk_a;
  n2_r3.Track(68)[2].n = 2;  // PROG2's 15th sector says 512 bytes
  ImageBuilder n2_boot = disk_a;
  n2_boot.Track(0)[0].n = 2;

  // Where OPMDRV's track lies; its offset is what the rows below change.
  constexpr int kOpmdrvTrack = 45;
  const std::string huge_disk = WithLe32(a, kDiskSizeAt, 0x7FFFFFFF);

  return {
      // Only 64 images are listed: the 65th, a Disk A, is not looked at.
      {"65 images", sixty_four_b + a, sixty_four_b_out, "", none},
      {"66 images", sixty_four_b + a + a, sixty_four_b_out, "", none},
      // Every track offset lies past a disk size of 0; listing stops there.
      {"disk size 0", WithLe32(a, kDiskSizeAt, 0) + b, "", "", none},
      // A negative disk size holds no track, and no image follows.
      {"negative disk size", WithLe32(b, kDiskSizeAt, 0xFFFFFF00u) + a, "", "",
       none},
      // The next image would start at 2^31 - 1, far past the file.
      {"huge disk size", WithLe32(b, kDiskSizeAt, 0x7FFFFFFF) + a, kDiskB, "",
       none},
      {"disk size past the end of the file",
       WithLe32(a, kDiskSizeAt, a_size + 1000), kDiskA + CuttingLines(), "",
       AllFiles(disk_a)},
      {"boot track offset negative", WithTrackOffset(a, 0, 0xFFFFFFF0u), "", "",
       none},
      {"track offset negative", WithTrackOffset(a, kOpmdrvTrack, 0xFFFFFFF0u),
       kDiskA + CuttingLines("OPMDRV"), "", AllFiles(disk_a, "OPMDRV")},
      {"track offset huge, inside a huge disk size",
       WithTrackOffset(huge_disk, kOpmdrvTrack, 0x7FFFFFF0u),
       kDiskA + CuttingLines("OPMDRV"), "", AllFiles(disk_a, "OPMDRV")},
      {"track offset past the file, inside a huge disk size",
       WithTrackOffset(huge_disk, kOpmdrvTrack, a_size + 4096),
       kDiskA + CuttingLines("OPMDRV"), "", AllFiles(disk_a, "OPMDRV")},
      // The first byte after the image is inside it as far as offsets go,
      // but the file ends there.
      {"track offset equal to the disk size",
       WithTrackOffset(a, kOpmdrvTrack, a_size),
       kDiskA + CuttingLines("OPMDRV"), "", AllFiles(disk_a, "OPMDRV")},
      {"sector count 0 on the boot record", count0_boot.Build(), "", "", none},
      {"sector count 0 on PROG1's fourth sector", count0_r5.Build(),
       kDiskA + CuttingLines(), Incomplete("PROG1"),
       FilesBrokenAt(count0_r5, "PROG1", 3)},
      {"data length 0 on PROG1's second sector", empty_r3.Build(),
       kDiskA + CuttingLines(), Incomplete("PROG1"),
       FilesBrokenAt(empty_r3, "PROG1", 1)},
      // Only 256 bytes are asked of it; nothing comes after it on the track.
      {"data length 65535 on the last record of a track", long_last.Build(),
       kDiskA + CuttingLines(), "", AllFiles(long_last)},
      // The scan for R 9 jumps from R 8 into the middle of a later track.
      {"data length 65535 before NORMAL's first sector", long_r8.Build(),
       kDiskA + CuttingLines("NORMAL"), "", AllFiles(long_r8, "NORMAL")},
      // Sectors are found by their IDs, not by their places.
      {"records out of R order", reversed.Build(), kDiskA + CuttingLines(), "",
       AllFiles(reversed)},
      {"an N that differs inside PROG2", n2_r3.Build(), kDiskA + CuttingLines(),
       Incomplete("PROG2"), FilesBrokenAt(n2_r3, "PROG2", 14)},
      {"an N that differs on the boot record", n2_boot.Build(), "", "", none},
  };
}

TEST(HostileInputTest, EachBrokenFieldHasItsOutcome) {
  for (const Case& test : Cases()) {
    SCOPED_TRACE(test.label);
    d88test::TempDir dir;
    ASSERT_TRUE(d88test::WriteFile(dir / "in.d88", test.bytes));
    const d88test::RunResult result =
        d88test::Run(D88CUT_BINARY, {"d88cut", "in.d88"}, dir.path());
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.out, test.out);
    EXPECT_EQ(result.err, test.err);
    std::map<std::string, std::string> files = d88test::DirContents(dir.path());
    files.erase("in.d88");
    // Compared as a whole but reported by name: the files are long.
    std::vector<std::string> names, expected_names;
    for (const auto& file : files) names.push_back(file.first);
    for (const auto& file : test.files) expected_names.push_back(file.first);
    EXPECT_EQ(names, expected_names);
    for (const auto& [name, bytes] : test.files) {
      EXPECT_TRUE(files[name] == bytes) << name << " differs";
    }
  }
}

}  // namespace
