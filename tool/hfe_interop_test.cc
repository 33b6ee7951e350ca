// SPDX-License-Identifier: MIT
// HFE files of our builder read by another reader: mame-tools' floptool
// converts them to TR-DOS images (16 x 256-byte sectors a track, tracks in
// cylinder and head order), which must hold the same sectors as our reader
// decodes.  floptool refuses files of 42 cylinders or fewer, so the 2D
// Disk A is written with three blank cylinders after its 40; our reader
// cuts that file as the D88 twin.  The program is found when the build is
// configured; CI installs it (a test that skips fails CI).  POSIX only.

#include <map>
#include <string>

#include "diskimage/d88_reader.h"
#include "gtest/gtest.h"
#include "testutil/cut_pieces.h"
#include "testutil/d88_builder.h"
#include "testutil/hfe_builder.h"
#include "testutil/test_files.h"

namespace {

using d88test::ImageBuilder;
using d88test::RunResult;
using d88test::TempDir;

// Converts `hfe` with floptool and returns the TR-DOS image; empty on
// failure (recorded).
std::string ConvertWithFloptool(const TempDir& dir, const std::string& hfe) {
  const std::string floptool = D88CUT_FLOPTOOL;
  if (!d88test::WriteFile(dir / "disk.hfe", hfe)) return "";
  d88test::RunOptions options;
  options.host_program = true;
  const RunResult converted = d88test::Run(
      floptool,
      {"floptool", "flopconvert", "hfe", "trd", "disk.hfe", "disk.trd"},
      dir.path(), options);
  EXPECT_EQ(converted.exit_status, 0) << converted.out << converted.err;
  return d88test::ReadFile(dir / "disk.trd");
}

// The sectors R 1 to 16 of track indexes 0 to tracks - 1 as our reader
// reads the file `path`, in one span.
std::string ReadWithOurReader(const std::string& path, int tracks) {
  diskimage::D88Reader reader;
  std::string bytes(static_cast<size_t>(tracks) * 16 * 256, '\0');
  if (!reader.Open(path.c_str()) || !reader.SelectImage(0)) return "";
  const int got =
      reader.ReadSectors(0, 0, 0, 1, 1, reinterpret_cast<uint8_t*>(&bytes[0]),
                         static_cast<int>(bytes.size()));
  bytes.resize(static_cast<size_t>(got));
  return bytes;
}

TEST(HfeInteropTest, FloptoolReadsOurFilesAsTheSameSectors) {
  if (std::string(D88CUT_FLOPTOOL).empty()) {
    GTEST_SKIP() << "floptool (mame-tools) not found";
  }
  ImageBuilder disk_a = ImageBuilder::Standard2D(2);
  disk_a.SetBootLabel(d88test::kDiskALabelBytes);
  ImageBuilder dd;  // 80 cylinders of 16 x 256
  for (int t = 0; t < 160; ++t) dd.SetTrack(t, d88test::StandardTrack(6, t));
  struct Case {
    const char* label;
    const ImageBuilder* image;
    int tracks;
    int cylinders;  // in the file
  } cases[] = {
      {"2D Disk A, 43 cylinders", &disk_a, 80, 43},
      {"2DD, 80 cylinders", &dd, 160, 80},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    TempDir dir;
    d88test::HfeDisk hfe = d88test::HfeFromImage(*test.image);
    hfe.cylinders = test.cylinders;
    const std::string trd = ConvertWithFloptool(dir, d88test::BuildHfe(hfe));
    std::string sectors;
    for (int t = 0; t < test.tracks; ++t) {
      for (int r = 1; r <= 16; ++r) sectors += test.image->SectorData(t, r);
    }
    ASSERT_GE(trd.size(), sectors.size());
    EXPECT_TRUE(trd.substr(0, sectors.size()) == sectors);
    EXPECT_TRUE(ReadWithOurReader(dir / "disk.hfe", test.tracks) == sectors);
  }
}

TEST(HfeInteropTest, TheFileFloptoolReadsCutsAsTheD88Twin) {
  ImageBuilder disk_a = ImageBuilder::Standard2D(2);
  disk_a.SetBootLabel(d88test::kDiskALabelBytes);
  d88test::HfeDisk hfe = d88test::HfeFromImage(disk_a);
  hfe.cylinders = 43;
  TempDir dir;
  ASSERT_TRUE(d88test::WriteFile(dir / "twin.d88", disk_a.Build()));
  ASSERT_TRUE(d88test::WriteFile(dir / "disk.hfe", d88test::BuildHfe(hfe)));
  for (const char* name : {"twin.d88", "disk.hfe"}) {
    SCOPED_TRACE(name);
    TempDir work;
    ASSERT_TRUE(d88test::WriteFile(work / name, d88test::ReadFile(dir / name)));
    const RunResult result =
        d88test::Run(D88CUT_BINARY, {"d88cut", name}, work.path());
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.out,
              std::string(d88test::kDiskAMessage) + d88test::kCuttingAll);
    EXPECT_EQ(result.err, "");
    std::map<std::string, std::string> files =
        d88test::DirContents(work.path());
    files.erase(name);
    EXPECT_TRUE(files == d88test::PieceFiles(disk_a));
  }
}

}  // namespace
