// SPDX-License-Identifier: MIT
// Tests of the reader's accessors for the image directory and the extent of
// tracks: GetFileSize, GetImageOffset, GetDiskSize and GetTrackEnd.

#include <string>

#include "diskimage/d88_reader.h"
#include "gtest/gtest.h"
#include "testutil/d88_builder.h"
#include "testutil/test_files.h"

namespace {

using d88test::ImageBuilder;
using diskimage::D88Reader;

// A standard 2D image: 688 header bytes, then 80 tracks of 16 records of
// 16 + 256 bytes, 4352 bytes a track; 348848 bytes in all.
constexpr int kStandardSize = 348848;

class D88ReaderAccessorsTest : public ::testing::Test {
 protected:
  // Opens `bytes` as a file.
  void OpenBytes(const std::string& bytes) {
    ASSERT_TRUE(d88test::WriteFile(dir_ / "in.d88", bytes));
    ASSERT_TRUE(reader_.Open((dir_ / "in.d88").c_str()));
  }

  d88test::TempDir dir_;
  D88Reader reader_;
};

// The size is the file's, whatever its images say, and goes with the file.
TEST_F(D88ReaderAccessorsTest, FileSize) {
  EXPECT_EQ(reader_.GetFileSize(), -1);  // no file yet
  OpenBytes(ImageBuilder::Standard2D(1).Build() + "tail");
  EXPECT_EQ(reader_.GetFileSize(), kStandardSize + 4);
  OpenBytes("");
  EXPECT_EQ(reader_.GetFileSize(), 0);
  EXPECT_FALSE(reader_.Open((dir_ / "absent.d88").c_str()));
  EXPECT_EQ(reader_.GetFileSize(), -1);
  OpenBytes(std::string(327680, '\0'));
  EXPECT_EQ(reader_.GetFileSize(), 327680);
  reader_.Open(nullptr);
  EXPECT_EQ(reader_.GetFileSize(), -1);
}

TEST_F(D88ReaderAccessorsTest, ImageOffsets) {
  EXPECT_EQ(reader_.GetImageOffset(0), -1);  // no file yet
  OpenBytes(ImageBuilder::Standard2D(1).Build() +
            ImageBuilder::Standard2D(2).Build());
  ASSERT_EQ(reader_.GetImageCount(), 2);
  EXPECT_EQ(reader_.GetImageOffset(0), 0);
  EXPECT_EQ(reader_.GetImageOffset(1), kStandardSize);
  EXPECT_EQ(reader_.GetImageOffset(2), -1);
  EXPECT_EQ(reader_.GetImageOffset(-1), -1);
  reader_.Open(nullptr);
  EXPECT_EQ(reader_.GetImageOffset(0), -1);
}

TEST_F(D88ReaderAccessorsTest, DiskSize) {
  std::string bytes = ImageBuilder::Standard2D(3).Build();
  std::string huge = bytes;
  d88test::PutLe32(&huge, 28, 0x80000000u);  // the disk size's top bit set
  OpenBytes(bytes + huge);
  EXPECT_EQ(reader_.GetDiskSize(), 0);  // nothing selected yet
  ASSERT_TRUE(reader_.SelectImage(0));
  EXPECT_EQ(reader_.GetDiskSize(), kStandardSize);
  ASSERT_TRUE(reader_.SelectImage(1));
  EXPECT_EQ(reader_.GetDiskSize(), -0x7FFFFFFF - 1);
  EXPECT_FALSE(reader_.SelectImage(2));
  EXPECT_EQ(reader_.GetDiskSize(), 0);  // reset by the failed selection
}

TEST_F(D88ReaderAccessorsTest, TrackEnd) {
  ImageBuilder image = ImageBuilder::Standard2D(4);
  image.RemoveTrack(5);
  // Track 6's last record claims 300 bytes of data but holds 256: the end
  // follows the header's length.
  image.Track(6)[15].data_length = 300;
  // Track 7 is cut short after its first record by a sector count of 1.
  for (d88test::Sector& s : image.Track(7)) s.sector_count = 1;
  OpenBytes(image.Build());
  ASSERT_TRUE(reader_.SelectImage(0));

  constexpr int kTrack = 16 * (16 + 256);
  struct Case {
    const char* label;
    int track;
    int64_t end;
  };
  const Case cases[] = {
      {"first track", 0, 688 + kTrack},
      {"absent track", 5, 0},
      {"data length beyond the data", 6, 688 + 6 * kTrack + 44},
      {"sector count of 1", 7, 688 + 6 * kTrack + 16 + 256},
      {"track index out of range", diskimage::kTrackCount, 0},
      {"negative track index", -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(reader_.GetTrackEnd(c.track), c.end);
  }
}

}  // namespace
