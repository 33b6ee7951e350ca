// SPDX-License-Identifier: MIT
// ImageDisk files that no one here wrote, and ours read by others: a Disk A
// that Debian's libdsk-utils writes (dsktrans, from a raw 2D image) cuts
// byte for byte as its D88 twin, and one that our builder writes converts
// with mame-tools' floptool to the raw 2D image of the same sectors, whose
// cut is the same.  The programs are found when the build is configured;
// CI installs both (a test that skips fails CI).  POSIX only.

#include <map>
#include <string>

#include "gtest/gtest.h"
#include "testutil/cut_pieces.h"
#include "testutil/d88_builder.h"
#include "testutil/imd_builder.h"
#include "testutil/test_files.h"

namespace {

using d88test::ImageBuilder;
using d88test::RunResult;
using d88test::TempDir;

// libdsk's geometry of an X1 2D disk, in a .libdskrc of the test's own.
const char kLibDskRc[] =
    "[x1-2d]\n"
    "description = X1 2D, 40 cylinders x 2 heads x 16 x 256\n"
    "sides = alt\n"
    "cylinders = 40\n"
    "heads = 2\n"
    "secsize = 256\n"
    "sectors = 16\n"
    "secbase = 1\n"
    "fm = N\n";

struct Outcome {
  RunResult result;
  std::map<std::string, std::string> files;  // left beside the input
};

// Runs d88cut on the file `name` of `dir`, alone in a directory of its own.
Outcome Cut(const TempDir& dir, const std::string& name) {
  TempDir work;
  Outcome outcome;
  if (!d88test::WriteFile(work / name, d88test::ReadFile(dir / name))) {
    return outcome;
  }
  outcome.result = d88test::Run(D88CUT_BINARY, {"d88cut", name}, work.path());
  outcome.files = d88test::DirContents(work.path());
  outcome.files.erase(name);
  return outcome;
}

// Disk A with sectors of one byte value, which an ImageDisk writer may
// store compressed.
ImageBuilder DiskA() {
  ImageBuilder disk = ImageBuilder::Standard2D(2);
  disk.SetBootLabel(d88test::kDiskALabelBytes);
  disk.Track(1)[4].data.assign(256, '\xE5');
  disk.Track(68)[0].data.assign(256, '\0');
  return disk;
}

void ExpectSameCut(const Outcome& got, const Outcome& want) {
  EXPECT_EQ(got.result.exit_status, want.result.exit_status);
  EXPECT_EQ(got.result.out, want.result.out);
  EXPECT_EQ(got.result.err, want.result.err);
  // Compared as a whole: a difference of 100 KiB files is no help.
  EXPECT_TRUE(got.files == want.files);
}

class ImageDiskInteropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(d88test::WriteFile(dir_ / "twin.d88", disk_.Build()));
    twin_ = Cut(dir_, "twin.d88");
    ASSERT_EQ(twin_.result.exit_status, 0);
    ASSERT_EQ(twin_.result.out,
              std::string(d88test::kDiskAMessage) + d88test::kCuttingAll);
    ASSERT_EQ(twin_.files.size(), 6u);
  }

  const ImageBuilder disk_ = DiskA();
  TempDir dir_;
  Outcome twin_;
};

TEST_F(ImageDiskInteropTest, ADiskWrittenByDsktransCutsAsItsD88Twin) {
  const std::string dsktrans = D88CUT_DSKTRANS;
  if (dsktrans.empty()) GTEST_SKIP() << "dsktrans (libdsk-utils) not found";
  // libdsk reads the geometry from $HOME/.libdskrc: a home of the test's own.
  TempDir home;
  ASSERT_TRUE(d88test::WriteFile(home / ".libdskrc", kLibDskRc));
  ASSERT_TRUE(d88test::WriteFile(dir_ / "disk.2d", disk_.BuildRaw2D()));
  d88test::RunOptions options;
  options.use_environment = true;
  options.environment = {"HOME=" + home.path()};
  options.host_program = true;
  const RunResult written =
      d88test::Run(dsktrans,
                   {"dsktrans", "-itype", "raw", "-format", "x1-2d", "-otype",
                    "imd", "disk.2d", "disk.imd"},
                   dir_.path(), options);
  ASSERT_EQ(written.exit_status, 0) << written.err;
  const std::string imd = d88test::ReadFile(dir_ / "disk.imd");
  ASSERT_EQ(imd.substr(0, 4), "IMD ");
  ExpectSameCut(Cut(dir_, "disk.imd"), twin_);
}

TEST_F(ImageDiskInteropTest, OurImageDiskConvertsWithFloptoolToTheRawTwin) {
  const std::string floptool = D88CUT_FLOPTOOL;
  if (floptool.empty()) GTEST_SKIP() << "floptool (mame-tools) not found";
  const std::string imd = d88test::ImageDisk(disk_);
  // Both sectors of one byte value are stored compressed.
  d88test::ImdOptions plain;
  plain.compress = false;
  ASSERT_EQ(d88test::ImageDisk(disk_, plain).size() - imd.size(), 2u * 255);
  ASSERT_TRUE(d88test::WriteFile(dir_ / "disk.imd", imd));
  d88test::RunOptions options;
  options.host_program = true;
  const RunResult converted = d88test::Run(
      floptool, {"floptool", "flopconvert", "imd", "2d", "disk.imd", "disk.2d"},
      dir_.path(), options);
  ASSERT_EQ(converted.exit_status, 0) << converted.out << converted.err;
  EXPECT_TRUE(d88test::ReadFile(dir_ / "disk.2d") == disk_.BuildRaw2D());
  ExpectSameCut(Cut(dir_, "disk.2d"), twin_);
  ExpectSameCut(Cut(dir_, "disk.imd"), twin_);
}

}  // namespace
