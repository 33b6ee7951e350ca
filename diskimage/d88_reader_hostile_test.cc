// SPDX-License-Identifier: MIT
// D88Reader on hostile headers that the other reader tests leave out: track
// offsets that only a huge disk size lets through, and what closing the file
// leaves behind.  Each fixture starts from a valid image and breaks one
// named field.

#include <string>

#include "diskimage/d88_reader.h"
#include "gtest/gtest.h"
#include "testutil/d88_builder.h"
#include "testutil/test_files.h"

namespace {

using d88test::ImageBuilder;
using diskimage::D88Reader;

using d88test::kDiskSizeAt;
using d88test::kTrackTableAt;

class ReaderHostileTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& bytes) {
    const std::string path = dir_ / ("in" + std::to_string(files_++) + ".d88");
    // An empty path stops the caller at its ASSERT on Open.
    if (!d88test::WriteFile(path, bytes)) return std::string();
    return path;
  }

  d88test::TempDir dir_;
  int files_ = 0;
};

TEST_F(ReaderHostileTest, TrackOffsetsThatAHugeDiskSizeLetsThrough) {
  // Two images of track 0 and track 1 each (9,392 bytes); track 1 of the
  // image under test is moved, and its disk size is set so that the offset
  // lies inside the image as far as the header goes.
  ImageBuilder image;
  image.SetTrack(0, d88test::StandardTrack(1, 0));
  image.SetTrack(1, d88test::StandardTrack(1, 1));
  const std::string valid = image.Build();
  ASSERT_EQ(valid.size(), 9392u);

  struct Case {
    const char* label;
    int index;  // the image whose track 1 is broken
    uint32_t disk_size;
    uint32_t offset;  // of its track 1
  };
  const Case cases[] = {
      // Seeking there works, but the file ends long before.
      {"past the end of the file", 0, 0x00100000, 0x00080000},
      {"2^31 - 1 from the first image", 0, 0x7FFFFFFF, 0x7FFFFFFF},
      // From the second image, at 9,392, the sum would pass 2^31 - 1.
      {"2^31 - 1 from the second image", 1, 0x7FFFFFFF, 0x7FFFFFFF},
      {"2^31 - 9392 from the second image", 1, 0x7FFFFFFF, 0x7FFFDB50},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    std::string broken = valid;
    d88test::PutLe32(&broken, kDiskSizeAt, test.disk_size);
    d88test::PutLe32(&broken, kTrackTableAt + 4, test.offset);
    // A broken first image is the only one listed: its disk size points
    // past the end of the file.
    const std::string bytes = test.index == 0 ? broken : valid + broken;
    D88Reader reader;
    ASSERT_TRUE(reader.Open(Write(bytes).c_str()));
    ASSERT_EQ(reader.GetImageCount(), test.index + 1);
    ASSERT_TRUE(reader.SelectImage(test.index));
    uint8_t dest[256] = {};
    EXPECT_EQ(reader.ReadSector(1, 0, 1, 1, 1, dest, 256), 0);
    EXPECT_EQ(reader.ReadSectors(1, 0, 1, 1, 1, dest, 256), 0);
    EXPECT_EQ(reader.GetSectorIds(1, dest, 64), 0);
    EXPECT_EQ(reader.GetTrackEnd(1), 0);
    // Track 0 is untouched and still reads.
    EXPECT_EQ(reader.ReadSector(0, 0, 0, 1, 1, dest, 256), 256);
  }
}

TEST_F(ReaderHostileTest, ClosingKeepsTheImageFieldsButReadsNothing) {
  // Closing the file leaves the name and the disk size of the last image
  // selected; with no file nothing can be read through them.
  D88Reader reader;
  ASSERT_TRUE(reader.Open(Write(ImageBuilder::Standard2D(1).Build()).c_str()));
  ASSERT_TRUE(reader.SelectImage(0));
  ASSERT_EQ(reader.GetDiskSize(), 348848);
  ASSERT_TRUE(reader.Open(nullptr));
  EXPECT_EQ(reader.GetMediaType(), -1);
  EXPECT_EQ(reader.GetDiskSize(), 348848);
  uint8_t dest[256];
  EXPECT_EQ(reader.ReadSectors(0, 0, 0, 1, 1, dest, 256), 0);
  EXPECT_EQ(reader.GetSectorIds(0, dest, 256), 0);
  EXPECT_EQ(reader.GetTrackEnd(0), 0);
}

}  // namespace
