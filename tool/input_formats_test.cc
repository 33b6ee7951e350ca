// SPDX-License-Identifier: MIT
// End-to-end tests of d88cut on the input formats: a raw 2D image (a file
// named *.2d, any case, of exactly 327,680 bytes), an ImageDisk file (named
// *.imd, any case, starting with "IMD ") and a D88 file with a 160-entry
// track table each cut as the usual D88 file that holds the same sectors;
// an HFE file (named *.hfe, any case, starting with "HXCPICFE" or
// "HXCHFEV3") is cut as its D88 twin too; every other file is read as D88. Each
// run is in a fresh directory, and both streams, the exit status and the files
// left behind are compared.

#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testutil/cut_pieces.h"
#include "testutil/d88_builder.h"
#include "testutil/hfe_builder.h"
#include "testutil/imd_builder.h"
#include "testutil/test_files.h"

namespace {

using d88test::ImageBuilder;
using d88test::RunResult;
using d88test::TempDir;

using d88test::kCuttingAll;

struct Outcome {
  RunResult result;
  std::map<std::string, std::string> files;  // left beside the input
};

// Runs d88cut on `bytes` stored as `name` in a fresh directory.
Outcome CutAs(const std::string& name, const std::string& bytes) {
  TempDir dir;
  Outcome outcome;
  // An exit status of -1 fails the caller's first check.
  if (!d88test::WriteFile(dir / name, bytes)) return outcome;
  outcome.result = d88test::Run(D88CUT_BINARY, {"d88cut", name}, dir.path());
  outcome.files = d88test::DirContents(dir.path());
  outcome.files.erase(name);
  return outcome;
}

ImageBuilder Disk(int seed, const char* label) {
  ImageBuilder image = ImageBuilder::Standard2D(seed);
  image.SetBootLabel(label);
  return image;
}

TEST(RawInputTest, RawImagesCutAsTheirD88Twins) {
  const ImageBuilder disk_a = Disk(2, d88test::kDiskALabelBytes);
  const ImageBuilder disk_b = Disk(1, d88test::kDiskBLabelBytes);
  const Outcome twin_a = CutAs("twin.d88", disk_a.Build());
  ASSERT_EQ(twin_a.result.exit_status, 0);
  ASSERT_EQ(twin_a.result.out,
            std::string(d88test::kDiskAMessage) + kCuttingAll);
  ASSERT_EQ(twin_a.files.size(), 6u);
  for (const d88test::Piece& piece : d88test::kPieces) {
    ASSERT_EQ(twin_a.files.at(piece.name), d88test::PieceFile(disk_a, piece))
        << piece.name;
  }

  struct Case {
    const char* name;
    std::string bytes;
    std::string out;
    std::map<std::string, std::string> files;
  };
  const std::vector<Case> cases = {
      {"disk.2d", disk_a.BuildRaw2D(), twin_a.result.out, twin_a.files},
      {"DISK.2D", disk_a.BuildRaw2D(), twin_a.result.out, twin_a.files},
      {"disk_b.2d", disk_b.BuildRaw2D(), d88test::kDiskBMessage, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const Outcome outcome = CutAs(test.name, test.bytes);
    EXPECT_EQ(outcome.result.exit_status, 0);
    EXPECT_EQ(outcome.result.out, test.out);
    EXPECT_EQ(outcome.result.err, "");
    EXPECT_EQ(outcome.files, test.files);
  }
}

TEST(RawInputTest, OtherNamesAndSizesAreReadAsD88) {
  // Read as a D88 header, Disk A's raw bytes (track 0, sector 1) give a disk
  // size of 0x2C2B2A29 (bytes 28 to 31) and track offsets past it: one
  // image whose boot record is missing.  Nothing is recognised or cut.
  const std::string raw = Disk(2, d88test::kDiskALabelBytes).BuildRaw2D();
  const std::string d88 = Disk(2, d88test::kDiskALabelBytes).Build();
  struct Case {
    const char* name;
    std::string bytes;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"more.2d", raw + '\0', ""},
      {"less.2d", raw.substr(0, raw.size() - 1), ""},
      {"disk.d88", raw, ""},
      {"disk.2d.d88", raw, ""},
      // A D88 file of another size keeps its name's .2d and is read as D88.
      {"d88.2d", d88, std::string(d88test::kDiskAMessage) + kCuttingAll},
      // Its first 327,680 bytes are raw by the rule: the header is sector 1
      // of track 0, and no label is there.
      {"prefix.2d", d88.substr(0, 327680), ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const Outcome outcome = CutAs(test.name, test.bytes);
    EXPECT_EQ(outcome.result.exit_status, 0);
    EXPECT_EQ(outcome.result.out, test.out);
    EXPECT_EQ(outcome.result.err, "");
    EXPECT_EQ(outcome.files.size(), test.out.empty() ? 0u : 6u);
  }
}

TEST(ImageDiskInputTest, ImageDiskFilesCutAsTheirD88Twins) {
  // Disk A with sectors of every kind the format records inside the cuts:
  // PROG1 holds compressed sectors, PROG2 one read with a data error,
  // OPMDRV deleted data, and POCO breaks off at a sector without data.
  ImageBuilder disk_a = Disk(2, d88test::kDiskALabelBytes);
  for (int r = 3; r <= 6; ++r) {
    disk_a.Track(0)[static_cast<size_t>(r - 1)].data.assign(256, '\xE5');
  }
  disk_a.Track(68)[3].status = 0xB0;  // track 68 R4, inside PROG2
  disk_a.Track(68)[4].status = 0xB0;  // and R5, compressed
  disk_a.Track(68)[4].data.assign(256, '\x00');
  disk_a.Track(45)[0].deleted = 0x10;
  disk_a.Track(72)[9].status = 0xF0;  // track 72 R10, inside POCO
  disk_a.Track(72)[9].data.clear();
  const ImageBuilder disk_b = Disk(1, d88test::kDiskBLabelBytes);

  const Outcome twin = CutAs("twin.d88", disk_a.Build());
  ASSERT_EQ(twin.result.exit_status, 0);
  ASSERT_EQ(twin.result.out, std::string(d88test::kDiskAMessage) + kCuttingAll);
  ASSERT_EQ(twin.result.err, std::string("PROG2") +
                                 d88test::kUnreadableMessage + "POCO" +
                                 d88test::kIncompleteMessage);
  ASSERT_EQ(twin.files.size(), 6u);
  // POCO: the sectors from track 70 R5 to track 72 R9 (37 of them), then
  // zeros.
  EXPECT_TRUE(twin.files.at("POCO") ==
              d88test::PieceFile(disk_a, d88test::kPieces[5], 37));

  const std::string imd = d88test::ImageDisk(disk_a);
  const std::string uncompressed = d88test::ImageDisk(disk_a, {"", false});
  ASSERT_LT(imd.size(), uncompressed.size());
  struct Case {
    const char* name;
    std::string bytes;
    const Outcome* want;  // null: no output, no files
  };
  const Outcome b_twin = CutAs("b.d88", disk_b.Build());
  const std::vector<Case> cases = {
      {"disk.imd", imd, &twin},
      {"DISK.IMD", imd, &twin},
      {"plain.imd", uncompressed, &twin},
      {"disk_b.imd", d88test::ImageDisk(disk_b), &b_twin},
      // An ImageDisk file by another name is read as D88: no image header.
      {"disk.d88", imd, nullptr},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const Outcome outcome = CutAs(test.name, test.bytes);
    const Outcome none;
    const RunResult& want =
        test.want != nullptr ? test.want->result : RunResult{0, "", ""};
    EXPECT_EQ(outcome.result.exit_status, want.exit_status);
    EXPECT_EQ(outcome.result.out, want.out);
    EXPECT_EQ(outcome.result.err, want.err);
    // Compared as a whole: a difference of 100 KiB files is no help.
    EXPECT_TRUE(outcome.files ==
                (test.want != nullptr ? test.want->files : none.files));
  }
}

// An ImageDisk Disk A cut short at every record boundary and inside every
// record: the tracks whose records are whole are served, so a piece is cut
// when all its tracks are, padded with zeros (and a warning) when it breaks
// off at the first track that is not, and skipped when it starts there.
TEST(ImageDiskInputTest, EveryCutServesTheTracksBeforeIt) {
  const ImageBuilder disk = Disk(2, d88test::kDiskALabelBytes);
  const std::string imd = d88test::ImageDisk(disk);
  std::vector<size_t> ends = {
      d88test::ImdHeader(d88test::ImdOptions().comment).size()};
  for (const d88test::ImdTrack& track : d88test::ImdTracks(disk)) {
    ends.push_back(ends.back() + d88test::ImdRecord(track).size());
  }
  ASSERT_EQ(ends.back(), imd.size());
  for (int whole_tracks = 1; whole_tracks <= 80; ++whole_tracks) {
    // At the end of a record, and halfway into the next one.
    const size_t at = ends[static_cast<size_t>(whole_tracks)];
    for (const size_t length : {at, at + 2000}) {
      if (length > imd.size()) continue;
      SCOPED_TRACE(std::to_string(whole_tracks) + " whole tracks, " +
                   std::to_string(length) + " bytes");
      std::string out = d88test::kDiskAMessage;
      std::string err;
      std::map<std::string, std::string> files;
      for (const d88test::Piece& piece : d88test::kPieces) {
        const std::vector<std::pair<int, int>> sectors =
            d88test::PieceSectors(piece);
        int served = 0;
        while (served < static_cast<int>(sectors.size()) &&
               sectors[static_cast<size_t>(served)].first < whole_tracks) {
          ++served;
        }
        if (served == 0) continue;
        out += std::string("cutting ... ") + piece.name + "\n";
        files[piece.name] = d88test::PieceFile(disk, piece, served);
        if (served < static_cast<int>(sectors.size())) {
          err += piece.name + std::string(d88test::kIncompleteMessage);
        }
      }
      const Outcome outcome = CutAs("cut.imd", imd.substr(0, length));
      EXPECT_EQ(outcome.result.exit_status, 0);
      EXPECT_EQ(outcome.result.out, out);
      EXPECT_EQ(outcome.result.err, err);
      EXPECT_TRUE(outcome.files == files);
    }
  }
}

TEST(HfeInputTest, HfeFilesCutAsTheirD88Twins) {
  // Disk A with what a bitstream can hold inside the cuts: deleted data in
  // OPMDRV, data CRC errors in PROG2, and an ID without data in POCO.
  ImageBuilder disk_a = Disk(2, d88test::kDiskALabelBytes);
  disk_a.Track(68)[3].status = 0xB0;  // track 68 R4, inside PROG2
  disk_a.Track(68)[4].status = 0xB0;
  disk_a.Track(45)[0].deleted = 0x10;
  disk_a.Track(72)[9].status = 0xF0;  // track 72 R10, inside POCO
  disk_a.Track(72)[9].data.clear();
  const ImageBuilder disk_b = Disk(1, d88test::kDiskBLabelBytes);
  const Outcome twin = CutAs("twin.d88", disk_a.Build());
  ASSERT_EQ(twin.result.exit_status, 0);
  ASSERT_EQ(twin.result.out, std::string(d88test::kDiskAMessage) + kCuttingAll);
  ASSERT_EQ(twin.result.err, std::string("PROG2") +
                                 d88test::kUnreadableMessage + "POCO" +
                                 d88test::kIncompleteMessage);
  ASSERT_EQ(twin.files.size(), 6u);
  const Outcome b_twin = CutAs("b.d88", disk_b.Build());

  const d88test::HfeDisk hfe = d88test::HfeFromImage(disk_a);
  const d88test::HfeDisk hfe3 = d88test::HfeFromImage(disk_a, 3);
  struct Case {
    const char* name;
    std::string bytes;
    const Outcome* want;  // null: no output, no files
  };
  const std::vector<Case> cases = {
      {"disk.hfe", d88test::BuildHfe(hfe), &twin},
      {"DISK.HFE", d88test::BuildHfe(hfe3), &twin},
      {"disk_b.hfe", d88test::BuildHfe(d88test::HfeFromImage(disk_b)), &b_twin},
      // An HFE file by another name is read as D88: no image header.
      {"disk.d88", d88test::BuildHfe(hfe), nullptr},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const Outcome outcome = CutAs(test.name, test.bytes);
    const Outcome none;
    const RunResult& want =
        test.want != nullptr ? test.want->result : RunResult{0, "", ""};
    EXPECT_EQ(outcome.result.exit_status, want.exit_status);
    EXPECT_EQ(outcome.result.out, want.out);
    EXPECT_EQ(outcome.result.err, want.err);
    EXPECT_TRUE(outcome.files ==
                (test.want != nullptr ? test.want->files : none.files));
  }
}

TEST(ShortTrackTableTest, A160EntryTableCutsAsThe164EntryTwin) {
  ImageBuilder disk_a = Disk(2, d88test::kDiskALabelBytes);
  const Outcome usual = CutAs("usual.d88", disk_a.Build());
  disk_a.SetTrackTableEntries(160);
  const std::string short_table = disk_a.Build();
  // Track 0 right after the 160 entries, at 0x2A0.
  ASSERT_EQ(static_cast<uint8_t>(short_table[32]), 0xA0);
  ASSERT_EQ(static_cast<uint8_t>(short_table[33]), 0x02);
  const Outcome outcome = CutAs("short.d88", short_table);
  EXPECT_EQ(outcome.result.exit_status, 0);
  EXPECT_EQ(outcome.result.out,
            std::string(d88test::kDiskAMessage) + kCuttingAll);
  EXPECT_EQ(outcome.result.err, "");
  EXPECT_EQ(outcome.files, usual.files);
  EXPECT_EQ(outcome.files.size(), 6u);
}

}  // namespace
