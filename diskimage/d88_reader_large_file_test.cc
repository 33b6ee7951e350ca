// SPDX-License-Identifier: MIT
// Files larger than a 32-bit long or size_t can count: the reader finds the
// same images, sizes and sectors on every host, whatever the width of long
// and size_t.  Each file is sparse (a few blocks on disk) and is removed
// with its scratch directory at the end of its test.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "diskimage/d88_reader.h"
#include "gtest/gtest.h"
#include "testutil/d88_builder.h"
#include "testutil/imd_builder.h"
#include "testutil/test_files.h"

namespace {

using d88test::ImageBuilder;
using d88test::TempDir;
using diskimage::D88Reader;
using diskimage::ImageFormat;

// The data of sector R `r` as ReadSector delivers it: 8192 bytes.
std::string ReadSector(D88Reader* reader, int r) {
  std::string data(8192, '\x5A');
  const int got =
      reader->ReadSector(0, 0, 0, r, 6, reinterpret_cast<uint8_t*>(&data[0]),
                         static_cast<int>(data.size()));
  data.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return data;
}

// Three images; the second starts 64 KiB below 2 GiB, and its one track
// runs on 598 KiB past 2 GiB:
//
//   offset          image
//   0               LOW: a header only, disk size 0x7FFF0000
//   2,147,418,112   HIGH: track 0 at 688, 80 records of 16 + 8192 bytes,
//                   R 1 to 80, N 6; disk size 688 + 656,640 = 657,328
//   2,148,075,440   PAST: a header only; past 2^31 - 1, so not listed
//
// 2^31 = 2,147,483,648 falls inside the data of R 8 (record 7 starts at
// 2,147,418,800 + 7 * 8208 = 2,147,476,256); R 9 to 80 lie wholly past it.
TEST(LargeFileTest, ImagesAndSectorsPast2GiBReadThroughTheTrackTable) {
  ImageBuilder high;
  high.SetName("HIGH").SetTrack(0, d88test::RegularTrack(7, 0, 80, 6));
  const std::string high_bytes = high.Build();
  ASSERT_EQ(high_bytes.size(), 657328u);
  std::string low = ImageBuilder().SetName("LOW").Build();
  d88test::PutLe32(&low, 28, 0x7FFF0000u);
  TempDir dir;
  ASSERT_TRUE(d88test::WriteSparseFile(
      dir / "large.d88", 2148076128,
      {{0, low},
       {2147418112, high_bytes},
       {2148075440, ImageBuilder().SetName("PAST").Build()}}));

  D88Reader reader;
  ASSERT_TRUE(reader.Open((dir / "large.d88").c_str()));
  EXPECT_EQ(reader.GetFileSize(), 2148076128);
  ASSERT_EQ(reader.GetImageCount(), 2);
  EXPECT_EQ(reader.GetImageOffset(1), 2147418112);
  ASSERT_TRUE(reader.SelectImage(1));
  EXPECT_STREQ(reader.GetImageName(), "HIGH");
  EXPECT_EQ(reader.GetDiskSize(), 657328);
  EXPECT_EQ(reader.GetTrackEnd(0), 657328);

  // The last sector first, then back to sectors past 2 GiB and before it,
  // each a seek from where the one before left the file.
  for (int r : {80, 9, 8, 1, 40, 80}) {
    SCOPED_TRACE("R " + std::to_string(r));
    EXPECT_TRUE(ReadSector(&reader, r) == high.SectorData(0, r));
  }
  // A span across 2 GiB: R 7 to 10.
  std::string span(4 * 8192, '\x5A');
  EXPECT_EQ(
      reader.ReadSectors(0, 0, 0, 7, 6, reinterpret_cast<uint8_t*>(&span[0]),
                         static_cast<int>(span.size())),
      4 * 8192);
  EXPECT_TRUE(span == d88test::Concat(high, {{0, 7, 10}}));

  ASSERT_TRUE(reader.SelectImage(0));
  EXPECT_STREQ(reader.GetImageName(), "LOW");
}

// A size seen modulo 2^32 would make these files something else: the .2d
// file one of 327,680 bytes, a raw 2D image, and the .imd file one of a
// few bytes, held whole.  Each starts with the image its name calls for
// and holds zeros after it.
TEST(LargeFileTest, SizesPast4GiBAreTheFilesOwn) {
  const ImageBuilder disk = ImageBuilder::Standard2D(3);
  struct Case {
    const char* label;
    const char* name;
    std::string head;
    int64_t size;
    ImageFormat format;
    int disk_size;  // of image 0
  };
  const std::vector<Case> cases = {
      // D88: the image, then a header of zeros, listed once (disk size 0).
      {"a .2d file of 2^32 + 327,680 bytes", "disk.2d", disk.Build(),
       4295294976, ImageFormat::kD88, 348848},
      // ImageDisk: the disk size is the file's size, at most 2^31 - 1.
      {"an .imd file of 2^32 + 6,000 bytes", "disk.imd",
       d88test::ImageDisk(disk), 4294973296, ImageFormat::kImageDisk,
       2147483647},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    ASSERT_TRUE(d88test::WriteSparseFile(dir / c.name, c.size, {{0, c.head}}));
    D88Reader reader;
    ASSERT_TRUE(reader.Open((dir / c.name).c_str()));
    EXPECT_EQ(reader.GetFormat(), c.format);
    EXPECT_EQ(reader.GetFileSize(), c.size);
    ASSERT_TRUE(reader.SelectImage(0));
    EXPECT_EQ(reader.GetDiskSize(), c.disk_size);
    std::string data(256, '\x5A');
    EXPECT_EQ(reader.ReadSector(79, 39, 1, 16, 1,
                                reinterpret_cast<uint8_t*>(&data[0]), 256),
              256);
    EXPECT_TRUE(data == disk.SectorData(79, 16));
  }
}

}  // namespace
