// SPDX-License-Identifier: MIT
// End-to-end tests of how d88info judges an image by its own shape: regular
// layouts of other machines give no finding, each departure gives its one
// line, a departure repeated over many tracks one folded line, and what the
// dump records beside the data (write protection, density, deleted data,
// unreadable sectors) is shown.  The real binary runs in a fresh directory.

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlohmann/json.hpp"
#include "testutil/d88_builder.h"
#include "testutil/hfe_builder.h"
#include "testutil/imd_builder.h"
#include "testutil/test_files.h"

namespace {

using d88test::ImageBuilder;
using d88test::RunResult;
using d88test::Sector;
using d88test::TempDir;

// A track of `count` sectors of 128 << n bytes, IDs C = track / 2,
// H = track % 2, numbered in the order `order` gives (R 1 to count when
// empty).
std::vector<Sector> Track(int track, int count, int n,
                          std::vector<int> order = {}) {
  if (order.empty()) {
    for (int r = 1; r <= count; ++r) order.push_back(r);
  }
  std::vector<Sector> sectors;
  for (const int r : order) {
    Sector s;
    s.c = static_cast<uint8_t>(track / 2);
    s.h = static_cast<uint8_t>(track % 2);
    s.r = static_cast<uint8_t>(r);
    s.n = static_cast<uint8_t>(n);
    s.data = d88test::PatternData(7, track, r, 128 << n);
    sectors.push_back(s);
  }
  return sectors;
}

ImageBuilder Uniform(int tracks, int count, int n, uint8_t media) {
  ImageBuilder image;
  image.SetMediaType(media);
  for (int t = 0; t < tracks; ++t) image.SetTrack(t, Track(t, count, n));
  return image;
}

ImageBuilder Plain() {
  ImageBuilder image = ImageBuilder::Standard2D(3);
  image.SetBootLabel("NOT A KNOWN DISK");
  return image;
}

// The lines of image 0 after its "  disk: ..." line.
std::string AfterDiskLine(const std::string& out) {
  const size_t disk = out.find("\n  disk: ");
  if (disk == std::string::npos) return "<no disk line>";
  return out.substr(out.find('\n', disk + 1) + 1);
}

class D88InfoLayoutTest : public ::testing::Test {
 protected:
  RunResult RunOn(const std::string& bytes) {
    if (!d88test::WriteFile(dir_ / "in.d88", bytes)) return RunResult();
    RunResult result =
        d88test::Run(D88INFO_BINARY, {"d88info", "in.d88"}, dir_.path());
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.err, "");
    return result;
  }

  TempDir dir_;
};

TEST_F(D88InfoLayoutTest, RegularLayoutsOfOtherMachines) {
  // 2:1 interleave: R 1 9 2 10 ... 8 16.
  std::vector<int> interleave;
  for (int r = 1; r <= 8; ++r) {
    interleave.push_back(r);
    interleave.push_back(r + 8);
  }
  ImageBuilder interleaved;
  for (int t = 0; t < 80; ++t)
    interleaved.SetTrack(t, Track(t, 16, 1, interleave));

  // 26 x 256 with a single-density track 0 of 26 x 128.
  ImageBuilder eight_inch = Uniform(154, 26, 1, 0x20);
  eight_inch.SetTrack(0, Track(0, 26, 0));
  for (Sector& s : eight_inch.Track(0)) s.density = 0x40;

  // One side only, stored at the even track indexes.
  ImageBuilder single_sided;
  for (int t = 0; t < 80; t += 2) single_sided.SetTrack(t, Track(t, 16, 1));

  // Four tracks, the first FM: the first track of each side is left out of
  // the usual shape, so tracks 2 and 3 alone make it.
  ImageBuilder four_tracks = Uniform(4, 16, 1, 0x00);
  for (Sector& s : four_tracks.Track(0)) s.density = 0x40;

  // Tracks 0 and 3, one of each side: three apart, a line each.
  ImageBuilder three_apart;
  three_apart.SetTrack(0, Track(0, 16, 1));
  three_apart.SetTrack(3, Track(3, 16, 1));

  ImageBuilder short_table = ImageBuilder::Standard2D(4);
  short_table.SetTrackTableEntries(160);

  struct Case {
    const char* label;
    std::string file;
    std::string rest;  // after the disk line
  };
  const std::vector<Case> cases = {
      {"8 x 1024, 2HD", Uniform(154, 8, 3, 0x20).Build(),
       "  tracks 0-153: 8 sectors, R 1-8, N 3\n  unusual: none\n"},
      {"9 x 512, 2DD", Uniform(160, 9, 2, 0x10).Build(),
       "  tracks 0-159: 9 sectors, R 1-9, N 2\n  unusual: none\n"},
      {"26 x 256 with a 26 x 128 FM track 0", eight_inch.Build(),
       "  track 0: 26 sectors, R 1-26, N 0, FM\n"
       "  tracks 1-153: 26 sectors, R 1-26, N 1\n"
       "  unusual: none\n"},
      {"four tracks, track 0 FM", four_tracks.Build(),
       "  track 0: 16 sectors, R 1-16, N 1, FM\n"
       "  tracks 1-3: 16 sectors, R 1-16, N 1\n"
       "  unusual: none\n"},
      {"2:1 interleave", interleaved.Build(),
       "  tracks 0-79: 16 sectors, R 1-16, N 1\n  unusual: none\n"},
      {"single-sided at even indexes", single_sided.Build(),
       "  tracks 0-78, every even one: 16 sectors, R 1-16, N 1\n"
       "  unusual: none\n"},
      {"two tracks three apart", three_apart.Build(),
       "  track 0: 16 sectors, R 1-16, N 1\n"
       "  track 3: 16 sectors, R 1-16, N 1\n"
       "  unusual: none\n"},
      {"160-entry track table", short_table.Build(),
       "  tracks 0-79: 16 sectors, R 1-16, N 1\n  unusual: none\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(AfterDiskLine(RunOn(c.file).out), c.rest);
  }
  // The short table shows its length.
  EXPECT_NE(
      RunOn(short_table.Build())
          .out.find(
              "\n  name: \"\"\n  track table: 160 entries\n  boot label: "),
      std::string::npos);
}

// Each row starts from a regular 16 x 256 image and changes one named thing;
// the unusual lines of the image are compared whole.
TEST_F(D88InfoLayoutTest, EachFindingIsOneLine) {
  const auto unusual = [](const std::string& out) {
    std::string lines;
    for (size_t at = out.find("  unusual: "); at != std::string::npos;
         at = out.find("  unusual: ", at + 1)) {
      lines += out.substr(at, out.find('\n', at) + 1 - at);
    }
    return lines;
  };

  ImageBuilder wrong_side = Plain();
  wrong_side.Track(5)[3].h = 0;  // R4 of track 5 (C2 H1) says side 0

  ImageBuilder wrong_cylinder = Plain();
  for (Sector& s : wrong_cylinder.Track(8)) s.c = 9;  // all of C4 say C9

  ImageBuilder two_cylinders = wrong_cylinder;
  two_cylinders.Track(8)[15].c = 10;  // R16 says C10, the others C9

  ImageBuilder repeated = Plain();
  repeated.Track(9)[4].r = 4;  // R4 twice, no R5

  ImageBuilder repeated_twice = Plain();
  repeated_twice.Track(9)[4].r = 4;  // R4 and R7 twice, no R5 or R8
  repeated_twice.Track(9)[7].r = 7;

  ImageBuilder gap = Plain();
  gap.Track(12).erase(gap.Track(12).begin() + 4);  // R 1-16 without R5

  ImageBuilder fewer = Plain();
  fewer.Track(20).pop_back();  // R 1-15

  ImageBuilder fm = Plain();
  for (Sector& s : fm.Track(10)) s.density = 0x40;  // FM, not the first track

  ImageBuilder odd_length = Plain();
  odd_length.Track(30)[2].data.resize(200);  // N 1 but 200 bytes

  ImageBuilder two_odd_lengths = Plain();
  two_odd_lengths.Track(30)[0].data.resize(200);  // R1
  two_odd_lengths.Track(30)[2].data.resize(100);  // R3

  ImageBuilder n8 = Plain();
  n8.Track(30)[2].n = 8;  // 256 bytes where N 8 means 32768

  ImageBuilder n9 = Plain();
  n9.Track(30)[2].n = 9;  // 128 << 9 is past any data length

  // Track 9 numbered R 1-15 with R4 twice: the repeated number says how it
  // differs, but not how track 20 of 15 sectors does.
  ImageBuilder repeated_and_fewer = Plain();
  repeated_and_fewer.Track(9)[15].r = 4;
  repeated_and_fewer.Track(20).pop_back();

  ImageBuilder unreadable = Plain();
  unreadable.Track(40)[6].status = 0xA0;
  unreadable.Track(41)[6].status = 0xB0;
  unreadable.Track(42)[0].status = 0xE0;
  unreadable.Track(42)[15].status = 0xF0;
  unreadable.Track(43)[0].status = 0x10;  // deleted data: readable
  unreadable.Track(44)[0].status = 0x55;  // not an error status

  // R17 of track 10 unreadable; track 11 after it holds R 1-16 only.
  ImageBuilder seventeen = Plain();
  seventeen.SetTrack(10, Track(10, 17, 1));
  seventeen.Track(10)[16].status = 0xB0;

  ImageBuilder absent = Plain();
  absent.RemoveTrack(33);

  ImageBuilder last_absent = Plain();
  last_absent.RemoveTrack(79);  // the end of side 1: nothing after it

  ImageBuilder towns = Uniform(154, 8, 3, 0x00);
  // 24 x 256 bytes, the most a double-density track holds.
  ImageBuilder full_2d = Uniform(80, 24, 1, 0x00);

  // Tracks 2-3 of 16 sectors and 4-5 of 15, as many of each (tracks 0 and
  // 1 are left out): the earlier shape is the usual one.
  ImageBuilder tie = Uniform(6, 16, 1, 0x00);
  tie.Track(4).pop_back();
  tie.Track(5).pop_back();

  const std::string none = "  unusual: none\n";
  struct Case {
    const char* label;
    std::string file;
    std::string unusual;
  };
  const std::vector<Case> cases = {
      {"one sector ID of the other side", wrong_side.Build(),
       "  unusual: image 0 track 5: 1 of 16 sector IDs are not C2 H1, the "
       "first C2 H0 R4\n"},
      {"sector IDs of another cylinder", wrong_cylinder.Build(),
       "  unusual: image 0 track 8: sector IDs carry C9\n"},
      {"sector IDs of two other cylinders, one head", two_cylinders.Build(),
       "  unusual: image 0 track 8: 16 of 16 sector IDs are not C4 H0, the "
       "first C9 H0 R1\n"},
      {"repeated sector number", repeated.Build(),
       "  unusual: image 0 track 9: R4 appears 2 times\n"
       "  unusual: image 0 track 9: sector numbers R 1-16 lack R 5\n"},
      {"two sector numbers repeated", repeated_twice.Build(),
       "  unusual: image 0 track 9: R4 appears 2 times\n"
       "  unusual: image 0 track 9: R7 appears 2 times\n"
       "  unusual: image 0 track 9: sector numbers R 1-16 lack R 5, 8\n"},
      {"gap in the sector numbers", gap.Build(),
       "  unusual: image 0 track 12: sector numbers R 1-16 lack R 5\n"},
      {"a track unlike the others", fewer.Build(),
       "  unusual: image 0 track 20: 15 sectors, R 1-15, N 1, unlike most "
       "tracks (16 sectors, R 1-16, N 1)\n"},
      {"single density past the first track", fm.Build(),
       "  unusual: image 0 track 10: 16 sectors, R 1-16, N 1, FM, unlike "
       "most tracks (16 sectors, R 1-16, N 1)\n"},
      {"data length other than 128 << N", odd_length.Build(),
       "  unusual: image 0 track 30: R3 holds 200 bytes, N 1 means 256\n"},
      {"two data lengths other than 128 << N", two_odd_lengths.Build(),
       "  unusual: image 0 track 30: 2 sectors hold other than 128 << N "
       "bytes, the first R1 holds 200 bytes, N 1 means 256\n"},
      {"N 8", n8.Build(),
       "  unusual: image 0 track 30: 16 sectors, R 1-16, N 1-8, unlike most "
       "tracks (16 sectors, R 1-16, N 1)\n"
       "  unusual: image 0 track 30: R3 holds 256 bytes, N 8 means 32768\n"},
      {"N 9", n9.Build(),
       "  unusual: image 0 track 30: 16 sectors, R 1-16, N 1-9, unlike most "
       "tracks (16 sectors, R 1-16, N 1)\n"
       "  unusual: image 0 track 30: R3 holds 256 bytes, N 9 means more than "
       "65535\n"},
      {"a track whose repeated number explains it, one unexplained",
       repeated_and_fewer.Build(),
       "  unusual: image 0 track 9: R4 appears 2 times\n"
       "  unusual: image 0 track 20: 15 sectors, R 1-15, N 1, unlike most "
       "tracks (16 sectors, R 1-16, N 1)\n"},
      {"unreadable sectors, each status named", unreadable.Build(),
       "  unusual: image 0 track 40: unreadable sector R7: ID CRC error "
       "(0xA0)\n"
       "  unusual: image 0 track 41: unreadable sector R7: data CRC error "
       "(0xB0)\n"
       "  unusual: image 0 track 42: 2 unreadable sectors R1: no address "
       "mark (0xE0), R16: no data mark (0xF0)\n"},
      {"an unreadable 17th sector, then a track of 16", seventeen.Build(),
       "  unusual: image 0 track 10: 17 sectors, R 1-17, N 1, unlike most "
       "tracks (16 sectors, R 1-16, N 1)\n"
       "  unusual: image 0 track 10: unreadable sector R17: data CRC error "
       "(0xB0)\n"},
      {"a track missing between tracks of its side", absent.Build(),
       "  unusual: image 0 track 33: absent, between present tracks of its "
       "side\n"},
      {"the last track missing", last_absent.Build(), none},
      {"2HD tracks with media type 0x00", towns.Build(),
       "  unusual: image 0: media type 0x00 (2D), but most tracks hold 8 x "
       "1024 bytes, as on a 2HD disk\n"},
      {"2D tracks of 6144 bytes", full_2d.Build(), none},
      {"two shapes on as many tracks", tie.Build(),
       "  unusual: image 0 tracks 4-5: 15 sectors, R 1-15, N 1, unlike most "
       "tracks (16 sectors, R 1-16, N 1)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(unusual(RunOn(c.file).out), c.unusual);
  }
}

TEST_F(D88InfoLayoutTest, RepeatedFindingsFoldIntoOneLine) {
  // Side 1 of cylinders 0 to 34 numbered H0, as some formatters do.
  ImageBuilder head0 = Plain();
  for (int t = 1; t <= 69; t += 2) {
    for (Sector& s : head0.Track(t)) s.h = 0;
  }

  // R16 unreadable on tracks 10 to 19, and on 30.
  ImageBuilder protect = Plain();
  for (int t : {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 30}) {
    protect.Track(t)[15].status = 0xB0;
  }

  ImageBuilder absent = Plain();
  for (int t : {20, 22, 24}) absent.RemoveTrack(t);

  struct Case {
    const char* label;
    std::string file;
    std::string unusual;
  };
  const std::vector<Case> cases = {
      {"every odd track H0", head0.Build(),
       "  unusual: image 0 tracks 1-69, every odd one: sector IDs carry "
       "H0\n"},
      {"the same unreadable sector on many tracks", protect.Build(),
       "  unusual: image 0 tracks 10-19, 30: unreadable sector R16: data "
       "CRC error (0xB0)\n"},
      {"three tracks of one side absent", absent.Build(),
       "  unusual: image 0 tracks 20-24, every even one: absent, between "
       "present tracks of its side\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string out = RunOn(c.file).out;
    const size_t at = out.find("  unusual: ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(out.substr(at), c.unusual);
  }
}

TEST_F(D88InfoLayoutTest, WhatTheDumpRecords) {
  ImageBuilder disk = Plain();
  disk.SetWriteProtect(0x10);
  disk.Track(5)[2].deleted = 0x10;
  disk.Track(5)[6].deleted = 0x10;
  disk.Track(6)[2].deleted = 0x10;
  disk.Track(6)[6].deleted = 0x10;
  for (Sector& s : disk.Track(9)) s.deleted = 0x10;
  const std::string out = RunOn(disk.Build()).out;
  EXPECT_NE(out.find("\n  write protect: 0x10 (on)\n"), std::string::npos);
  EXPECT_EQ(AfterDiskLine(out),
            "  tracks 0-79: 16 sectors, R 1-16, N 1\n"
            "  deleted data: tracks 5-6: R 3, 7\n"
            "  deleted data: track 9: R 1-16\n"
            "  unusual: none\n");
}

// A track's deleted sectors are its own, though a longer track before it
// marked one past its last.
TEST_F(D88InfoLayoutTest, DeletedDataOfATrackAfterALongerOne) {
  ImageBuilder disk = Plain();
  disk.Track(0)[15].deleted = 0x10;  // R16
  disk.Track(1).pop_back();          // R1-15
  const std::string out = RunOn(disk.Build()).out;
  EXPECT_NE(out.find("\n  track 1: 15 sectors, R 1-15, N 1\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\n  deleted data: track 0: R 16\n"), std::string::npos)
      << out;
  EXPECT_EQ(out.find("deleted data:"), out.rfind("deleted data:")) << out;
}

// For Disk A each cut line says when the piece holds a sector the dump marks
// as unreadable, as d88cut warns of it; a piece d88cut skips says nothing.
TEST_F(D88InfoLayoutTest, CutsThatHoldUnreadableSectors) {
  ImageBuilder disk = ImageBuilder::Standard2D(5);
  disk.SetBootLabel(d88test::kDiskALabelBytes);
  disk.Track(1)[2].status = 0xB0;   // PROG1: track 1 R3
  disk.Track(68)[0].status = 0xA0;  // PROG2: track 68 R1 and R2
  disk.Track(68)[1].status = 0xF0;
  disk.Track(45)[0].status = 0xE0;  // OPMDRV: its first sector, short
  disk.Track(45)[0].data.resize(10);
  disk.Track(5)[0].status = 0xB0;  // NORMAL: short where it breaks off
  disk.Track(5)[0].data.resize(10);
  const std::string out = RunOn(disk.Build()).out;
  const size_t at = out.find("  cut PROG1");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(
      out.substr(at),
      "  cut PROG1: reads, 14080 bytes from track 0 (C0 H0) R2; holds 1 "
      "unreadable sector: track 1 (C0 H1) R3, data CRC error (0xB0)\n"
      "  cut PROG2: reads, 12288 bytes from track 67 (C33 H1) R5; holds 2 "
      "unreadable sectors, the first track 68 (C34 H0) R1, ID CRC error "
      "(0xA0)\n"
      "  cut OPMDRV: track 45 (C22 H1) R1 short, 10 of 256 bytes; d88cut "
      "skips this file\n"
      "  cut NORMAL: track 5 (C2 H1) R1 short, 10 of 256 bytes; d88cut pads "
      "this file with zeros from here; holds 1 unreadable sector: track 5 "
      "(C2 H1) R1, data CRC error (0xB0)\n"
      "  cut SASURAI: reads, 12288 bytes from track 42 (C21 H0) R1\n"
      "  cut POCO: reads, 34816 bytes from track 70 (C35 H0) R5\n"
      "  unusual: image 0 track 1: unreadable sector R3: data CRC error "
      "(0xB0)\n"
      "  unusual: image 0 tracks 5, 45: R1 holds 10 bytes, N 1 means 256\n"
      "  unusual: image 0 track 5: unreadable sector R1: data CRC error "
      "(0xB0)\n"
      "  unusual: image 0 track 45: unreadable sector R1: no address mark "
      "(0xE0)\n"
      "  unusual: image 0 track 68: 2 unreadable sectors R1: ID CRC error "
      "(0xA0), R2: no data mark (0xF0)\n");
}

// A piece that breaks off at a sector that delivers one byte and carries an
// error status holds that unreadable sector: d88cut writes the byte and
// warns of it.
TEST_F(D88InfoLayoutTest, ACutThatBreaksOffAtAOneByteUnreadableSector) {
  ImageBuilder disk = ImageBuilder::Standard2D(12);
  disk.SetBootLabel(d88test::kDiskALabelBytes);
  disk.Track(2)[5].data.resize(1);  // PROG1: track 2 R6
  disk.Track(2)[5].status = 0xF0;
  const std::string out = RunOn(disk.Build()).out;
  EXPECT_NE(out.find("\n  cut PROG1: track 2 (C1 H0) R6 short, 1 of 256 "
                     "bytes; d88cut pads this file with zeros from here; "
                     "holds 1 unreadable sector: track 2 (C1 H0) R6, no data "
                     "mark (0xF0)\n  cut PROG2: reads, "),
            std::string::npos)
      << out;
}

// A raw 2D image shows as one image of its own format; a file named .2d of
// another size is read as a D88 file.
TEST_F(D88InfoLayoutTest, RawImages) {
  ImageBuilder disk = ImageBuilder::Standard2D(8);
  disk.SetBootLabel(d88test::kDiskALabelBytes);
  const std::string raw = disk.BuildRaw2D();
  ASSERT_EQ(raw.size(), 327680u);
  ASSERT_TRUE(d88test::WriteFile(dir_ / "disk.2d", raw));
  ASSERT_TRUE(d88test::WriteFile(dir_ / "long.2d", raw + '\0'));
  const RunResult result = d88test::Run(
      D88INFO_BINARY, {"d88info", "disk.2d", "long.2d"}, dir_.path());
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "");
  const size_t long_file = result.out.find("\nfile: long.2d\n");
  ASSERT_NE(long_file, std::string::npos);
  EXPECT_EQ(result.out.substr(0, long_file + 1),
            "file: disk.2d\n"
            "file size: 327680\n"
            "format: raw 2D, 40 cylinders x 2 heads x 16 x 256 bytes\n"
            "images: 1\n"
            "\n"
            "image 0\n"
            "  offset: 0\n"
            "  disk size: 327680\n"
            "  media type: 0x00 (2D)\n"
            "  write protect: 0x00 (off)\n"
            "  name: \"\"\n"
            "  boot label: \"MOLUVINE:X1  Sys\"\n"
            "  disk: Disk A\n"
            "  tracks 0-79: 16 sectors, R 1-16, N 1\n"
            "  cut PROG1: reads, 14080 bytes from track 0 (C0 H0) R2\n"
            "  cut PROG2: reads, 12288 bytes from track 67 (C33 H1) R5\n"
            "  cut OPMDRV: reads, 2048 bytes from track 45 (C22 H1) R1\n"
            "  cut NORMAL: reads, 36864 bytes from track 3 (C1 H1) R9\n"
            "  cut SASURAI: reads, 12288 bytes from track 42 (C21 H0) R1\n"
            "  cut POCO: reads, 34816 bytes from track 70 (C35 H0) R5\n"
            "  unusual: none\n"
            "\n");
  const std::string long_head =
      "file: long.2d\n"
      "file size: 327681\n"
      "format: D88\n"
      "images: 1\n";
  EXPECT_EQ(result.out.substr(long_file + 1, long_head.size()), long_head);

  const RunResult json = d88test::Run(
      D88INFO_BINARY, {"d88info", "--json", "disk.2d"}, dir_.path());
  EXPECT_EQ(json.exit_status, 0);
  const nlohmann::json doc = nlohmann::json::parse(json.out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded());
  const nlohmann::json& file = doc["files"][0];
  EXPECT_EQ(file["format"], "raw 2D");
  EXPECT_EQ(file["geometry"], nlohmann::json({{"cylinders", 40},
                                              {"heads", 2},
                                              {"sectors", 16},
                                              {"sector_size", 256}}));
  EXPECT_EQ(file["images"][0]["track_table_entries"], 80);
  EXPECT_EQ(file["images"][0]["tracks"].size(), 80u);
}

// An ImageDisk file shows its header text as the image's comment, and what
// its dump recorded as a D88 file's would.
TEST_F(D88InfoLayoutTest, ImageDiskFiles) {
  ImageBuilder disk = ImageBuilder::Standard2D(8);
  disk.SetBootLabel(d88test::kDiskALabelBytes);
  // Track 1, the first of its side, may differ: no finding.
  for (d88test::Sector& s : disk.Track(1)) s.density = 0x40;
  disk.Track(68)[3].status = 0xB0;             // inside PROG2
  disk.Track(45)[0].deleted = 0x10;            // OPMDRV
  disk.Track(46)[7].data.assign(256, '\xE5');  // compressed
  d88test::ImdOptions options;
  options.comment = "dumped at home\r\n";
  const std::string imd = d88test::ImageDisk(disk, options);
  ASSERT_TRUE(d88test::WriteFile(dir_ / "disk.imd", imd));
  const RunResult result =
      d88test::Run(D88INFO_BINARY, {"d88info", "disk.imd"}, dir_.path());
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(
      result.out,
      "file: disk.imd\n"
      "file size: " +
          std::to_string(imd.size()) +
          "\n"
          "format: ImageDisk\n"
          "images: 1\n"
          "\n"
          "image 0\n"
          "  offset: 0\n"
          "  disk size: " +
          std::to_string(imd.size()) +
          "\n"
          "  media type: 0x00 (2D)\n"
          "  write protect: 0x00 (off)\n"
          "  name: \"\"\n"
          "  comment: \"IMD 1.18: 22/12/2026 07:00:00\\x0D\\x0Adumped at "
          "home\\x0D\\x0A\"\n"
          "  boot label: \"MOLUVINE:X1  Sys\"\n"
          "  disk: Disk A\n"
          "  track 0: 16 sectors, R 1-16, N 1\n"
          "  track 1: 16 sectors, R 1-16, N 1, FM\n"
          "  tracks 2-79: 16 sectors, R 1-16, N 1\n"
          "  deleted data: track 45: R 1\n"
          "  cut PROG1: reads, 14080 bytes from track 0 (C0 H0) R2\n"
          "  cut PROG2: reads, 12288 bytes from track 67 (C33 H1) R5; holds 1 "
          "unreadable sector: track 68 (C34 H0) R4, data CRC error (0xB0)\n"
          "  cut OPMDRV: reads, 2048 bytes from track 45 (C22 H1) R1\n"
          "  cut NORMAL: reads, 36864 bytes from track 3 (C1 H1) R9\n"
          "  cut SASURAI: reads, 12288 bytes from track 42 (C21 H0) R1\n"
          "  cut POCO: reads, 34816 bytes from track 70 (C35 H0) R5\n"
          "  unusual: image 0 track 68: unreadable sector R4: data CRC error "
          "(0xB0)\n");

  const RunResult json = d88test::Run(
      D88INFO_BINARY, {"d88info", "--json", "disk.imd"}, dir_.path());
  EXPECT_EQ(json.exit_status, 0);
  const nlohmann::json doc = nlohmann::json::parse(json.out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded());
  const nlohmann::json& file = doc["files"][0];
  EXPECT_EQ(file["format"], "ImageDisk");
  EXPECT_FALSE(file.contains("geometry"));
  const nlohmann::json& image = file["images"][0];
  EXPECT_EQ(image["comment"]["hex"],
            std::string("494D4420312E31383A2032322F31322F323032362030373A30303A"
                        "30300D0A64756D70656420617420686F6D650D0A"));
  EXPECT_EQ(image["track_table_entries"], 164);
  EXPECT_EQ(image["tracks"].size(), 80u);
}

// Where an ImageDisk file's records stop before its end, d88info names what
// it met and where; the tracks before are reported as usual.
TEST_F(D88InfoLayoutTest, ImageDiskRecordsThatAreNotRead) {
  ImageBuilder disk;
  for (int t = 0; t < 4; ++t) disk.SetTrack(t, d88test::StandardTrack(3, t));
  const std::string header = d88test::ImdHeader("");
  const std::vector<d88test::ImdTrack> tracks = d88test::ImdTracks(disk);
  std::string head = header;  // tracks 0 and 1
  for (int t = 0; t < 2; ++t) head += d88test::ImdRecord(tracks[t]);
  const std::string third = d88test::ImdRecord(tracks[2]);
  const std::string at = std::to_string(head.size());
  const auto with = [&](size_t offset, char value) {
    std::string record = third;
    record[offset] = value;
    return head + record;
  };
  std::string first = d88test::ImdRecord(tracks[0]).substr(0, 5);
  first[0] = 7;
  d88test::ImdTrack again = tracks[1];
  d88test::ImdTrack far = tracks[2];
  far.cylinder = 90;
  struct Case {
    const char* label;
    std::string bytes;
    std::string finding;
  };
  const std::string rest = ": it and the records after it are not read\n";
  const std::vector<Case> cases = {
      {"mode 7", with(0, 7),
       "image 0 track 2: the record from byte " + at +
           " has the unknown mode 7" + rest},
      {"size code 7", with(4, 7),
       "image 0 track 2: the record from byte " + at +
           " has the unknown sector size code 7 at byte " +
           std::to_string(head.size() + 4) + rest},
      {"sector type 9", with(5 + 16, 9),
       "image 0 track 2: the record from byte " + at +
           " has the unknown sector type 9 at byte " +
           std::to_string(head.size() + 21) + rest},
      {"mode 7 on track 0", header + first,
       "image 0 track 0: the record from byte " +
           std::to_string(header.size()) + " has the unknown mode 7" + rest},
      {"track 1 again", head + d88test::ImdRecord(again),
       "image 0 track 1: a second record for it from byte " + at + rest},
      {"cylinder 90", head + d88test::ImdRecord(far),
       "image 0: the record from byte " + at +
           " is for track index 180 (C90 H0), past 163" + rest},
      {"cut short", head + third.substr(0, 100),
       "image 0 track 2: the file ends at byte " +
           std::to_string(head.size() + 100) +
           ", inside the record from byte " + at + ": it is not read\n"},
      {"cut after the mode", head + third.substr(0, 1),
       "image 0: the file ends at byte " + std::to_string(head.size() + 1) +
           ", inside the record from byte " + at + ": it is not read\n"},
      {"no end of the header text", "IMD 1.18: " + std::string(50, 'x'),
       "image 0: no 0x1A ends the header text: no track record is read\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    ASSERT_TRUE(d88test::WriteFile(dir_ / "bad.imd", test.bytes));
    const RunResult result =
        d88test::Run(D88INFO_BINARY, {"d88info", "bad.imd"}, dir_.path());
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.err, "");
    const std::string tracks_line =
        test.bytes.size() > 100 ? "\n  tracks 0-1: 16 sectors, R 1-16, N 1\n"
                                : "\n  tracks: none\n";
    EXPECT_NE(result.out.find(tracks_line), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\n  unusual: " + test.finding),
              std::string::npos)
        << result.out;
    // The only finding.
    EXPECT_EQ(result.out.find("unusual: "), result.out.rfind("unusual: "))
        << result.out;
  }
}

// An HFE file shows its header fields, and what its tracks decode to as a
// D88 file's dump would: FM and MFM tracks, deleted and unreadable sectors.
TEST_F(D88InfoLayoutTest, HfeFiles) {
  ImageBuilder disk = ImageBuilder::Standard2D(8);
  disk.SetBootLabel(d88test::kDiskALabelBytes);
  disk.Track(68)[3].status = 0xB0;   // inside PROG2
  disk.Track(45)[0].deleted = 0x10;  // OPMDRV
  d88test::HfeDisk hfe = d88test::HfeFromImage(disk, 3);
  // Track 1, the first of its side, in FM, on a track long enough for it.
  hfe.tracks[1].fm = true;
  hfe.tracks[1].cells = 200000;
  hfe.single_step = 0x00;
  const std::string bytes = d88test::BuildHfe(hfe);
  ASSERT_TRUE(d88test::WriteFile(dir_ / "disk.hfe", bytes));
  const RunResult result =
      d88test::Run(D88INFO_BINARY, {"d88info", "disk.hfe"}, dir_.path());
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "");
  const std::string size = std::to_string(bytes.size());
  EXPECT_EQ(
      result.out,
      "file: disk.hfe\n"
      "file size: " +
          size +
          "\n"
          "format: HFE\n"
          "images: 1\n"
          "\n"
          "image 0\n"
          "  offset: 0\n"
          "  disk size: " +
          size +
          "\n"
          "  media type: 0x00 (2D)\n"
          "  write protect: 0x00 (off)\n"
          "  name: \"\"\n"
          "  hfe: version 3, revision 0, 40 cylinders, 2 sides, 250 kbit/s, "
          "interface mode 0x00, encoding 0x00, double step, write allowed "
          "0xFF\n"
          "  boot label: \"MOLUVINE:X1  Sys\"\n"
          "  disk: Disk A\n"
          "  track 0: 16 sectors, R 1-16, N 1\n"
          "  track 1: 16 sectors, R 1-16, N 1, FM\n"
          "  tracks 2-79: 16 sectors, R 1-16, N 1\n"
          "  deleted data: track 45: R 1\n"
          "  cut PROG1: reads, 14080 bytes from track 0 (C0 H0) R2\n"
          "  cut PROG2: reads, 12288 bytes from track 67 (C33 H1) R5; holds 1 "
          "unreadable sector: track 68 (C34 H0) R4, data CRC error (0xB0)\n"
          "  cut OPMDRV: reads, 2048 bytes from track 45 (C22 H1) R1\n"
          "  cut NORMAL: reads, 36864 bytes from track 3 (C1 H1) R9\n"
          "  cut SASURAI: reads, 12288 bytes from track 42 (C21 H0) R1\n"
          "  cut POCO: reads, 34816 bytes from track 70 (C35 H0) R5\n"
          "  unusual: image 0 track 68: unreadable sector R4: data CRC error "
          "(0xB0)\n");

  const RunResult json = d88test::Run(
      D88INFO_BINARY, {"d88info", "--json", "disk.hfe"}, dir_.path());
  EXPECT_EQ(json.exit_status, 0);
  const nlohmann::json doc = nlohmann::json::parse(json.out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded());
  const nlohmann::json& file = doc["files"][0];
  EXPECT_EQ(file["format"], "HFE");
  const nlohmann::json& image = file["images"][0];
  EXPECT_EQ(image["hfe"], nlohmann::json::parse(R"js(
      {"version": 3, "revision": 0, "cylinders": 40, "sides": 2,
       "bit_rate": 250, "rpm": 0, "interface_mode": 0, "encoding": 0,
       "write_allowed": 255, "step": 0, "track_list_block": 1,
       "double_step": true})js"));
  EXPECT_EQ(image["tracks"][1]["shape"]["density"], "FM");
  EXPECT_EQ(image["tracks"].size(), 80u);
}

// Where an HFE file's decoding stops before its track list's end, d88info
// says where and why; the tracks before are reported as usual.
TEST_F(D88InfoLayoutTest, HfeFilesThatAreNotReadToTheirEnd) {
  d88test::HfeDisk hfe;
  for (int t = 0; t < 4; ++t) {
    for (int r = 1; r <= 16; ++r) {
      d88test::HfeSector s;
      s.c = static_cast<uint8_t>(t / 2);
      s.h = static_cast<uint8_t>(t % 2);
      s.r = static_cast<uint8_t>(r);
      s.data = d88test::PatternData(3, t, r, 256);
      hfe.tracks[t].sectors.push_back(s);
    }
  }
  const std::string whole = d88test::BuildHfe(hfe);
  // Cylinder 1's data from byte 1024 + 49 * 512 = 26112.
  std::string past = whole;
  past[512 + 5] = '\x7F';
  std::string past0 = whole;
  past0[512 + 1] = '\x7F';
  std::string sides = whole;
  sides[10] = 3;
  struct Case {
    const char* label;
    std::string bytes;
    std::string tracks;
    std::string finding;
  };
  const std::vector<Case> cases = {
      {"cylinder 1 past the end", past, "tracks 0-1: 16 sectors, R 1-16, N 1",
       "image 0 track 2: the track list entry of cylinder 1 (byte 516) puts "
       "its data past the file's end: it and the cylinders after it are not "
       "read"},
      {"cylinder 0 past the end", past0, "tracks: none",
       "image 0 track 0: the track list entry of cylinder 0 (byte 512) puts "
       "its data past the file's end: it and the cylinders after it are not "
       "read"},
      {"cut inside cylinder 1", whole.substr(0, 26112 + 20000),
       "tracks 0-1: 16 sectors, R 1-16, N 1",
       "image 0 track 2: the file ends at byte 46112, inside the data of "
       "cylinder 1: its tracks are read up to there"},
      {"three sides", sides, "tracks: none",
       "image 0: the HFE header's side count is not 1 or 2: no track is "
       "read"},
      {"the header cut", whole.substr(0, 16), "tracks: none",
       "image 0: the file ends at byte 16, inside the HFE header: no track "
       "is read"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    ASSERT_TRUE(d88test::WriteFile(dir_ / "bad.hfe", test.bytes));
    const RunResult result =
        d88test::Run(D88INFO_BINARY, {"d88info", "bad.hfe"}, dir_.path());
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_NE(result.out.find("\n  " + test.tracks + "\n"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("\n  unusual: " + test.finding + "\n"),
              std::string::npos)
        << result.out;
  }
}

}  // namespace
