// SPDX-License-Identifier: MIT
// Unit tests of D88Reader's record index and read path where they can go
// wrong: the first walk of a track is kept for every later operation on it,
// so each case below runs its lookups in two orders on fresh readers (and a
// listing between them) and expects the same literal answers either way.

#include <algorithm>
#include <string>
#include <vector>

#include "diskimage/d88_reader.h"
#include "gtest/gtest.h"
#include "testutil/d88_builder.h"
#include "testutil/test_files.h"

namespace {

using d88test::ImageBuilder;
using d88test::Sector;
using d88test::TempDir;
using diskimage::D88Reader;
using diskimage::SectorRecord;
using diskimage::SpanReport;

uint8_t* Bytes(std::string* s) { return reinterpret_cast<uint8_t*>(&(*s)[0]); }

// A record with ID (0, 0, r, 1) and `size` bytes of `fill`; `count` is its
// sector count (-1: the number of records on the track).
Sector Rec(int r, char fill, int size = 16, int count = -1) {
  Sector s;
  s.c = 0;
  s.h = 0;
  s.r = static_cast<uint8_t>(r);
  s.n = 1;
  s.data = std::string(static_cast<size_t>(size), fill);
  s.sector_count = count;
  return s;
}

class ReaderIndexTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& bytes) {
    const std::string path = dir_ / ("in" + std::to_string(files_++) + ".d88");
    // An empty path stops the caller at its ASSERT on Open.
    if (!d88test::WriteFile(path, bytes)) return std::string();
    return path;
  }

  TempDir dir_;
  int files_ = 0;
};

TEST_F(ReaderIndexTest, LookupsAgreeInAnyOrder) {
  struct Lookup {
    int r;
    std::string data;  // what ReadSector delivers with room for 64 bytes
  };
  struct Case {
    const char* label;
    std::vector<Sector> records;  // of track 0, at offset 688
    size_t cut;                   // bytes cut off the end of the file
    std::string ids;              // GetSectorIds with room for 16 records
    int64_t end;                  // GetTrackEnd
    std::vector<Lookup> lookups;
  };
  const std::vector<Case> cases = {
      {"records in any order",
       {Rec(3, 'c'), Rec(1, 'a'), Rec(2, 'b')},
       0,
       std::string("\0\0\3\1\0\0\1\1\0\0\2\1", 12),
       688 + 3 * 32,
       {{2, std::string(16, 'b')},
        {3, std::string(16, 'c')},
        {1, std::string(16, 'a')},
        {4, ""}}},
      {"a record repeated: the first one is found",
       {Rec(1, 'a'), Rec(2, 'b'), Rec(1, 'x', 8)},
       0,
       std::string("\0\0\1\1\0\0\2\1\0\0\1\1", 12),
       688 + 2 * 32 + 24,
       {{1, std::string(16, 'a')}, {2, std::string(16, 'b')}}},
      {"a sector count of 2 on the second record ends the track there",
       {Rec(1, 'a', 16, 5), Rec(2, 'b', 16, 2), Rec(3, 'c', 16, 5)},
       0,
       std::string("\0\0\1\1\0\0\2\1", 8),
       688 + 2 * 32,
       {{3, ""}, {2, std::string(16, 'b')}, {1, std::string(16, 'a')}}},
      {"a sector count of 0 ends a lookup, not the listing",
       {Rec(1, 'a', 16, 3), Rec(2, 'b', 16, 0), Rec(3, 'c', 16, 3)},
       0,
       std::string("\0\0\1\1\0\0\2\1\0\0\3\1", 12),
       688 + 3 * 32,
       {{3, ""}, {2, ""}, {1, std::string(16, 'a')}}},
      {"counts that grow along the track keep the walk going",
       {Rec(1, 'a', 16, 9), Rec(2, 'b', 16, 1), Rec(3, 'c', 16, 9),
        Rec(4, 'd', 16, 4)},
       0,
       std::string("\0\0\1\1\0\0\2\1\0\0\3\1\0\0\4\1", 16),
       688 + 4 * 32,
       {{4, std::string(16, 'd')}, {3, std::string(16, 'c')}}},
      {"a short header ends the track",
       // The third record's header loses 10 of its 16 bytes and its data.
       {Rec(1, 'a', 16, 9), Rec(2, 'b', 16, 9), Rec(3, 'c', 16, 9)},
       26,
       std::string("\0\0\1\1\0\0\2\1", 8),
       688 + 2 * 32,
       {{3, ""}, {1, std::string(16, 'a')}, {2, std::string(16, 'b')}}},
      {"the file ends inside a record's data",
       {Rec(1, 'a'), Rec(2, 'b', 40)},
       30,
       std::string("\0\0\1\1\0\0\2\1", 8),
       688 + 32 + 56,
       {{2, std::string(10, 'b')}, {1, std::string(16, 'a')}}},
      {"a record with no data",
       {Rec(1, 'a', 0), Rec(2, 'b')},
       0,
       std::string("\0\0\1\1\0\0\2\1", 8),
       688 + 16 + 32,
       {{1, ""}, {2, std::string(16, 'b')}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    std::string bytes = ImageBuilder().SetTrack(0, test.records).Build();
    bytes.resize(bytes.size() - test.cut);
    const std::string path = Write(bytes);
    for (int order = 0; order < 2; ++order) {
      SCOPED_TRACE(order == 0 ? "as listed" : "reversed, after the listing");
      std::vector<Lookup> lookups = test.lookups;
      D88Reader reader;
      ASSERT_TRUE(reader.Open(path.c_str()));
      ASSERT_TRUE(reader.SelectImage(0));
      if (order == 1) {
        std::reverse(lookups.begin(), lookups.end());
        std::string ids(64, '\x5A');
        EXPECT_EQ(reader.GetSectorIds(0, Bytes(&ids), 64),
                  static_cast<int>(test.ids.size()));
        EXPECT_EQ(ids.substr(0, test.ids.size()), test.ids);
      }
      for (const Lookup& lookup : lookups) {
        SCOPED_TRACE("R " + std::to_string(lookup.r));
        std::string dest(64, '\x5A');
        EXPECT_EQ(reader.ReadSector(0, 0, 0, lookup.r, 1, Bytes(&dest), 64),
                  static_cast<int>(lookup.data.size()));
        EXPECT_EQ(dest,
                  lookup.data + std::string(64 - lookup.data.size(), '\x5A'));
      }
      std::string ids(64, '\x5A');
      EXPECT_EQ(reader.GetSectorIds(0, Bytes(&ids), 64),
                static_cast<int>(test.ids.size()));
      EXPECT_EQ(ids.substr(0, test.ids.size()), test.ids);
      EXPECT_EQ(reader.GetTrackEnd(0), test.end);
      EXPECT_EQ(reader.ListTrack(0, nullptr, 0, nullptr),
                static_cast<int64_t>(test.ids.size() / 4));
    }
  }
}

TEST_F(ReaderIndexTest, TracksThatShareAnOffsetReadTheSameRecords) {
  // Tracks 0, 1 and 2 all name track 0's records; track 1's own IDs
  // (C 0, H 1) are nowhere.
  ImageBuilder image;
  image.SetTrack(0, d88test::StandardTrack(4, 0));
  std::string bytes = image.Build();
  d88test::PutLe32(&bytes, 32 + 4, 688);
  d88test::PutLe32(&bytes, 32 + 8, 688);
  D88Reader reader;
  ASSERT_TRUE(reader.Open(Write(bytes).c_str()));
  ASSERT_TRUE(reader.SelectImage(0));
  for (int track : {2, 0, 1}) {
    SCOPED_TRACE("track " + std::to_string(track));
    std::string dest(256, '\x5A');
    EXPECT_EQ(reader.ReadSector(track, 0, 0, 7, 1, Bytes(&dest), 256), 256);
    EXPECT_EQ(dest, image.SectorData(0, 7));
    EXPECT_EQ(reader.ReadSector(track, 0, 1, 7, 1, Bytes(&dest), 256), 0);
    EXPECT_EQ(reader.GetTrackEnd(track), 688 + 16 * 272);
  }
  // A span from track 0 R 16 goes on to track 1 R 1, which is (0, 1, 1, 1):
  // missing.
  std::string span(512, '\x5A');
  SpanReport report;
  EXPECT_EQ(reader.ReadSectors(0, 0, 0, 16, 1, Bytes(&span), 512, &report),
            256);
  EXPECT_EQ(span.substr(0, 256), image.SectorData(0, 16));
  EXPECT_EQ(span.substr(256), std::string(256, '\x5A'));
  EXPECT_EQ(report.stop_track, 1);
  EXPECT_EQ(report.stop_got, 0);
}

TEST_F(ReaderIndexTest, ReadsAcrossTheReadAheadWindow) {
  // 160 tracks of 9 records with data lengths of 700 to 2,199 bytes: about
  // 2 MB, so that reads ahead end inside headers and data everywhere.
  ImageBuilder image;
  for (int t = 0; t < 160; ++t) {
    std::vector<Sector> records;
    for (int k = 0; k < 9; ++k) {
      Sector s;
      s.c = static_cast<uint8_t>(t / 2);
      s.h = static_cast<uint8_t>(t % 2);
      s.r = static_cast<uint8_t>(9 - k);  // R 9 down to 1
      s.n = 3;
      s.data = d88test::PatternData(5, t, k, 700 + (t * 9 + k) * 131 % 1500);
      records.push_back(s);
    }
    image.SetTrack(t, records);
  }
  std::string bytes = image.Build();
  ASSERT_GT(bytes.size(), 2000000u);
  // The file ends 100 bytes into the data of track 150's record 4.
  const size_t cut = image.DataOffset(150, 4) + 100;
  bytes.resize(cut);
  const std::string path = Write(bytes);

  // What a lookup of track t, record k delivers with room for 4,096 bytes.
  auto expected = [&image, cut](int t, int k) {
    const size_t at = image.DataOffset(t, k);
    const std::string data = image.Track(t)[k].data;
    if (at >= cut) return std::string();
    return data.substr(0, cut - at);
  };

  struct Order {
    const char* label;
    int (*track)(int i);  // the i-th track visited, i = 0 to 159
    bool listing_first;
  };
  const std::vector<Order> orders = {
      {"tracks in order", [](int i) { return i; }, false},
      {"tracks backwards", [](int i) { return 159 - i; }, false},
      {"tracks scattered", [](int i) { return i * 37 % 160; }, false},
      {"listings first", [](int i) { return i; }, true},
  };
  for (const Order& order : orders) {
    SCOPED_TRACE(order.label);
    D88Reader reader;
    ASSERT_TRUE(reader.Open(path.c_str()));
    ASSERT_TRUE(reader.SelectImage(0));
    if (order.listing_first) {
      for (int t = 0; t < 160; ++t) {
        ASSERT_EQ(reader.ListTrack(t, nullptr, 0, nullptr), t < 150    ? 9
                                                            : t == 150 ? 5
                                                                       : 0)
            << "track " << t;
      }
    }
    for (int i = 0; i < 160; ++i) {
      const int t = order.track(i);
      for (int k = 8; k >= 0; --k) {
        std::string dest(4096, '\x5A');
        const std::string want = expected(t, k);
        ASSERT_EQ(
            reader.ReadSector(t, t / 2, t % 2, 9 - k, 3, Bytes(&dest), 4096),
            static_cast<int>(want.size()))
            << "track " << t << " record " << k;
        ASSERT_EQ(dest.substr(0, want.size()), want)
            << "track " << t << " record " << k;
      }
      const int64_t end = reader.GetTrackEnd(t);
      if (t < 150) {
        EXPECT_EQ(end, static_cast<int64_t>(image.DataOffset(t, 8) +
                                            image.Track(t)[8].data.size()))
            << "track " << t;
      }
    }
  }
}

TEST_F(ReaderIndexTest, A160EntryTableLeavesTracks160To163Absent) {
  ImageBuilder image = ImageBuilder::Standard2D(3);
  image.SetTrackTableEntries(160);
  const std::string bytes = image.Build();
  D88Reader reader;
  ASSERT_TRUE(reader.Open(Write(bytes).c_str()));
  ASSERT_TRUE(reader.SelectImage(0));
  EXPECT_EQ(reader.GetTrackTableLength(), 160);
  // Read as table entries, bytes 672 to 687 (track 0's first sector header)
  // would put track 161 at offset 16: its sector count.
  for (int track = 160; track < 164; ++track) {
    SCOPED_TRACE("track " + std::to_string(track));
    EXPECT_EQ(reader.ListTrack(track, nullptr, 0, nullptr), 0);
    EXPECT_EQ(reader.GetTrackEnd(track), 0);
  }
  std::string dest(256, '\x5A');
  EXPECT_EQ(reader.ReadSector(0, 0, 0, 1, 1, Bytes(&dest), 256), 256);
  EXPECT_EQ(dest, image.SectorData(0, 1));
  EXPECT_EQ(reader.ReadSector(79, 39, 1, 16, 1, Bytes(&dest), 256), 256);
  EXPECT_EQ(dest, image.SectorData(79, 16));
  EXPECT_EQ(reader.GetTrackEnd(79), static_cast<int64_t>(bytes.size()));
}

// Track 0 four bytes into the usual table, at offset 36: the table holds
// (36 - 32) / 4 = 1 entry.  Read as more, bytes 40 to 43 (the sector count
// 16 of track 0's first header, its density and its deleted mark) would put
// track 2 at offset 16, inside the header.
TEST_F(ReaderIndexTest, ATrackAt36LeavesATableOfOneEntry) {
  ImageBuilder image = ImageBuilder::Standard2D(3);
  image.SetTrackTableEntries(1);
  const std::string bytes = image.Build();
  ASSERT_EQ(bytes.substr(32, 8), std::string("\x24\0\0\0\0\0\x01\x01", 8));
  D88Reader reader;
  ASSERT_TRUE(reader.Open(Write(bytes).c_str()));
  ASSERT_TRUE(reader.SelectImage(0));
  EXPECT_EQ(reader.GetTrackTableLength(), 1);
  std::string dest(256, '\x5A');
  EXPECT_EQ(reader.ReadSector(0, 0, 0, 1, 1, Bytes(&dest), 256), 256);
  EXPECT_EQ(dest, image.SectorData(0, 1));
  EXPECT_EQ(reader.ListTrack(0, nullptr, 0, nullptr), 16);
  for (int track = 1; track < 164; ++track) {
    SCOPED_TRACE("track " + std::to_string(track));
    EXPECT_EQ(reader.ListTrack(track, nullptr, 0, nullptr), 0);
  }
}

TEST_F(ReaderIndexTest, AWalkRunsOnPastTheRecordsTheIndexKeeps) {
  // 70,000 records without data, every sector count 65,535 but that of the
  // record at position 65,534 (which would end the walk there): the walk
  // runs on to the end of the file.  The last record alone has R 2.
  constexpr int kRecords = 70000;
  std::vector<Sector> records(kRecords, Rec(1, 'a', 0, 65535));
  records[65534].sector_count = 7;
  records[kRecords - 1].r = 2;
  records[kRecords - 1].data = "last";
  ASSERT_GT(kRecords, diskimage::kMaxIndexedRecords);
  D88Reader reader;
  ASSERT_TRUE(
      reader.Open(Write(ImageBuilder().SetTrack(0, records).Build()).c_str()));
  ASSERT_TRUE(reader.SelectImage(0));
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE("pass " + std::to_string(pass));
    std::string dest(8, '\x5A');
    EXPECT_EQ(reader.ReadSector(0, 0, 0, 2, 1, Bytes(&dest), 8), 4);
    EXPECT_EQ(dest, "last\x5A\x5A\x5A\x5A");
    int64_t end = 0;
    EXPECT_EQ(reader.ListTrack(0, nullptr, 0, &end), kRecords);
    EXPECT_EQ(end, 688 + 16 * kRecords + 4);
  }
  std::vector<uint8_t> ids(4 * kRecords);
  EXPECT_EQ(reader.GetSectorIds(0, ids.data(), 4 * kRecords), 4 * kRecords);
  EXPECT_EQ(ids[4 * (kRecords - 1) + 2], 2);
  EXPECT_EQ(ids[4 * (kRecords - 2) + 2], 1);
}

TEST_F(ReaderIndexTest, AFileChangedAfterAReadIsSeenAfterSelectImage) {
  ImageBuilder image;
  image.SetTrack(0, {Rec(1, 'a'), Rec(2, 'b')});
  const std::string before = image.Build();
  // The same layout with other IDs and data: R 5 and R 6.
  const std::string after =
      ImageBuilder().SetTrack(0, {Rec(5, 'e'), Rec(6, 'f')}).Build();
  ASSERT_EQ(before.size(), after.size());
  const std::string path = Write(before);
  D88Reader reader;
  ASSERT_TRUE(reader.Open(path.c_str()));
  ASSERT_TRUE(reader.SelectImage(0));
  uint8_t ids[8];
  ASSERT_EQ(reader.GetSectorIds(0, ids, 8), 8);
  ASSERT_TRUE(d88test::WriteFile(path, after));

  // Until the next SelectImage the track's records are the ones walked.
  ASSERT_EQ(reader.GetSectorIds(0, ids, 8), 8);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(ids), 8),
            std::string("\0\0\1\1\0\0\2\1", 8));
  std::string dest(16, '\x5A');
  EXPECT_EQ(reader.ReadSector(0, 0, 0, 5, 1, Bytes(&dest), 16), 0);

  ASSERT_TRUE(reader.SelectImage(0));
  ASSERT_EQ(reader.GetSectorIds(0, ids, 8), 8);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(ids), 8),
            std::string("\0\0\5\1\0\0\6\1", 8));
  EXPECT_EQ(reader.ReadSector(0, 0, 0, 6, 1, Bytes(&dest), 16), 16);
  EXPECT_EQ(dest, std::string(16, 'f'));

  // Cut inside R 6's data: a fresh SelectImage delivers what is left.
  ASSERT_TRUE(d88test::WriteFile(path, after.substr(0, after.size() - 6)));
  ASSERT_TRUE(reader.SelectImage(0));
  dest.assign(16, '\x5A');
  EXPECT_EQ(reader.ReadSector(0, 0, 0, 6, 1, Bytes(&dest), 16), 10);
  EXPECT_EQ(dest, std::string(10, 'f') + std::string(6, '\x5A'));
  // Cut before the header: SelectImage fails and nothing is read.
  ASSERT_TRUE(d88test::WriteFile(path, after.substr(0, 600)));
  EXPECT_FALSE(reader.SelectImage(0));
  EXPECT_EQ(reader.ReadSector(0, 0, 0, 6, 1, Bytes(&dest), 16), 0);
}

TEST_F(ReaderIndexTest, StatusAndFlagsComeFromTheRecordFound) {
  // Records of N 0 (128 bytes) R 1 to 5 and 7, with these statuses.
  std::vector<Sector> records = {Rec(1, 'a', 128), Rec(2, 'b', 128),
                                 Rec(3, 'c', 128), Rec(4, 'd', 128),
                                 Rec(5, 'e', 0),   Rec(7, 'g', 50)};
  for (Sector& s : records) s.n = 0;
  records[0].status = 0xB0;  // data CRC error
  records[0].density = 0x40;
  records[1].status = 0x10;  // deleted data: no error
  records[1].deleted = 0x10;
  records[2].status = 0xF0;  // no data mark
  records[3].status = 0x01;  // unknown: no error
  records[4].status = 0xE0;  // no address mark, and no data
  records[5].status = 0xA0;  // ID CRC error, 50 bytes
  D88Reader reader;
  ASSERT_TRUE(
      reader.Open(Write(ImageBuilder().SetTrack(0, records).Build()).c_str()));
  ASSERT_TRUE(reader.SelectImage(0));

  struct Case {
    int r;
    int got;
    uint8_t status;  // 0x77: left as it was
  };
  const std::vector<Case> cases = {
      {1, 128, 0xB0}, {2, 128, 0x10}, {3, 128, 0xF0}, {4, 128, 0x01},
      {5, 0, 0xE0},   {6, 0, 0x77},   {7, 50, 0xA0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE("R " + std::to_string(test.r));
    std::string dest(128, '\x5A');
    uint8_t status = 0x77;
    EXPECT_EQ(reader.ReadSector(0, 0, 0, test.r, 0, Bytes(&dest), 128, &status),
              test.got);
    EXPECT_EQ(status, test.status);
  }

  SectorRecord listed[6];
  ASSERT_EQ(reader.ListTrack(0, listed, 6, nullptr), 6);
  EXPECT_EQ(listed[0].density, 0x40);
  EXPECT_EQ(listed[0].status, 0xB0);
  EXPECT_EQ(listed[1].deleted, 0x10);
  EXPECT_EQ(listed[4].status, 0xE0);
  EXPECT_EQ(listed[4].data_length, 0);
  EXPECT_EQ(listed[5].r, 7);
  EXPECT_EQ(listed[5].data_length, 50);

  reader.SetSectorRange(1, 7);
  struct Span {
    const char* label;
    int r, length;
    int whole, delivered, stop_r, stop_got, error_pieces, error_r;
    uint8_t error_status;
  };
  const std::vector<Span> spans = {
      {"R 2: deleted data", 2, 128, 128, 128, -1, 0, 0, -1, 0},
      {"R 4: an unknown status", 4, 128, 128, 128, -1, 0, 0, -1, 0},
      {"R 2 to 4", 2, 384, 384, 384, -1, 0, 1, 3, 0xF0},
      {"R 1 to 3", 1, 384, 384, 384, -1, 0, 2, 1, 0xB0},
      {"R 1, a last piece of 100 bytes", 1, 100, 100, 100, -1, 0, 1, 1, 0xB0},
      // R 5 delivers no byte: it stops the span and counts as no error.
      {"R 4 to 5", 4, 256, 128, 128, 5, 0, 0, -1, 0},
      {"R 6: missing", 6, 128, 0, 0, 6, 0, 0, -1, 0},
      // The short piece's 50 bytes come from a record with an error.
      {"R 7: short, with an error", 7, 128, 0, 50, 7, 50, 1, 7, 0xA0},
  };
  for (const Span& test : spans) {
    SCOPED_TRACE(test.label);
    std::string dest(static_cast<size_t>(test.length), '\x5A');
    SpanReport report;
    EXPECT_EQ(reader.ReadSectors(0, 0, 0, test.r, 0, Bytes(&dest), test.length,
                                 &report),
              test.whole);
    EXPECT_EQ(report.whole, test.whole);
    EXPECT_EQ(report.delivered, test.delivered);
    EXPECT_EQ(report.stop_track, test.stop_r < 0 ? -1 : 0);
    EXPECT_EQ(report.stop_c, test.stop_r < 0 ? -1 : 0);
    EXPECT_EQ(report.stop_h, test.stop_r < 0 ? -1 : 0);
    EXPECT_EQ(report.stop_r, test.stop_r);
    EXPECT_EQ(report.stop_got, test.stop_got);
    EXPECT_EQ(report.error_pieces, test.error_pieces);
    EXPECT_EQ(report.error_track, test.error_pieces > 0 ? 0 : -1);
    EXPECT_EQ(report.error_r, test.error_r);
    EXPECT_EQ(report.error_status, test.error_status);
  }
}

}  // namespace
