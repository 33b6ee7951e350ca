// SPDX-License-Identifier: MIT
// Unit tests of D88Reader on ImageDisk files: how a file is told to be one,
// what its records read as (literal bytes, then beside the D88 twin that
// holds the same sectors), its media type, and hostile records: the tracks
// before them are served, they and what follows are not.

#include <string>
#include <vector>

#include "diskimage/d88_reader.h"
#include "gtest/gtest.h"
#include "testutil/d88_builder.h"
#include "testutil/imd_builder.h"
#include "testutil/test_files.h"

namespace {

using d88test::ImageBuilder;
using d88test::ImdRecord;
using d88test::ImdSector;
using d88test::ImdTrack;
using d88test::TempDir;
using diskimage::D88Reader;
using diskimage::ImageDiskEnd;
using diskimage::ImageDiskStop;
using diskimage::ImageFormat;
using diskimage::SectorRecord;

uint8_t* Bytes(std::string* s) { return reinterpret_cast<uint8_t*>(&(*s)[0]); }

const char kSignatureLine[] = "IMD 1.18: 22/12/2026 07:00:00\r\n";

// A track of `count` normal 256-byte MFM sectors R 1 to count of track index
// `index`, each filled with its own pattern.
ImdTrack PlainTrack(int index, int count) {
  ImdTrack track;
  track.cylinder = static_cast<uint8_t>(index / 2);
  track.head = static_cast<uint8_t>(index % 2);
  for (int r = 1; r <= count; ++r) {
    ImdSector s;
    s.r = static_cast<uint8_t>(r);
    s.data = d88test::PatternData(7, index, r, 256);
    track.sectors.push_back(s);
  }
  return track;
}

class ImageDiskReaderTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    return d88test::WriteIn(dir_, name, bytes);
  }

  TempDir dir_;
};

TEST_F(ImageDiskReaderTest, TheNameAndTheSignatureDecideTheFormat) {
  const std::string imd = d88test::ImdHeader("") + ImdRecord(PlainTrack(0, 2));
  const std::string d88 = ImageBuilder::Standard2D(2).Build();
  struct Case {
    const char* name;
    std::string bytes;
    ImageFormat format;
    int images;
  };
  const std::vector<Case> cases = {
      {"disk.imd", imd, ImageFormat::kImageDisk, 1},
      {"DISK.IMD", imd, ImageFormat::kImageDisk, 1},
      {"disk.Imd", imd, ImageFormat::kImageDisk, 1},
      {".imd", imd, ImageFormat::kImageDisk, 1},
      // The signature alone, without the text's end: still one image.
      {"bare.imd", "IMD ", ImageFormat::kImageDisk, 1},
      // An ImageDisk file by its bytes but not by its name, and the other
      // way round: read as D88 (the first holds no whole D88 header).
      {"disk.d88", imd, ImageFormat::kD88, 0},
      {"disk.imd.d88", imd, ImageFormat::kD88, 0},
      {"diskimd", imd, ImageFormat::kD88, 0},
      {"d88.imd", d88, ImageFormat::kD88, 1},
      {"lower.imd", "imd " + imd.substr(4), ImageFormat::kD88, 0},
      {"three.imd", "IMD", ImageFormat::kD88, 0},
      {"empty.imd", "", ImageFormat::kD88, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    D88Reader reader;
    ASSERT_TRUE(reader.Open(Write(test.name, test.bytes).c_str()));
    EXPECT_EQ(reader.GetFormat(), test.format);
    EXPECT_EQ(reader.GetImageCount(), test.images);
  }
}

TEST_F(ImageDiskReaderTest, RecordsReadAsTheirFieldsSay) {
  // One record, byte by byte: track index 3 (cylinder 1, head 1), FM at
  // 500 kbps, both maps, three 128-byte sectors in the order R 1, 3, 2.
  std::string bytes = std::string(kSignatureLine) + "my disk\x1A";
  bytes += std::string("\x00\x01\xC1\x03\x00", 5);  // mode 0, C1, H1|maps
  bytes += std::string("\x01\x03\x02", 3);          // R map
  bytes += std::string("\x05\x05\x06", 3);          // C map
  bytes += std::string("\x00\x01\x00", 3);          // H map
  bytes += std::string("\x02\xE5", 2);              // R1: compressed, 0xE5
  bytes += std::string("\x00", 1);                  // R3: no data
  bytes += '\x07' + std::string(128, '\x42');       // R2: deleted, error
  D88Reader reader;
  ASSERT_TRUE(reader.Open(Write("one.imd", bytes).c_str()));
  ASSERT_TRUE(reader.SelectImage(0));
  EXPECT_EQ(reader.GetImageComment(), std::string(kSignatureLine) + "my disk");
  EXPECT_EQ(reader.GetMediaType(), 0x20);
  EXPECT_EQ(reader.GetWriteProtect(), 0);
  EXPECT_STREQ(reader.GetImageName(), "");
  EXPECT_EQ(reader.GetDiskSize(), static_cast<int>(bytes.size()));
  EXPECT_EQ(reader.GetTrackTableLength(), 164);
  const ImageDiskEnd end = reader.GetImageDiskEnd();
  EXPECT_EQ(end.stop, ImageDiskStop::kEndOfFile);
  EXPECT_EQ(end.record_offset, static_cast<int64_t>(bytes.size()));

  SectorRecord records[4];
  int64_t track_end = 0;
  ASSERT_EQ(reader.ListTrack(3, records, 4, &track_end), 3);
  EXPECT_EQ(track_end, static_cast<int64_t>(bytes.size()));
  struct Want {
    uint8_t c, h, r, deleted, status;
    int length;
  };
  const Want want[] = {
      {5, 0, 1, 0x00, 0x00, 128},
      {5, 1, 3, 0x00, 0xF0, 0},
      {6, 0, 2, 0x10, 0xB0, 128},
  };
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("record " + std::to_string(i));
    EXPECT_EQ(records[i].c, want[i].c);
    EXPECT_EQ(records[i].h, want[i].h);
    EXPECT_EQ(records[i].r, want[i].r);
    EXPECT_EQ(records[i].n, 0);
    EXPECT_EQ(records[i].sector_count, 3);
    EXPECT_EQ(records[i].density, 0x40);
    EXPECT_EQ(records[i].deleted, want[i].deleted);
    EXPECT_EQ(records[i].status, want[i].status);
    EXPECT_EQ(records[i].data_length, want[i].length);
  }

  std::string dest(200, '\x5A');
  uint8_t status = 0x77;
  EXPECT_EQ(reader.ReadSector(3, 5, 0, 1, 0, Bytes(&dest), 200, &status), 128);
  EXPECT_EQ(dest, std::string(128, '\xE5') + std::string(72, '\x5A'));
  EXPECT_EQ(status, 0x00);
  // A compressed sector read in part fills just that part.
  dest.assign(200, '\x5A');
  EXPECT_EQ(reader.ReadSector(3, 5, 0, 1, 0, Bytes(&dest), 10), 10);
  EXPECT_EQ(dest, std::string(10, '\xE5') + std::string(190, '\x5A'));
  dest.assign(200, '\x5A');
  EXPECT_EQ(reader.ReadSector(3, 5, 1, 3, 0, Bytes(&dest), 200, &status), 0);
  EXPECT_EQ(status, 0xF0);
  EXPECT_EQ(dest, std::string(200, '\x5A'));
  EXPECT_EQ(reader.ReadSector(3, 6, 0, 2, 0, Bytes(&dest), 200, &status), 128);
  EXPECT_EQ(dest.substr(0, 128), std::string(128, '\x42'));
  EXPECT_EQ(status, 0xB0);
  // The physical cylinder and head are not the sectors' IDs.
  EXPECT_EQ(reader.ReadSector(3, 1, 1, 1, 0, Bytes(&dest), 200), 0);
  for (int t : {0, 1, 2, 4, 163}) {
    EXPECT_EQ(reader.ListTrack(t, records, 4, nullptr), 0) << "track " << t;
  }
}

TEST_F(ImageDiskReaderTest, ATrackEndsWhereItsRecordDoes) {
  // One record: track index 0, MFM at 250 kbps, two 256-byte sectors, the
  // last compressed, so that its data in the file is one byte, not 256.
  std::string bytes = std::string(kSignatureLine) + "\x1A";
  bytes += std::string("\x05\x00\x00\x02\x01", 5);  // mode 5, C0, H0
  bytes += std::string("\x01\x02", 2);              // R map
  bytes += '\x01' + std::string(256, '\x11');       // R1: normal
  bytes += std::string("\x02\x22", 2);              // R2: compressed
  D88Reader reader;
  ASSERT_TRUE(reader.Open(Write("end.imd", bytes).c_str()));
  ASSERT_TRUE(reader.SelectImage(0));
  int64_t end = 0;
  ASSERT_EQ(reader.ListTrack(0, nullptr, 0, &end), 2);
  EXPECT_EQ(end, static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(reader.GetTrackEnd(0), static_cast<int64_t>(bytes.size()));
}

TEST_F(ImageDiskReaderTest, ReadsAsItsD88Twin) {
  // Every sector type, both maps, FM and MFM tracks, compressed sectors,
  // and tracks missing between others.
  ImageBuilder disk;
  for (int t : {0, 1, 2, 3, 6, 7, 9}) {
    disk.SetTrack(t, d88test::StandardTrack(3, t));
  }
  disk.SetTrack(8, d88test::RegularTrack(3, 8, 9, 2));
  std::vector<d88test::Sector>& t0 = disk.Track(0);
  for (d88test::Sector& s : t0) s.density = 0x40;
  t0[1].data.assign(256, '\xE5');  // compressed
  t0[2].deleted = 0x10;            // deleted
  t0[3].deleted = 0x10;            // deleted, compressed
  t0[3].data.assign(256, '\x00');
  t0[4].status = 0xB0;  // data error
  t0[5].status = 0xB0;  // error, compressed
  t0[5].data.assign(256, '\x11');
  t0[6].status = 0xB0;  // deleted with error
  t0[6].deleted = 0x10;
  t0[7].status = 0xB0;  // the same, compressed
  t0[7].deleted = 0x10;
  t0[7].data.assign(256, '\xFF');
  t0[8].status = 0xF0;  // no data
  t0[8].data.clear();
  for (d88test::Sector& s : disk.Track(3)) s.c = 9;  // cylinder map
  for (d88test::Sector& s : disk.Track(6)) s.h = 1;  // head map
  std::swap(disk.Track(7)[0].r, disk.Track(7)[15].r);

  D88Reader twin;
  ASSERT_TRUE(twin.Open(Write("twin.d88", disk.Build()).c_str()));
  ASSERT_TRUE(twin.SelectImage(0));
  const std::string imd = d88test::ImageDisk(disk);
  D88Reader reader;
  ASSERT_TRUE(reader.Open(Write("disk.imd", imd).c_str()));
  ASSERT_EQ(reader.GetFormat(), ImageFormat::kImageDisk);
  ASSERT_TRUE(reader.SelectImage(0));
  EXPECT_EQ(reader.GetMediaType(), 0x00);
  EXPECT_EQ(reader.GetImageDiskEnd().stop, ImageDiskStop::kEndOfFile);

  for (int t = 0; t < 164; ++t) {
    SCOPED_TRACE("track " + std::to_string(t));
    SectorRecord got[20];
    SectorRecord want[20];
    const int64_t count = reader.ListTrack(t, got, 20, nullptr);
    ASSERT_EQ(count, twin.ListTrack(t, want, 20, nullptr));
    for (int i = 0; i < count; ++i) {
      SCOPED_TRACE("record " + std::to_string(i));
      EXPECT_EQ(got[i].c, want[i].c);
      EXPECT_EQ(got[i].h, want[i].h);
      EXPECT_EQ(got[i].r, want[i].r);
      EXPECT_EQ(got[i].n, want[i].n);
      EXPECT_EQ(got[i].sector_count, want[i].sector_count);
      EXPECT_EQ(got[i].density, want[i].density);
      EXPECT_EQ(got[i].deleted, want[i].deleted);
      EXPECT_EQ(got[i].status, want[i].status);
      EXPECT_EQ(got[i].data_length, want[i].data_length);
      std::string a(1100, '\x5A');
      std::string b(1100, '\x5A');
      uint8_t status_a = 0x77;
      uint8_t status_b = 0x66;
      EXPECT_EQ(reader.ReadSector(t, got[i].c, got[i].h, got[i].r, got[i].n,
                                  Bytes(&a), 1100, &status_a),
                twin.ReadSector(t, want[i].c, want[i].h, want[i].r, want[i].n,
                                Bytes(&b), 1100, &status_b));
      EXPECT_EQ(a, b);
      EXPECT_EQ(status_a, status_b);
    }
  }

  // A span over tracks 1 to 3, and one that stops at the sector without
  // data, as in the twin.
  reader.SetSectorRange(1, 16);
  twin.SetSectorRange(1, 16);
  struct Span {
    int track, c, h, r, length;
  };
  for (const Span& span : {Span{1, 0, 1, 3, 9000}, Span{0, 0, 0, 1, 4096}}) {
    std::string a(span.length, '\x5A');
    std::string b(span.length, '\x5A');
    diskimage::SpanReport ra;
    diskimage::SpanReport rb;
    EXPECT_EQ(reader.ReadSectors(span.track, span.c, span.h, span.r, 1,
                                 Bytes(&a), span.length, &ra),
              twin.ReadSectors(span.track, span.c, span.h, span.r, 1, Bytes(&b),
                               span.length, &rb));
    EXPECT_EQ(a, b);
    EXPECT_EQ(ra.stop_r, rb.stop_r);
    EXPECT_EQ(ra.error_pieces, rb.error_pieces);
  }
}

TEST_F(ImageDiskReaderTest, MediaTypeFollowsRateAndCylinders) {
  struct Case {
    const char* label;
    std::vector<ImdTrack> tracks;
    int media;
  };
  ImdTrack fast = PlainTrack(0, 1);
  fast.mode = 3;  // MFM at 500 kbps
  ImdTrack fast_fm = PlainTrack(0, 1);
  fast_fm.mode = 0;
  ImdTrack empty_far = PlainTrack(84, 0);
  empty_far.mode = 3;
  const std::vector<Case> cases = {
      {"cylinders 0 to 41", {PlainTrack(0, 1), PlainTrack(83, 1)}, 0x00},
      {"cylinder 42", {PlainTrack(0, 1), PlainTrack(84, 1)}, 0x10},
      {"500 kbps MFM", {fast, PlainTrack(84, 1)}, 0x20},
      {"500 kbps FM", {fast_fm}, 0x20},
      // A record without sectors holds no track.
      {"an empty fast record past 41", {PlainTrack(0, 1), empty_far}, 0x00},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    std::string bytes = d88test::ImdHeader("");
    for (const ImdTrack& track : test.tracks) bytes += ImdRecord(track);
    D88Reader reader;
    ASSERT_TRUE(reader.Open(Write("media.imd", bytes).c_str()));
    ASSERT_TRUE(reader.SelectImage(0));
    EXPECT_EQ(reader.GetMediaType(), test.media);
  }
}

TEST_F(ImageDiskReaderTest, AHostileRecordEndsTheTracksServed) {
  // Tracks 0, 1 and 2; track 1's record is broken in each case.
  const std::string header = d88test::ImdHeader("");
  const std::string track0 = ImdRecord(PlainTrack(0, 4));
  const std::string track1 = ImdRecord(PlainTrack(1, 4));
  const std::string track2 = ImdRecord(PlainTrack(2, 4));
  const int64_t at = static_cast<int64_t>(header.size() + track0.size());
  const auto with_track1 = [&](const std::string& record) {
    return header + track0 + record + track2;
  };
  const auto set = [&](size_t offset, char value) {
    std::string record = track1;
    record[offset] = value;
    return with_track1(record);
  };
  // Types sit after the 5-byte header and the 4-byte R map, 257 bytes apart.
  const size_t type2 = 5 + 4 + 2 * 257;
  ImdTrack repeated = PlainTrack(0, 4);
  ImdTrack far = PlainTrack(164, 4);
  // A sector count of 255, and 10 bytes of its R map before the end.
  const std::string huge =
      std::string("\x05\x00\x01\xFF\x01", 5) + std::string(10, '\x01');
  struct Case {
    const char* label;
    std::string bytes;
    ImageDiskStop stop;
    int64_t offset;  // of the byte at fault, from track 1's record
    int track;
    int value;
  };
  const std::vector<Case> cases = {
      {"mode 6", set(0, 6), ImageDiskStop::kUnknownMode, 0, 1, 6},
      {"mode 0xFF", set(0, '\xFF'), ImageDiskStop::kUnknownMode, 0, 1, 255},
      {"size code 7", set(4, 7), ImageDiskStop::kUnknownSizeCode, 4, 1, 7},
      {"size code 0xFF", set(4, '\xFF'), ImageDiskStop::kUnknownSizeCode, 4, 1,
       255},
      {"sector type 9", set(type2, 9), ImageDiskStop::kUnknownSectorType,
       static_cast<int64_t>(type2), 1, 9},
      {"track 0 again", with_track1(ImdRecord(repeated)),
       ImageDiskStop::kRepeatedTrack, 1, 0, -1},
      {"track index 164", with_track1(ImdRecord(far)),
       ImageDiskStop::kTrackOutOfRange, 1, 164, -1},
      {"cut after the mode", header + track0 + track1.substr(0, 1),
       ImageDiskStop::kCutShort, 1, -1, -1},
      {"cut inside the record header", header + track0 + track1.substr(0, 4),
       ImageDiskStop::kCutShort, 4, 1, -1},
      {"cut inside the R map", header + track0 + track1.substr(0, 7),
       ImageDiskStop::kCutShort, 7, 1, -1},
      {"cut before a type", header + track0 + track1.substr(0, type2),
       ImageDiskStop::kCutShort, static_cast<int64_t>(type2), 1, -1},
      {"cut inside the last sector",
       header + track0 + track1.substr(0, track1.size() - 1),
       ImageDiskStop::kCutShort, static_cast<int64_t>(track1.size() - 1), 1,
       -1},
      {"count 255 in a short file", header + track0 + huge,
       ImageDiskStop::kCutShort, 15, 1, -1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    D88Reader reader;
    ASSERT_TRUE(reader.Open(Write("hostile.imd", test.bytes).c_str()));
    ASSERT_TRUE(reader.SelectImage(0));
    const ImageDiskEnd end = reader.GetImageDiskEnd();
    EXPECT_EQ(end.stop, test.stop);
    EXPECT_EQ(end.record_offset, at);
    EXPECT_EQ(end.offset, at + test.offset);
    EXPECT_EQ(end.track, test.track);
    EXPECT_EQ(end.value, test.value);
    std::string dest(256, '\x5A');
    EXPECT_EQ(reader.ReadSector(0, 0, 0, 4, 1, Bytes(&dest), 256), 256);
    EXPECT_EQ(dest, d88test::PatternData(7, 0, 4, 256));
    EXPECT_EQ(reader.ListTrack(0, nullptr, 0, nullptr), 4);
    EXPECT_EQ(reader.ListTrack(1, nullptr, 0, nullptr), 0);
    EXPECT_EQ(reader.ListTrack(2, nullptr, 0, nullptr), 0);
  }

  // A header text without its end: no record is read.
  D88Reader reader;
  const std::string open_text = "IMD 1.18: no end\r\n" + std::string(300, 'x');
  ASSERT_TRUE(reader.Open(Write("text.imd", open_text).c_str()));
  ASSERT_TRUE(reader.SelectImage(0));
  EXPECT_EQ(reader.GetImageDiskEnd().stop, ImageDiskStop::kNoHeaderEnd);
  EXPECT_EQ(reader.GetImageDiskEnd().offset,
            static_cast<int64_t>(open_text.size()));
  EXPECT_EQ(reader.GetImageComment(), open_text);
  EXPECT_EQ(reader.ListTrack(0, nullptr, 0, nullptr), 0);
}

TEST_F(ImageDiskReaderTest, AFileTooLargeToHoldReadsTheSame) {
  // 100 tracks of two 8,192-byte sectors: more than the reader holds whole.
  ImageBuilder disk;
  for (int t = 0; t < 100; ++t)
    disk.SetTrack(t, d88test::RegularTrack(4, t, 2, 6));
  const std::string imd = d88test::ImageDisk(disk);
  ASSERT_GT(imd.size(), static_cast<size_t>(diskimage::kImageDiskHoldSize));
  D88Reader reader;
  ASSERT_TRUE(reader.Open(Write("large.imd", imd).c_str()));
  ASSERT_TRUE(reader.SelectImage(0));
  EXPECT_EQ(reader.GetMediaType(), 0x10);
  EXPECT_EQ(reader.GetImageDiskEnd().stop, ImageDiskStop::kEndOfFile);
  for (int t : {99, 0, 50}) {
    for (int r : {2, 1}) {
      SCOPED_TRACE("track " + std::to_string(t) + " R " + std::to_string(r));
      std::string dest(8192, '\x5A');
      EXPECT_EQ(reader.ReadSector(t, t / 2, t % 2, r, 6, Bytes(&dest), 8192),
                8192);
      EXPECT_EQ(dest, disk.SectorData(t, r));
    }
  }
}

TEST_F(ImageDiskReaderTest, SelectingAnotherImageForgetsTheComment) {
  D88Reader reader;
  ASSERT_TRUE(reader.Open(
      Write("c.imd", d88test::ImdHeader("x") + ImdRecord(PlainTrack(0, 1)))
          .c_str()));
  ASSERT_TRUE(reader.SelectImage(0));
  EXPECT_EQ(reader.GetImageComment(), std::string(kSignatureLine) + "x");
  ASSERT_TRUE(
      reader.Open(Write("d.d88", ImageBuilder::Standard2D(1).Build()).c_str()));
  ASSERT_TRUE(reader.SelectImage(0));
  EXPECT_EQ(reader.GetImageComment(), "");
  EXPECT_EQ(reader.GetImageDiskEnd().stop, ImageDiskStop::kNone);
  EXPECT_EQ(reader.GetImageDiskEnd().track, -1);
}

}  // namespace
