// SPDX-License-Identifier: MIT
// Unit tests of D88Reader on HFE files: how a file is told to be one, what
// its tracks' cells decode to (statuses, marks, odd fields, the index, the
// version 3 opcodes), the media type and header fields, damaged and cut
// files, and a real file beside its sector dump.

#include <sys/stat.h>

#include <string>
#include <vector>

#include "diskimage/d88_reader.h"
#include "diskimage/hfe_decode.h"
#include "gtest/gtest.h"
#include "testutil/d88_builder.h"
#include "testutil/hfe_builder.h"
#include "testutil/test_files.h"

namespace {

using d88test::HfeDisk;
using d88test::HfeOpcode;
using d88test::HfeSector;
using d88test::HfeTrack;
using d88test::ImageBuilder;
using d88test::TempDir;
using diskimage::D88Reader;
using diskimage::HfeStop;
using diskimage::HfeTrackEncoding;
using diskimage::ImageFormat;
using diskimage::SectorRecord;

// `count` sectors R 1 to count of size code `n` on track index `index`.
std::vector<HfeSector> Plain(int index, int count, int n) {
  std::vector<HfeSector> sectors;
  for (int r = 1; r <= count; ++r) {
    HfeSector s;
    s.c = static_cast<uint8_t>(index / 2);
    s.h = static_cast<uint8_t>(index % 2);
    s.r = static_cast<uint8_t>(r);
    s.n = static_cast<uint8_t>(n);
    s.data = d88test::PatternData(5, index, r, 128 << n);
    sectors.push_back(s);
  }
  return sectors;
}

// What a track of the reader's current image holds.
struct Read {
  SectorRecord record;
  std::string data;
};

std::vector<Read> ReadTrack(D88Reader* reader, int track) {
  SectorRecord records[64];
  const int64_t count = reader->ListTrack(track, records, 64, nullptr);
  std::vector<Read> out;
  for (int64_t i = 0; i < count && i < 64; ++i) {
    const SectorRecord& r = records[i];
    std::string data(static_cast<size_t>(r.data_length), '\0');
    // The first record with its ID: the tests keep IDs apart but for
    // duplicates, whose data are compared by position below.
    uint8_t status = 0xFF;
    const int got = reader->ReadSector(track, r.c, r.h, r.r, r.n,
                                       reinterpret_cast<uint8_t*>(&data[0]),
                                       r.data_length, &status);
    data.resize(static_cast<size_t>(got));
    out.push_back({r, data});
  }
  return out;
}

class HfeReaderTest : public ::testing::Test {
 protected:
  // Opens `bytes` as a file named `name` and selects its image.
  void Open(const std::string& bytes, const std::string& name = "disk.hfe") {
    ASSERT_TRUE(d88test::WriteFile(dir_ / name, bytes));
    ASSERT_TRUE(reader_.Open((dir_ / name).c_str()));
    if (reader_.GetImageCount() > 0) reader_.SelectImage(0);
  }
  // A disk of one track, index 0, holding `track`.
  void OpenTrack(const HfeTrack& track, int version = 1) {
    HfeDisk disk;
    disk.version = version;
    disk.tracks[0] = track;
    Open(d88test::BuildHfe(disk));
  }

  TempDir dir_;
  D88Reader reader_;
};

TEST_F(HfeReaderTest, TheNameAndTheSignatureDecideTheFormat) {
  HfeDisk disk;
  disk.tracks[0].sectors = Plain(0, 2, 1);
  const std::string v1 = d88test::BuildHfe(disk);
  disk.version = 3;
  const std::string v3 = d88test::BuildHfe(disk);
  std::string unsigned_file = v1;
  unsigned_file[0] = 'X';
  struct Case {
    const char* name;
    const std::string* bytes;
    ImageFormat format;
  } cases[] = {
      {"disk.hfe", &v1, ImageFormat::kHfe},
      {"DISK.HFE", &v1, ImageFormat::kHfe},
      {"disk.Hfe", &v3, ImageFormat::kHfe},
      {"disk.d88", &v1, ImageFormat::kD88},  // another name
      {"disk.hfe.d88", &v3, ImageFormat::kD88},
      {"bad.hfe", &unsigned_file, ImageFormat::kD88},  // no signature
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Open(*test.bytes, test.name);
    EXPECT_EQ(reader_.GetFormat(), test.format);
  }
}

// The builder against the description's own example: an MFM 0x4E after a
// 0 bit is the cells 1001 0010 0101 0100, stored as the bytes 0x49 0x2A;
// and the CRC's check values.
TEST_F(HfeReaderTest, TheBuilderAndTheCrcMatchTheDescription) {
  HfeDisk disk;
  disk.tracks[0].blank = true;
  const std::string file = d88test::BuildHfe(disk);
  EXPECT_EQ(file.substr(1024, 2), "\x49\x2A");
  EXPECT_EQ(file.substr(0, 8), "HXCPICFE");
  EXPECT_EQ(file.substr(512, 4), std::string("\x02\x00\xA8\x61", 4));
  const uint8_t check[] = "123456789";
  EXPECT_EQ(diskimage::hfe::Crc16(0xFFFF, check, 9), 0x29B1);
  EXPECT_EQ(d88test::HfeCrc(0xFFFF, "123456789"), 0x29B1);
  EXPECT_EQ(d88test::HfeCrc(0xFFFF, "\xA1\xA1\xA1"), 0xCDB4);
  EXPECT_EQ(d88test::HfeCrc(0xFFFF, std::string("\xA1\xA1\xA1\xFE\0\0\1\1", 8)),
            0xFA0C);
}

TEST_F(HfeReaderTest, WholeDisksReadAsTheirSectors) {
  const ImageBuilder image = ImageBuilder::Standard2D(3);
  struct Case {
    const char* label;
    int version;
  } cases[] = {{"v1", 1}, {"v3", 3}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    Open(d88test::BuildHfe(d88test::HfeFromImage(image, test.version)));
    ASSERT_EQ(reader_.GetFormat(), ImageFormat::kHfe);
    EXPECT_EQ(reader_.GetMediaType(), 0x00);
    EXPECT_EQ(reader_.GetHfeHeader().version, test.version);
    EXPECT_EQ(reader_.GetHfeEnd().stop, HfeStop::kEndOfTracks);
    for (int t = 0; t < 80; ++t) {
      const std::vector<Read> read = ReadTrack(&reader_, t);
      ASSERT_EQ(read.size(), 16u) << "track " << t;
      EXPECT_EQ(reader_.GetHfeTrackEncoding(t), HfeTrackEncoding::kMfm);
      for (int r = 1; r <= 16; ++r) {
        const Read& s = read[static_cast<size_t>(r - 1)];
        EXPECT_EQ(s.record.r, r);
        EXPECT_EQ(s.record.c, t / 2);
        EXPECT_EQ(s.record.h, t % 2);
        EXPECT_EQ(s.record.status, 0);
        EXPECT_EQ(s.record.sector_count, 16);
        ASSERT_TRUE(s.data == image.SectorData(t, r)) << t << " R" << r;
      }
    }
    // A span over the whole disk, as d88cut reads it.
    std::string all(80 * 16 * 256, '\0');
    ASSERT_EQ(
        reader_.ReadSectors(0, 0, 0, 1, 1, reinterpret_cast<uint8_t*>(&all[0]),
                            static_cast<int>(all.size())),
        static_cast<int>(all.size()));
    EXPECT_TRUE(all == image.BuildRaw2D());
  }
}

// One track, each case one thing the bitstream holds.  Each sector's
// expected status, deleted mark and data length, in the order read.
struct Expect {
  int r;
  uint8_t status;
  uint8_t deleted;
  int length;
};

TEST_F(HfeReaderTest, WhatTheBitstreamHoldsReadsAsD88Statuses) {
  struct Case {
    const char* label;
    HfeTrack track;
    int version;
    std::vector<Expect> want;
  };
  std::vector<Case> cases;
  auto add = [&](const char* label, int version, std::vector<Expect> want,
                 void (*change)(HfeTrack*)) {
    HfeTrack track;
    track.sectors = Plain(0, 4, 1);
    change(&track);
    cases.push_back({label, track, version, want});
  };
  const std::vector<Expect> good = {
      {1, 0, 0, 256}, {2, 0, 0, 256}, {3, 0, 0, 256}, {4, 0, 0, 256}};
  add("good", 1, good, [](HfeTrack*) {});
  add("deleted data mark", 1,
      {{1, 0, 0, 256}, {2, 0, 0x10, 256}, {3, 0, 0, 256}, {4, 0, 0, 256}},
      [](HfeTrack* t) { t->sectors[1].data_mark = 0xF8; });
  add("ID CRC error", 1,
      {{1, 0, 0, 256}, {2, 0xA0, 0, 256}, {3, 0, 0, 256}, {4, 0, 0, 256}},
      [](HfeTrack* t) { t->sectors[1].id_crc_error = true; });
  add("data CRC error", 1,
      {{1, 0, 0, 256}, {2, 0, 0, 256}, {3, 0xB0, 0, 256}, {4, 0, 0, 256}},
      [](HfeTrack* t) { t->sectors[2].data_crc_error = true; });
  add("an ID without data", 1,
      {{1, 0, 0, 256}, {2, 0xF0, 0, 0}, {3, 0, 0, 256}, {4, 0, 0, 256}},
      [](HfeTrack* t) { t->sectors[1].has_data = false; });
  add("a short field", 1,
      {{1, 0, 0, 256}, {2, 0xB0, 0, 256}, {3, 0, 0, 256}, {4, 0, 0, 256}},
      [](HfeTrack* t) { t->sectors[1].data.resize(100); });
  add("a long field", 1,
      {{1, 0, 0, 256}, {2, 0xB0, 0, 256}, {3, 0, 0, 256}, {4, 0, 0, 256}},
      [](HfeTrack* t) { t->sectors[1].data.append(40, 'x'); });
  add("duplicates in any order", 1,
      {{3, 0, 0, 256}, {1, 0, 0, 256}, {3, 0, 0, 256}, {4, 0, 0, 256}},
      [](HfeTrack* t) {
        std::swap(t->sectors[0], t->sectors[2]);
        t->sectors[1].r = 1;
        t->sectors[2].r = 3;
      });
  add("marks one cell past a byte's start", 1, good,
      [](HfeTrack* t) { t->rotate = 7; });
  add("an FM track", 1, good, [](HfeTrack* t) { t->fm = true; });
  add("version 3", 3, good, [](HfeTrack*) {});
  add("version 3 opcodes in the gaps", 3, good, [](HfeTrack* t) {
    // In gap 1, gap 3 of R1 and gap 4b: a NOP, an index, a rate and cells
    // skipped; the cells read are the same.
    t->opcodes = {{3000, 0xF0},    {3200, 0xF1},     {3208, 0xF2, 72},
                  {3216, 0xF3, 3}, {13600, 0xF3, 7}, {13700, 0xF0},
                  {90000, 0xF3, 1}};
  });
  add("version 3 random cells in a data field", 3,
      {{1, 0, 0, 256}, {2, 0xB0, 0, 256}, {3, 0, 0, 256}, {4, 0, 0, 256}},
      [](HfeTrack* t) {
        // R2's data field starts at about 146 + 372 + 60 bytes, 16 cells
        // each.
        t->opcodes = {{(146 + 372 + 100) * 16, 0xF4}};
      });
  add("version 3 random cells over zero bytes", 3,
      {{1, 0, 0, 256}, {2, 0xB0, 0, 256}, {3, 0, 0, 256}, {4, 0, 0, 256}},
      [](HfeTrack* t) {
        // Cells of no flux decode as zero bits: only their being random
        // tells the field is not read.
        t->sectors[1].data.assign(256, '\0');
        t->opcodes = {{(146 + 372 + 100) * 16, 0xF4}};
      });
  add("version 3 no-operation inside a data field", 3, good, [](HfeTrack* t) {
    t->opcodes = {{(146 + 372 + 100) * 16, 0xF0}};
  });
  add("version 3 random cells in a gap", 3, good, [](HfeTrack* t) {
    t->opcodes = {{(146 + 372 - 20) * 16, 0xF4}};
  });
  add("no sync mark", 1, {}, [](HfeTrack* t) { t->blank = true; });
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    OpenTrack(test.track, test.version);
    const std::vector<Read> read = ReadTrack(&reader_, 0);
    ASSERT_EQ(read.size(), test.want.size());
    for (size_t i = 0; i < read.size(); ++i) {
      SCOPED_TRACE(i);
      const Expect& want = test.want[i];
      EXPECT_EQ(read[i].record.r, want.r);
      EXPECT_EQ(read[i].record.status, want.status);
      EXPECT_EQ(read[i].record.deleted, want.deleted);
      EXPECT_EQ(read[i].record.data_length, want.length);
      EXPECT_EQ(read[i].record.density, test.track.fm ? 0x40 : 0x00);
      EXPECT_EQ(read[i].record.sector_count, static_cast<int>(read.size()));
      EXPECT_EQ(read[i].data.size(), static_cast<size_t>(want.length));
      // A field read in full holds what was written.
      if (want.status == 0 && !read[i].data.empty()) {
        const HfeSector* written = nullptr;
        for (const HfeSector& s : test.track.sectors) {
          if (s.r == want.r && written == nullptr) written = &s;
        }
        EXPECT_TRUE(read[i].data == written->data.substr(0, 256));
      }
    }
  }
}

// Short and long fields hold what passes the head after the mark: a long
// one its first 128 << N bytes.
TEST_F(HfeReaderTest, ALongFieldHoldsItsFirstBytes) {
  HfeTrack track;
  track.sectors = Plain(0, 2, 1);
  track.sectors[0].data.append("tail");
  OpenTrack(track);
  const std::vector<Read> read = ReadTrack(&reader_, 0);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_TRUE(read[0].data == track.sectors[0].data.substr(0, 256));
}

// The index at any point of the track: a sector across it reads whole, and
// the records come in the order their IDs pass the head from the index.
TEST_F(HfeReaderTest, ASectorAcrossTheIndexGoesOnFromTheFirstCell) {
  // Bytes before R1 and of each sector (N 1): MFM 146 and 372 (ID 0-21,
  // data mark ending at 60, data 60-316, CRC 316-318); FM 73 and 316 (ID
  // 0-12, data mark ending at 31, data 31-287, CRC 287-289).
  struct Case {
    const char* label;
    int sector;             // 0 to 3, or 4 past R4
    int64_t mfm_at, fm_at;  // cells into the sector
    std::vector<int> order;
  } cases[] = {
      {"inside R3's ID sync", 2, 13 * 16 + 8, 6 * 32 + 16, {4, 1, 2, 3}},
      {"inside R3's ID", 2, 18 * 16, 9 * 32, {4, 1, 2, 3}},
      {"inside R3's data", 2, 200 * 16, 150 * 32, {4, 1, 2, 3}},
      {"inside R3's data CRC", 2, 317 * 16, 288 * 32, {4, 1, 2, 3}},
      {"in the gap after R4", 4, -10 * 16, -10 * 32, {1, 2, 3, 4}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    for (bool fm : {false, true}) {
      SCOPED_TRACE(fm ? "FM" : "MFM");
      HfeTrack track;
      track.fm = fm;
      track.sectors = Plain(0, 4, 1);
      track.rotate = fm ? (73 + 316 * test.sector) * 32 + test.fm_at
                        : (146 + 372 * test.sector) * 16 + test.mfm_at;
      OpenTrack(track);
      const std::vector<Read> read = ReadTrack(&reader_, 0);
      ASSERT_EQ(read.size(), 4u);
      for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(read[i].record.r, test.order[i]);
        EXPECT_EQ(read[i].record.status, 0);
        EXPECT_TRUE(read[i].data ==
                    track.sectors[static_cast<size_t>(test.order[i] - 1)].data)
            << " R" << test.order[i];
      }
    }
  }
}

TEST_F(HfeReaderTest, MediaTypeFromTheBitRateAndTheCylinders) {
  struct Case {
    const char* label;
    int bit_rate;
    int cylinders;  // holding 8 x 1024 (2HD) or 16 x 256 sectors
    int sides;
    int extra;  // cylinders after them without sectors
    int media;
  } cases[] = {
      {"2D, 40 cylinders", 250, 40, 2, 0, 0x00},
      {"2D, 42 cylinders", 250, 42, 2, 0, 0x00},
      {"42 cylinders with sectors of 84", 250, 42, 2, 42, 0x00},
      {"2DD, 43 cylinders", 250, 43, 2, 0, 0x10},
      {"2DD, 80 cylinders, one side", 250, 80, 1, 0, 0x10},
      {"2HD", 500, 77, 2, 0, 0x20},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    HfeDisk disk;
    disk.bit_rate = test.bit_rate;
    disk.sides = test.sides;
    disk.cylinders = test.cylinders + test.extra;
    const bool hd = test.bit_rate == 500;
    for (int c = 0; c < test.cylinders; ++c) {
      for (int s = 0; s < test.sides; ++s) {
        disk.tracks[c * 2 + s].sectors =
            Plain(c * 2 + s, hd ? 8 : 16, hd ? 3 : 1);
        for (HfeSector& sector : disk.tracks[c * 2 + s].sectors) {
          sector.gap3 = hd ? 116 : 54;
        }
      }
    }
    Open(d88test::BuildHfe(disk));
    EXPECT_EQ(reader_.GetMediaType(), test.media);
    const int last = (test.cylinders - 1) * 2 + test.sides - 1;
    EXPECT_EQ(ReadTrack(&reader_, last).size(), hd ? 8u : 16u);
    // A one-sided file has no side 1.
    EXPECT_EQ(reader_.ListTrack(1, nullptr, 0, nullptr),
              test.sides == 2 ? (hd ? 8 : 16) : 0);
    if (hd) {
      const std::vector<Read> read = ReadTrack(&reader_, 0);
      ASSERT_EQ(read.size(), 8u);
      EXPECT_EQ(read[7].data.size(), 1024u);
      EXPECT_EQ(read[7].record.status, 0);
    }
  }
}

// An FM track 0 and MFM elsewhere, as on many 2HD disks; the header fields
// as the file gives them.
TEST_F(HfeReaderTest, HeaderFieldsAndEncodingsPerTrack) {
  HfeDisk disk;
  disk.bit_rate = 500;
  disk.interface_mode = 7;
  disk.single_step = 0x00;
  disk.version = 3;
  disk.tracks[0].fm = true;
  disk.tracks[0].sectors = Plain(0, 26, 0);
  for (HfeSector& s : disk.tracks[0].sectors) s.gap3 = 27;
  disk.tracks[1].sectors = Plain(1, 26, 1);
  Open(d88test::BuildHfe(disk));
  const diskimage::HfeHeader header = reader_.GetHfeHeader();
  EXPECT_EQ(header.version, 3);
  EXPECT_EQ(header.revision, 0);
  EXPECT_EQ(header.cylinders, 1);
  EXPECT_EQ(header.sides, 2);
  EXPECT_EQ(header.encoding, 0);
  EXPECT_EQ(header.bit_rate, 500);
  EXPECT_EQ(header.rpm, 0);
  EXPECT_EQ(header.interface_mode, 7);
  EXPECT_EQ(header.write_allowed, 0xFF);
  EXPECT_EQ(header.step, 0x00);
  EXPECT_EQ(header.track_list_block, 1);
  EXPECT_EQ(reader_.GetHfeTrackEncoding(0), HfeTrackEncoding::kFm);
  EXPECT_EQ(reader_.GetHfeTrackEncoding(1), HfeTrackEncoding::kMfm);
  EXPECT_EQ(reader_.GetHfeTrackEncoding(2), HfeTrackEncoding::kNone);
  EXPECT_EQ(reader_.GetHfeTrackEncoding(-1), HfeTrackEncoding::kNone);
  EXPECT_EQ(reader_.GetHfeTrackEncoding(diskimage::kTrackCount),
            HfeTrackEncoding::kNone);
  EXPECT_EQ(ReadTrack(&reader_, 0).size(), 26u);
  EXPECT_EQ(ReadTrack(&reader_, 1).size(), 26u);
  EXPECT_EQ(ReadTrack(&reader_, 0)[25].record.density, 0x40);
  // Another format's reader says none.
  Open(ImageBuilder::Standard2D(1).Build(), "disk.d88");
  EXPECT_EQ(reader_.GetHfeHeader().version, 0);
  EXPECT_EQ(reader_.GetHfeEnd().stop, HfeStop::kNone);
  EXPECT_EQ(reader_.GetHfeTrackEncoding(0), HfeTrackEncoding::kNone);
}

// Damaged and cut files: what the file holds is read, the rest is not,
// and GetHfeEnd says where it stopped.
TEST_F(HfeReaderTest, DamagedAndCutFilesAreReadAsFarAsTheyHold) {
  HfeDisk disk;
  for (int t = 0; t < 6; ++t) disk.tracks[t].sectors = Plain(t, 16, 1);
  const std::string whole = d88test::BuildHfe(disk);
  // Cylinder 0 at block 2; each cylinder 12,500 bytes a side, 49 blocks.
  const int64_t cylinder = 49 * 512;
  ASSERT_EQ(whole.size(), static_cast<size_t>(1024 + 3 * cylinder));
  std::string zero_sides = whole;
  zero_sides[10] = 0;
  std::string bad_list = whole;
  bad_list[512 + 5] = '\x7F';  // cylinder 1 at block 0x7F33
  std::string long_list = whole;
  long_list[9] = 100;  // entries past cylinder 2 are 0xFF: past the end
  std::string list_away = whole;
  list_away[18] = '\xF0';  // the track list at block 0xF0
  // A cut 20,000 bytes into cylinder 1 holds 39 blocks and 32 bytes: side
  // 0 13 whole sectors and the ID of R14, side 1 13 sectors.
  const int64_t in_cylinder_1 = 1024 + cylinder + 20000;
  struct Case {
    const char* label;
    std::string bytes;
    HfeStop stop;
    int64_t offset;
    int track;
    std::vector<size_t> sectors;  // of tracks 0 to 5
  } cases[] = {
      {"whole", whole, HfeStop::kEndOfTracks, -1, -1, {16, 16, 16, 16, 16, 16}},
      // The last block's 44 bytes after side 1's last byte are padding.
      {"without the last padding",
       whole.substr(0, whole.size() - 44),
       HfeStop::kEndOfTracks,
       -1,
       -1,
       {16, 16, 16, 16, 16, 16}},
      {"cut in side 1's last byte",
       whole.substr(0, whole.size() - 45),
       HfeStop::kTrackCut,
       static_cast<int64_t>(whole.size()) - 45,
       4,
       {16, 16, 16, 16, 16, 16}},
      {"the header cut",
       whole.substr(0, 20),
       HfeStop::kHeaderCut,
       20,
       -1,
       {0, 0, 0, 0, 0, 0}},
      {"no sides", zero_sides, HfeStop::kBadSides, 10, -1, {0, 0, 0, 0, 0, 0}},
      {"cut after the track list",
       whole.substr(0, 518),
       HfeStop::kTrackPastEnd,
       512,
       0,
       {0, 0, 0, 0, 0, 0}},
      {"the track list past the end",
       list_away,
       HfeStop::kTrackListCut,
       0xF0 * 512,
       0,
       {0, 0, 0, 0, 0, 0}},
      {"a cylinder past the end",
       bad_list,
       HfeStop::kTrackPastEnd,
       516,
       2,
       {16, 16, 0, 0, 0, 0}},
      {"more cylinders listed",
       long_list,
       HfeStop::kTrackPastEnd,
       524,
       6,
       {16, 16, 16, 16, 16, 16}},
      {"cut inside cylinder 1",
       whole.substr(0, static_cast<size_t>(in_cylinder_1)),
       HfeStop::kTrackCut,
       in_cylinder_1,
       2,
       {16, 16, 14, 13, 0, 0}},
      {"cut at a cylinder's start",
       whole.substr(0, static_cast<size_t>(1024 + 2 * cylinder)),
       HfeStop::kTrackPastEnd,
       520,
       4,
       {16, 16, 16, 16, 0, 0}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    Open(test.bytes);
    ASSERT_EQ(reader_.GetFormat(), ImageFormat::kHfe);
    const diskimage::HfeEnd end = reader_.GetHfeEnd();
    EXPECT_EQ(end.stop, test.stop);
    EXPECT_EQ(end.offset, test.offset);
    EXPECT_EQ(end.track, test.track);
    for (int t = 0; t < 6; ++t) {
      const std::vector<Read> read = ReadTrack(&reader_, t);
      EXPECT_EQ(read.size(), test.sectors[static_cast<size_t>(t)])
          << "track " << t;
      for (const Read& s : read) {
        if (s.record.status == 0) {
          EXPECT_TRUE(s.data == d88test::PatternData(5, t, s.record.r, 256));
        }
      }
    }
  }
  // The ID the cut leaves without its data field.
  Open(whole.substr(0, static_cast<size_t>(in_cylinder_1)));
  EXPECT_EQ(ReadTrack(&reader_, 2)[13].record.status, 0xF0);
}

// A file whose 82 cylinders all point at one dense cylinder: what it holds
// past the reader's limits is not read, and GetHfeEnd says where.
TEST_F(HfeReaderTest, TracksPastTheLimitsAreNotRead) {
  struct Case {
    const char* label;
    int count;      // sectors a track
    int n;          // size code of every ID
    bool has_data;  // IDs with a (short) data field, or none
    int64_t cells;  // of each track
    HfeStop stop;
    int track;  // where it stops
  } cases[] = {
      // 700 IDs 22 bytes apart a track (near the most a track list entry
      // allows): the 65,536 records end within track 93.
      {"records", 700, 1, false, 16383 * 16, HfeStop::kRecordLimit, 93},
      // 30 sectors of 16,384 bytes a track (each field read across the
      // index again and again): 2 MiB within track 4.
      {"data", 30, 7, true, 100000, HfeStop::kDataLimit, 4},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    HfeDisk disk;
    disk.cells = test.cells;
    HfeTrack& track = disk.tracks[1];
    for (int i = 0; i < test.count; ++i) {
      HfeSector s;
      s.r = static_cast<uint8_t>(i);
      s.n = static_cast<uint8_t>(test.n);
      s.has_data = test.has_data;
      s.data = std::string(128, 'd');
      s.gap2 = test.has_data ? -1 : 0;
      s.gap3 = 0;
      track.sectors.push_back(s);
    }
    disk.tracks[0] = track;
    std::string file = d88test::BuildHfe(disk);
    file[9] = 82;
    for (int c = 1; c < 82; ++c) file.replace(512 + c * 4, 4, file, 512, 4);
    Open(file);
    const diskimage::HfeEnd end = reader_.GetHfeEnd();
    EXPECT_EQ(end.stop, test.stop);
    EXPECT_EQ(end.track, test.track);
    EXPECT_EQ(end.offset, 1024);
    EXPECT_EQ(reader_.ListTrack(0, nullptr, 0, nullptr), test.count);
    int64_t records = 0;
    for (int t = 0; t < 164; ++t) {
      records += reader_.ListTrack(t, nullptr, 0, nullptr);
    }
    EXPECT_LE(records, 65536);
    EXPECT_EQ(reader_.ListTrack(test.track + 1, nullptr, 0, nullptr), 0);
  }
}

// Every byte of a small file cut or flipped: the reader never crashes or
// loops, and what it serves is within what it decoded.
TEST_F(HfeReaderTest, EveryCutAndFlippedByteIsRead) {
  HfeDisk disk;
  disk.cells = 6000;
  disk.tracks[0].sectors = Plain(0, 2, 0);
  disk.tracks[1].fm = true;
  disk.tracks[1].sectors = Plain(1, 1, 0);
  disk.tracks[1].rotate = 3000;
  const std::string file = d88test::BuildHfe(disk);
  for (size_t length = 0; length <= file.size(); length += 11) {
    Open(file.substr(0, length));
    ReadTrack(&reader_, 0);
    ReadTrack(&reader_, 1);
  }
  for (size_t at = 0; at < file.size(); at += 7) {
    std::string bytes = file;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
    Open(bytes);
    ReadTrack(&reader_, 0);
    ReadTrack(&reader_, 1);
  }
}

TEST_F(HfeReaderTest, TheRealFileMatchesItsSectorDump) {
  const std::string real = std::string(D88CUT_FIXTURES_DIR) + "/real/";
  struct stat info;
  if (stat((real + "pc-360k-9x512.hfe").c_str(), &info) != 0) {
    GTEST_SKIP() << "no real files";
  }
  const std::string dump = d88test::ReadFile(real + "pc-360k-9x512.img");
  ASSERT_EQ(dump.size(), 368640u);
  ASSERT_TRUE(reader_.Open((real + "pc-360k-9x512.hfe").c_str()));
  ASSERT_TRUE(reader_.SelectImage(0));
  EXPECT_EQ(reader_.GetFormat(), ImageFormat::kHfe);
  EXPECT_EQ(reader_.GetMediaType(), 0x00);
  EXPECT_EQ(reader_.GetHfeHeader().cylinders, 42);
  EXPECT_EQ(reader_.GetHfeEnd().stop, HfeStop::kEndOfTracks);
  for (int t = 0; t < 84; ++t) {
    const std::vector<Read> read = ReadTrack(&reader_, t);
    if (t >= 80) {
      EXPECT_TRUE(read.empty()) << t;
      continue;
    }
    ASSERT_EQ(read.size(), 9u) << t;
    for (int r = 1; r <= 9; ++r) {
      const Read& s = read[static_cast<size_t>(r - 1)];
      EXPECT_EQ(s.record.r, r);
      EXPECT_EQ(s.record.n, 2);
      EXPECT_EQ(s.record.status, 0);
      ASSERT_TRUE(s.data == dump.substr((t * 9 + r - 1) * 512u, 512))
          << t << " R" << r;
    }
  }
}

}  // namespace
