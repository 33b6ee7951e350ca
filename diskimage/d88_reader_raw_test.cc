// SPDX-License-Identifier: MIT
// Unit tests of D88Reader on raw 2D images: how a file is told to be one,
// and how its sectors read beside the D88 twin that holds the same sectors.

#include <cstdio>
#include <string>
#include <vector>

#include "diskimage/d88_reader.h"
#include "gtest/gtest.h"
#include "testutil/d88_builder.h"
#include "testutil/test_files.h"

namespace {

using d88test::ImageBuilder;
using d88test::TempDir;
using diskimage::D88Reader;
using diskimage::ImageFormat;
using diskimage::SectorRecord;

uint8_t* Bytes(std::string* s) { return reinterpret_cast<uint8_t*>(&(*s)[0]); }

class RawReaderTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    return d88test::WriteIn(dir_, name, bytes);
  }

  TempDir dir_;
};

TEST_F(RawReaderTest, TheNameAndTheSizeDecideTheFormat) {
  ImageBuilder disk = ImageBuilder::Standard2D(2);
  const std::string raw = disk.BuildRaw2D();
  const std::string d88 = disk.Build();
  ASSERT_EQ(raw.size(), 327680u);
  ASSERT_GT(d88.size(), 327680u);

  struct Case {
    const char* name;
    std::string bytes;
    ImageFormat format;
    int images;
  };
  const std::vector<Case> cases = {
      {"disk.2d", raw, ImageFormat::kRaw2D, 1},
      {"DISK.2D", raw, ImageFormat::kRaw2D, 1},
      {"disk.2D", raw, ImageFormat::kRaw2D, 1},
      {".2d", raw, ImageFormat::kRaw2D, 1},
      // One byte more or less: a D88 file, whose header gives a disk size
      // of 0 (the raw bytes 28 to 31 of track 0, sector 1).
      {"more.2d", raw + '\0', ImageFormat::kD88, 1},
      {"less.2d", raw.substr(0, 327679), ImageFormat::kD88, 1},
      {"disk.d88", raw, ImageFormat::kD88, 1},
      {"disk.2d.d88", raw, ImageFormat::kD88, 1},
      {"disk2d", raw, ImageFormat::kD88, 1},
      {"disk.2dd", raw, ImageFormat::kD88, 1},
      // Names too short to end in ".2d".
      {"ab", raw, ImageFormat::kD88, 1},
      {"d", raw, ImageFormat::kD88, 1},
      {"2d", raw, ImageFormat::kD88, 1},
      // A D88 file cut to 327,680 bytes and named .2d is read raw.
      {"prefix.2d", d88.substr(0, 327680), ImageFormat::kRaw2D, 1},
      {"empty.2d", "", ImageFormat::kD88, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    D88Reader reader;
    ASSERT_TRUE(reader.Open(Write(test.name, test.bytes).c_str()));
    EXPECT_EQ(reader.GetFormat(), test.format);
    EXPECT_EQ(reader.GetImageCount(), test.images);
  }
  // The name OpenStream is given, not the path, decides: one or two
  // characters cannot end in ".2d".
  const std::string path = Write("raw.2d", raw);
  for (const char* name : {"ab", "2d", "d", ""}) {
    SCOPED_TRACE(name);
    D88Reader reader;
    ASSERT_TRUE(reader.OpenStream(std::fopen(path.c_str(), "rb"), name));
    EXPECT_EQ(reader.GetFormat(), ImageFormat::kD88);
    EXPECT_EQ(reader.GetImageCount(), 1);
  }
}

TEST_F(RawReaderTest, PrefixOfAD88FileReadsItsBytesAsSectors) {
  const std::string d88 = ImageBuilder::Standard2D(2).Build();
  D88Reader reader;
  ASSERT_TRUE(reader.Open(Write("prefix.2d", d88.substr(0, 327680)).c_str()));
  ASSERT_TRUE(reader.SelectImage(0));
  std::string dest(256, '\x5A');
  // Track 0, sector 1 is the D88 header's first 256 bytes.
  EXPECT_EQ(reader.ReadSector(0, 0, 0, 1, 1, Bytes(&dest), 256), 256);
  EXPECT_EQ(dest, d88.substr(0, 256));
  // Track 79, sector 16: the last 256 bytes of the prefix.
  EXPECT_EQ(reader.ReadSector(79, 39, 1, 16, 1, Bytes(&dest), 256), 256);
  EXPECT_EQ(dest, d88.substr(327680 - 256, 256));
}

TEST_F(RawReaderTest, ReadsAsItsD88Twin) {
  ImageBuilder disk = ImageBuilder::Standard2D(2);
  disk.SetBootLabel(d88test::kDiskALabelBytes);
  D88Reader reader;
  ASSERT_TRUE(reader.Open(Write("disk.2d", disk.BuildRaw2D()).c_str()));
  EXPECT_EQ(reader.GetImageOffset(0), 0);
  EXPECT_EQ(reader.GetImageOffset(1), -1);
  EXPECT_FALSE(reader.SelectImage(1));
  ASSERT_TRUE(reader.SelectImage(0));
  EXPECT_STREQ(reader.GetImageName(), "");
  EXPECT_EQ(reader.GetMediaType(), 0);
  EXPECT_EQ(reader.GetDiskSize(), 327680);
  EXPECT_EQ(reader.GetWriteProtect(), 0);
  EXPECT_EQ(reader.GetTrackTableLength(), 80);

  for (int track = 0; track < 80; ++track) {
    for (int r = 1; r <= 16; ++r) {
      std::string dest(256, '\x5A');
      uint8_t status = 0x77;
      ASSERT_EQ(reader.ReadSector(track, track / 2, track % 2, r, 1,
                                  Bytes(&dest), 256, &status),
                256)
          << "track " << track << " R " << r;
      ASSERT_EQ(dest, disk.SectorData(track, r))
          << "track " << track << " R " << r;
      ASSERT_EQ(status, 0) << "track " << track << " R " << r;
    }
  }

  // IDs that the geometry does not give, and tracks past 79.
  struct Miss {
    const char* label;
    int track, c, h, r, n;
  };
  const std::vector<Miss> misses = {
      {"N 2", 5, 2, 1, 1, 2},
      {"R 17", 5, 2, 1, 17, 1},
      {"R 0", 5, 2, 1, 0, 1},
      {"C of another track", 5, 3, 1, 1, 1},
      {"H of another side", 5, 2, 0, 1, 1},
      {"track 80", 80, 40, 0, 1, 1},
      {"track 163", 163, 81, 1, 1, 1},
  };
  for (const Miss& miss : misses) {
    SCOPED_TRACE(miss.label);
    std::string dest(256, '\x5A');
    EXPECT_EQ(reader.ReadSector(miss.track, miss.c, miss.h, miss.r, miss.n,
                                Bytes(&dest), 256),
              0);
    EXPECT_EQ(dest, std::string(256, '\x5A'));
    EXPECT_EQ(reader.GetTrackEnd(miss.track), miss.track >= 80 ? 0 : 24576)
        << "(track 5 ends after its sector 16 at byte 24,576)";
  }

  // A span across tracks: track 3 R 9 to track 12 R 8.
  std::string span(36864, '\x5A');
  diskimage::SpanReport report;
  reader.SetSectorRange(1, 16);
  EXPECT_EQ(reader.ReadSectors(3, 1, 1, 9, 1, Bytes(&span), 36864, &report),
            36864);
  std::string want;
  for (int t = 3; t <= 12; ++t) {
    for (int r = (t == 3 ? 9 : 1); r <= (t == 12 ? 8 : 16); ++r) {
      want += disk.SectorData(t, r);
    }
  }
  EXPECT_EQ(span, want);
  EXPECT_EQ(report.error_pieces, 0);
  EXPECT_EQ(report.stop_track, -1);

  // The records of track 5: R 1 to 16, N 1, C 2, H 1, count 16, 256 bytes.
  SectorRecord records[20];
  int64_t end = -1;
  ASSERT_EQ(reader.ListTrack(5, records, 20, &end), 16);
  EXPECT_EQ(end, 24576);
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE("record " + std::to_string(i));
    EXPECT_EQ(records[i].c, 2);
    EXPECT_EQ(records[i].h, 1);
    EXPECT_EQ(records[i].r, i + 1);
    EXPECT_EQ(records[i].n, 1);
    EXPECT_EQ(records[i].sector_count, 16);
    EXPECT_EQ(records[i].density, 0);
    EXPECT_EQ(records[i].deleted, 0);
    EXPECT_EQ(records[i].status, 0);
    EXPECT_EQ(records[i].data_length, 256);
  }
  uint8_t ids[8];
  ASSERT_EQ(reader.GetSectorIds(79, ids, 8), 8);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(ids), 8),
            std::string("\x27\x01\x01\x01\x27\x01\x02\x01", 8));
}

TEST_F(RawReaderTest, AFileCutShortAfterOpenDeliversWhatItHolds) {
  ImageBuilder disk = ImageBuilder::Standard2D(2);
  const std::string raw = disk.BuildRaw2D();
  const std::string path = Write("disk.2d", raw);
  D88Reader reader;
  ASSERT_TRUE(reader.Open(path.c_str()));
  // Cut inside track 79, sector 16, before any sector is read.
  ASSERT_TRUE(d88test::WriteFile(path, raw.substr(0, 327680 - 100)));
  ASSERT_TRUE(reader.SelectImage(0));
  std::string dest(256, '\x5A');
  EXPECT_EQ(reader.ReadSector(79, 39, 1, 16, 1, Bytes(&dest), 256), 156);
  EXPECT_EQ(dest,
            disk.SectorData(79, 16).substr(0, 156) + std::string(100, '\x5A'));
  EXPECT_EQ(reader.ReadSector(79, 39, 1, 15, 1, Bytes(&dest), 256), 256);
  EXPECT_EQ(dest, disk.SectorData(79, 15));
}

}  // namespace
