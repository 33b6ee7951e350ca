// SPDX-License-Identifier: MIT
// End-to-end tests of what d88info says of X1 disks: the boot program line
// and the files of a Hu-BASIC disk, on disks made by the test builder, and
// each way a damaged file system shows as a finding.

#include <sys/stat.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlohmann/json.hpp"
#include "testutil/d88_builder.h"
#include "testutil/test_files.h"
#include "testutil/x1_builder.h"

namespace {

using d88test::HuEntry;
using d88test::ImageBuilder;
using d88test::RunResult;
using d88test::TempDir;
using nlohmann::json;

// A standard 2D disk, not an X1 boot disk, made an empty Hu-BASIC disk.
ImageBuilder HuDisk(int seed) {
  ImageBuilder image = ImageBuilder::Standard2D(seed);
  // The label lies in the boot sector, and the tests built on this disk expect no boot program
  // line, so it must not read as an X1 boot record.
  image.SetBootLabel("NOT A KNOWN DISK");
  d88test::FormatHuBasic(&image);
  return image;
}

// Load, exec, date and first cluster keep the defaults of HuEntry. The expected lines below rest
// on them: load and exec 0x0000, 1986-01-07 Tue 12:34, and first cluster 0 until a chain or a test
// sets it.
HuEntry Entry(uint8_t mode, const char* name, const char* extension,
              uint16_t size) {
  HuEntry entry;
  entry.mode = mode;
  entry.name = name;
  entry.extension = extension;
  entry.size = size;
  return entry;
}

// From the line `from` on, up to the end of image 0's block.
std::string LinesFrom(const std::string& out, const std::string& from) {
  // The newline put before `from` ties the match to the start of a line, so text in the middle of
  // a line does not count. It also means that the very first line of `out` cannot be found.
  const size_t begin = out.find("\n" + from);
  if (begin == std::string::npos) return "";
  const size_t end = out.find("\n\nimage ", begin);
  // `begin` is the newline before the block and `end` the newline that closes its last line, which
  // is kept. With begin 10 and end 50 the result is the 40 characters 11 to 50. Without a
  // following image it runs to the end of the output.
  return out.substr(begin + 1, end == std::string::npos
                                   ? std::string::npos
                                   : end + 1 - (begin + 1));
}

class D88InfoX1Test : public ::testing::Test {
 protected:
  // d88info on `bytes`, stored as `name`; it must succeed quietly.
  RunResult RunOn(const std::string& bytes, const char* name = "in.d88") {
    // Without the input file there is nothing to run, so the caller gets a default RunResult to
    // compare.
    if (!d88test::WriteFile(dir_ / name, bytes)) return RunResult();
    RunResult result =
        d88test::Run(D88INFO_BINARY, {"d88info", name}, dir_.path());
    // EXPECT rather than ASSERT, since a fatal assertion can stand only in a function returning
    // void and this one hands back the result.
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.err, "");
    return result;
  }

  // gtest builds a new fixture for each test, so tests do not share a directory. Within one test,
  // repeated runs under the same name write the same path again.
  TempDir dir_;
};

// A boot disk with a file of three clusters, a deleted entry (whose first
// cluster is in that file's chain: no finding), a hidden read-only file, a
// date that is no date and a directory entry.
TEST_F(D88InfoX1Test, BootProgramAndFiles) {
  const ImageBuilder image = d88test::SampleX1Disk();
  // Kept apart from the rest of the block because both the D88 and the raw image must give these
  // lines. LOADER.Bin takes 35 sectors, 8860 / 256 rounded up: 16 on track 5, 16 on track 6 and 3
  // on track 40.
  const std::string files =
      "  files: 4, Hu-BASIC 2D layout\n"
      "    -----X \"LOADER.Bin\", 8860 bytes, load 0xC000, exec 0xC003, "
      "1986-01-07 Tue 12:34, tracks 5-6, 40; as \"LOADER.Bin\", 8860 bytes\n"
      "    -RH-B- \"Secret.Bas\", size not stated, load 0x0000, exec 0x0000, "
      "1986-01-07 Tue 12:34, track 7; as \"Secret.Bas\", 256 bytes\n"
      "    ---A-- \"NOTES.Asc\", size not stated, load 0x0000, exec 0x0000, "
      "date 00 00 00 00 00, track 8; as \"NOTES.Asc\", 79 bytes\n"
      "    D----- \"SUB\", size not stated, load 0x0000, exec 0x0000, "
      "1986-01-07 Tue 12:34, track 9; as folder \"SUB\"\n";
  // The disk size is the D88 header of 688 bytes plus 80 tracks of 16 sectors, each 256 bytes of
  // data behind a 16 byte sector header: 688 + 1280 * 272 = 348848.
  EXPECT_EQ(LinesFrom(RunOn(image.Build()).out, "image 0"),
            "image 0\n"
            "  offset: 0\n"
            "  disk size: 348848\n"
            "  media type: 0x00 (2D)\n"
            "  write protect: 0x00 (off)\n"
            "  name: \"\"\n"
            "  boot label: \"HuBASIC      Sys\"\n"
            "  boot program: \"HuBASIC\", 32768 bytes, load 0x1234, exec "
            "0xABCD, from logical sector 33\n"
            "  disk: neither\n"
            "  tracks 0-79: 16 sectors, R 1-16, N 1\n" +
                files + "  unusual: none\n");
  // A raw 2D image of the same disk holds the same files.
  EXPECT_EQ(LinesFrom(RunOn(image.BuildRaw2D(), "in.2d").out, "  files:"),
            files + "  unusual: none\n");
}

// Each row damages one thing of a disk of two whole files, A.Bin in
// clusters 2 and 3 (entry 0, R1) and B.Bas in cluster 10 (entry 8, R2); the
// lines from "files:" on are compared.
TEST_F(D88InfoX1Test, DamagedFileSystems) {
  // A cluster is one track of 16 sectors, and the last argument of AddHuFile is the count used in
  // the last cluster. So A's 20 sectors are 16 + 4, and B's 300 bytes take 2. Sizes and chains
  // must agree here, or the undamaged row would already have a finding.
  const auto disk = [](int seed) {
    ImageBuilder image = HuDisk(seed);
    HuEntry a = Entry(0x01, "A", "Bin", 5096);  // 20 sectors
    a.load = 0x3000;
    a.exec = 0x3000;
    d88test::AddHuFile(&image, 0, a, {2, 3}, 4);
    // A directory sector holds 8 entries of 32 bytes, so entry 8 is the first one in R2. Damage to
    // R1 then leaves B.Bas readable, which the directory rows depend on.
    d88test::AddHuFile(&image, 8, Entry(0x02, "B", "Bas", 300), {10}, 2);
    return image;
  };
  const std::string a_line =
      "    -----X \"A.Bin\", 5096 bytes, load 0x3000, exec 0x3000, 1986-01-07 "
      "Tue 12:34, ";
  const std::string b_head =
      "    ----B- \"B.Bas\", 300 bytes, load 0x0000, exec 0x0000, 1986-01-07 "
      "Tue 12:34, ";
  const std::string a_as = "; as \"A.Bin\", 5096 bytes\n";
  const std::string b_as = "; as \"B.Bas\", 300 bytes\n";
  const std::string head = "  files: 2, Hu-BASIC 2D layout\n";
  const std::string b_line = b_head + "track 10" + b_as;
  const std::string both = head + a_line + "tracks 2-3" + a_as + b_line;
  // For chains that break on leaving cluster 2: cluster 3 is no longer reached, so track 2 alone
  // is listed, while the size from the directory entry still shows.
  const std::string a_in_2 = head + a_line + "track 2" + a_as + b_line;

  struct Case {
    const char* label;
    ImageBuilder image;
    // The whole expected text from the "files:" line to the end of the block, so an extra finding
    // fails a row just as a missing one does.
    std::string lines;
  };
  std::vector<Case> cases;
  // Each row damages a new disk, so damage does not add up from row to row. The seed comes from
  // the number of rows so far, 30 for the first, which gives each row its own. `damage` is `auto`
  // because each lambda has a type of its own.
  const auto add = [&](const char* label, std::string lines, auto damage) {
    ImageBuilder image = disk(static_cast<int>(cases.size()) + 30);
    damage(&image);
    cases.push_back({label, image, std::move(lines)});
  };
  add("whole", both + "  unusual: none\n", [](ImageBuilder*) {});
  // The byte at a cluster's index names the next cluster. Cluster 2 pointed to 3 and now points to
  // 4, which no file uses. The chain then holds 16 sectors where the size needs 20, yet the break
  // alone is reported, with no second finding about the size.
  add("a chain into a free cluster",
      a_in_2 +
          "  unusual: image 0: file \"A.Bin\": its chain runs from cluster 2 "
          "into cluster 4, which is free\n",
      [](ImageBuilder* image) { d88test::SetFatByte(image, 2, 0x04); });
  add("a chain into a reserved cluster",
      a_in_2 +
          "  unusual: image 0: file \"A.Bin\": its chain runs from cluster 2 "
          "into cluster 1, which is reserved\n",
      [](ImageBuilder* image) { d88test::SetFatByte(image, 2, 0x01); });
  add("a first cluster that is reserved",
      head + a_line + "no track" + a_as + b_line +
          "  unusual: image 0: file \"A.Bin\": its first cluster, 0, is "
          "reserved\n",
      [](ImageBuilder* image) {
        // SetHuEntry replaces the whole entry, so load and exec have to be set again to match
        // a_line. The first cluster is left at its default 0, and the FAT is not touched.
        HuEntry a = Entry(0x01, "A", "Bin", 5096);
        a.load = a.exec = 0x3000;
        d88test::SetHuEntry(image, 0, a);
      });
  // 0x50 is 80, the first number past the last cluster of a disk of 80 tracks.
  add("a chain past cluster 79",
      a_in_2 +
          "  unusual: image 0: file \"A.Bin\": its chain runs from cluster 2 "
          "into cluster 80, past cluster 79\n",
      [](ImageBuilder* image) { d88test::SetFatByte(image, 2, 0x50); });
  // Both clusters are still listed, once each: the walk ends when it meets a cluster it has
  // already passed.
  add("a chain back into itself",
      both +
          "  unusual: image 0: file \"A.Bin\": its chain runs from cluster 3 "
          "back into cluster 2\n",
      [](ImageBuilder* image) { d88test::SetFatByte(image, 3, 0x02); });
  add("a FAT byte neither next nor last",
      both +
          "  unusual: image 0: file \"A.Bin\": its chain holds the FAT byte "
          "0x9A at cluster 3, neither a next cluster nor a last one\n",
      [](ImageBuilder* image) { d88test::SetFatByte(image, 3, 0x9A); });
  // A last cluster is marked 0x80 plus its sector count less one, so 0x80 to 0x8F stand for 1 to
  // 16 sectors and 0x90 is the first value beyond them.
  add("the lowest FAT byte past the last-cluster marks",
      both +
          "  unusual: image 0: file \"A.Bin\": its chain holds the FAT byte "
          "0x90 at cluster 3, neither a next cluster nor a last one\n",
      [](ImageBuilder* image) { d88test::SetFatByte(image, 3, 0x90); });
  // 0x85 means 6 sectors in the last cluster, so the chain holds 16 + 6 = 22 against the 20 that
  // 5096 bytes need.
  add("a last cluster's count against the size",
      both +
          "  unusual: image 0: file \"A.Bin\": its size, 5096 bytes, takes "
          "20 sectors; its chain of 2 clusters holds 22, 6 of them in the "
          "last cluster\n",
      [](ImageBuilder* image) { d88test::SetFatByte(image, 3, 0x85); });
  add("a size of one sector in a cluster of two",
      head + a_line + "tracks 2-3" + a_as +
          "    ----B- \"B.Bas\", 100 bytes, load 0x0000, exec 0x0000, "
          "1986-01-07 Tue 12:34, track 10; as \"B.Bas\", 100 bytes\n"
          "  unusual: image 0: file \"B.Bas\": its size, 100 bytes, takes 1 "
          "sector; its chain of 1 cluster holds 2, 2 of them in the last "
          "cluster\n",
      [](ImageBuilder* image) {
        HuEntry b = Entry(0x02, "B", "Bas", 100);
        // SetHuEntry is given no chain, so the first cluster must be named here. The FAT byte of
        // cluster 10 still says 2 sectors, while 100 bytes need 1.
        b.first_cluster = 10;
        d88test::SetHuEntry(image, 8, b);
      });
  add("two files claiming one cluster",
      head + a_line + "tracks 2-3" + a_as +
          "    ----B- \"B.Bas\", 1000 bytes, load 0x0000, exec 0x0000, "
          "1986-01-07 Tue 12:34, track 3; as \"B.Bas\", 1000 bytes\n"
          "  unusual: image 0: file \"B.Bas\": cluster 3 is in the chain of "
          "\"A.Bin\" too\n",
      [](ImageBuilder* image) {
        // 1000 bytes need 4 sectors, the count that cluster 3's mark gives, so the size agrees and
        // the shared cluster is the one finding. It is told of B.Bas, the later entry of the two.
        HuEntry b = Entry(0x02, "B", "Bas", 1000);  // 4 sectors, as cluster 3
        b.first_cluster = 3;
        d88test::SetHuEntry(image, 8, b);
      });
  add("a directory sector missing",
      "  files: 1, Hu-BASIC 2D layout\n" + b_line +
          "  unusual: image 0: Hu-BASIC directory sector track 1 (C0 H1) R1 "
          "is missing: its 8 entries are not read\n",
      [](ImageBuilder* image) {
        // The first record of track 1 is R1, and A's entry goes with it. The numbers left, R 2-16,
        // have no gap among them, so no finding about missing sector numbers joins this one.
        image->Track(1).erase(image->Track(1).begin());
      });
  // 40 bytes hold entry 0 whole and 8 bytes of entry 1. A partial entry is not read, which leaves
  // 7 out, but A.Bin is entry 0 and stays listed.
  add("a directory sector short",
      both +
          "  unusual: image 0 track 1: R1 holds 40 bytes, N 1 means 256\n"
          "  unusual: image 0: Hu-BASIC directory sector track 1 (C0 H1) R1 "
          "is short, 40 of 256 bytes: its last 7 entries are not read\n",
      [](ImageBuilder* image) { image->Track(1)[0].data.resize(40); });
  // 224 is 7 entries of 32 bytes, so exactly one is lost and the finding takes its singular
  // wording.
  add("a directory sector short by one entry",
      both +
          "  unusual: image 0 track 1: R1 holds 224 bytes, N 1 means 256\n"
          "  unusual: image 0: Hu-BASIC directory sector track 1 (C0 H1) R1 "
          "is short, 224 of 256 bytes: its last entry is not read\n",
      [](ImageBuilder* image) { image->Track(1)[0].data.resize(224); });
  // Unlike the row that erases R1, the record is still on the track, so this counts as short
  // rather than missing, though the same 8 entries are lost.
  add("a directory sector found without data",
      "  files: 1, Hu-BASIC 2D layout\n" + b_line +
          "  unusual: image 0 track 1: R1 holds 0 bytes, N 1 means 256\n"
          "  unusual: image 0: Hu-BASIC directory sector track 1 (C0 H1) R1 "
          "is short, 0 of 256 bytes: its 8 entries are not read\n",
      [](ImageBuilder* image) { image->Track(1)[0].data.clear(); });
  // Only the status changes and the data stays whole, so both files are listed as usual. The
  // finding names A.Bin alone, because B.Bas is read from R2.
  add("a directory sector unreadable",
      both +
          "  unusual: image 0 track 1: unreadable sector R1: data CRC error "
          "(0xB0)\n"
          "  unusual: image 0: Hu-BASIC directory sector track 1 (C0 H1) R1 "
          "is marked unreadable, data CRC error (0xB0): \"A.Bin\" is read "
          "from it\n",
      [](ImageBuilder* image) { image->Track(1)[0].status = 0xB0; });
  // Index 14 of track 0 is R15, the FAT. Ten bytes serve clusters 0-9, so A's chain through 2 and
  // 3 is complete, while B's first cluster, 10, is the first one without a byte.
  add("the FAT short",
      head + a_line + "tracks 2-3" + a_as + b_head + "no track" + b_as +
          "  unusual: image 0 track 0: R15 holds 10 bytes, N 1 means 256\n"
          "  unusual: image 0: the Hu-BASIC FAT, track 0 (C0 H0) R15, is "
          "short, 10 of 256 bytes: it holds no byte for clusters 10-79\n"
          "  unusual: image 0: file \"B.Bas\": its first cluster, 10, is past "
          "the end of the FAT\n",
      [](ImageBuilder* image) { image->Track(0)[14].data.resize(10); });
  // The two bytes of the mark are enough for the disk to count as Hu-BASIC, so the directory is
  // still listed, but no chain can be followed. NeitherLine has the case of one byte, where the
  // files line is gone.
  add("the FAT two bytes, its mark alone",
      head + a_line + "no track" + a_as + b_head + "no track" + b_as +
          "  unusual: image 0 track 0: R15 holds 2 bytes, N 1 means 256\n"
          "  unusual: image 0: the Hu-BASIC FAT, track 0 (C0 H0) R15, is "
          "short, 2 of 256 bytes: it holds no byte for clusters 2-79\n"
          "  unusual: image 0: file \"A.Bin\": its first cluster, 2, is past "
          "the end of the FAT\n"
          "  unusual: image 0: file \"B.Bas\": its first cluster, 10, is past "
          "the end of the FAT\n",
      [](ImageBuilder* image) { image->Track(0)[14].data.resize(2); });
  // Both files are named, since one FAT sector serves the chains of the whole disk.
  add("the FAT unreadable",
      both +
          "  unusual: image 0 track 0: unreadable sector R15: ID CRC error "
          "(0xA0)\n"
          "  unusual: image 0: the Hu-BASIC FAT, track 0 (C0 H0) R15, is "
          "marked unreadable, ID CRC error (0xA0): the chains of \"A.Bin\" "
          "and \"B.Bas\" are read from it\n",
      [](ImageBuilder* image) { image->Track(0)[14].status = 0xA0; });
  for (const Case& c : cases) {
    // Puts the row's label into a failure message, as all rows share the one expectation below.
    SCOPED_TRACE(c.label);
    EXPECT_EQ(LinesFrom(RunOn(c.image.Build()).out, "  files:"), c.lines);
  }
}

// A file's date, five bytes of BCD but for the month and weekday nibbles of
// byte 1, at the bounds of each field: a date past one shows as its bytes.
TEST_F(D88InfoX1Test, DatesOfFiles) {
  struct Case {
    const char* label;
    // Some rows hold 0x00 bytes, so this is not to be measured as a C string; its length is fixed
    // at five.
    const char* bytes;  // five
    const char* shown;
  };
  // Byte 1 is month and weekday, a nibble each: 0xC6 is month 12, weekday 6, Sat. The weekday is
  // shown as stored and not worked out from the date, as 2000-01-01 was in truth a Saturday but
  // shows as Sun here. Years 00 to 79 fall in the 2000s, and 80 starts the 1900s.
  const Case cases[] = {
      {"the least of each field", "\x00\x10\x01\x00\x00",
       "2000-01-01 Sun 00:00"},
      {"the greatest of each field", "\x79\xC6\x31\x23\x59",
       "2079-12-31 Sat 23:59"},
      {"year 80, the first of the 1900s", "\x80\x11\x01\x00\x00",
       "1980-01-01 Mon 00:00"},
      {"month 0", "\x86\x00\x07\x12\x34", "date 86 00 07 12 34"},
      {"month 13", "\x86\xD2\x07\x12\x34", "date 86 D2 07 12 34"},
      {"weekday 7", "\x86\x17\x07\x12\x34", "date 86 17 07 12 34"},
      {"day 0", "\x86\x12\x00\x12\x34", "date 86 12 00 12 34"},
      {"day 32", "\x86\x12\x32\x12\x34", "date 86 12 32 12 34"},
      {"hour 24", "\x86\x12\x07\x24\x34", "date 86 12 07 24 34"},
      {"minute 60", "\x86\x12\x07\x12\x60", "date 86 12 07 12 60"},
      {"a nibble past 9", "\x8A\x12\x07\x12\x34", "date 8A 12 07 12 34"},
      {"a minute nibble past 9", "\x86\x12\x07\x12\x3A", "date 86 12 07 12 3A"},
  };
  ImageBuilder image = HuDisk(47);
  int index = 0;
  for (const Case& c : cases) {
    HuEntry entry = Entry(0x01, "D", "Bin", 10);
    // The explicit length keeps the zero bytes; built from the pointer alone, the string for
    // "\x00\x10..." would be empty.
    entry.date = std::string(c.bytes, 5);
    // Each file gets a cluster of its own, 2 to 13, so that no two claim the same one. The twelve
    // entries run over from directory sector R1 into R2.
    d88test::AddHuFile(&image, index, entry, {2 + index}, 1);
    ++index;
  }
  const std::string out = RunOn(image.Build()).out;
  size_t at = out.find("  files: 12, Hu-BASIC 2D layout\n");
  ASSERT_NE(at, std::string::npos) << out;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string key = "exec 0x0000, ";
    // `at` moves forward from one match to the next, so the files are met in directory order and
    // row n is compared with file n. The key works for each of them because Entry leaves exec at
    // 0.
    at = out.find(key, at);
    ASSERT_NE(at, std::string::npos);
    at += key.size();
    EXPECT_EQ(out.substr(at, out.find(", track", at) - at), c.shown);
  }
}

// The JSON of the same disk: the boot program with its date bytes, and a
// file's chain with the sectors each cluster holds of it.
TEST_F(D88InfoX1Test, BootProgramAndFilesAsJson) {
  ASSERT_TRUE(
      d88test::WriteFile(dir_ / "in.d88", d88test::SampleX1Disk().Build()));
  const RunResult result = d88test::Run(
      D88INFO_BINARY, {"d88info", "--json", "in.d88"}, dir_.path());
  EXPECT_EQ(result.exit_status, 0);
  // With exceptions turned off, bad JSON gives a discarded value, which the next line turns into a
  // plain test failure.
  const json doc = json::parse(result.out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded());
  const json& image = doc["files"][0]["images"][0];
  // JSON has no hexadecimal numbers: 4660 is the 0x1234 and 43981 the 0xABCD of the text output.
  EXPECT_EQ(
      image["boot_program"],
      json::parse(R"({"name": {"text": "HuBASIC", "hex": "48754241534943"},
                "size": 32768, "load": 4660, "exec": 43981,
                "date_hex": "000000000000", "start_sector": 33})"));
  ASSERT_EQ(image["files"].size(), 4u);
  // In each cluster, "tracks" and "records" run side by side from r_first to r_last, one item a
  // sector. The last cluster stops at R3, as its mark counts 3 sectors.
  EXPECT_EQ(image["files"][0], json::parse(R"({"entry": 0, "mode": 1,
      "mode_letters": "-----X",
      "name": {"text": "LOADER.Bin", "hex": "4C4F414445522E42696E"},
      "parent": -1, "host_name": "LOADER.Bin", "written_bytes": 8860,
      "password": 32, "size": 8860, "load": 49152, "exec": 49155,
      "date": {"hex": "8612071234", "text": "1986-01-07 Tue 12:34"},
      "first_cluster": 5,
      "clusters": [{"cluster": 5, "track": 5, "r_first": 1, "r_last": 16,
                    "tracks": [5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5],
                    "records": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15]},
                   {"cluster": 6, "track": 6, "r_first": 1, "r_last": 16,
                    "tracks": [6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6],
                    "records": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15]},
                   {"cluster": 40, "track": 40, "r_first": 1, "r_last": 3,
                    "tracks": [40, 40, 40], "records": [0, 1, 2]}],
      "chain_end": "last", "last_cluster_sectors": 3})"));
  // 0x52 is the "-RH-B-" of the text output: 0x40 for R, 0x10 for H and 0x02 for B.
  EXPECT_EQ(image["files"][1]["mode"], 0x52);
  // Bytes that make no date are kept as hex, with null for the text.
  EXPECT_EQ(image["files"][2]["date"],
            json::parse(R"({"hex": "0000000000", "text": null})"));
  // "entry" is the slot in the directory, not the place in this list, so the fourth file listed
  // can be entry 9.
  EXPECT_EQ(image["files"][3]["entry"], 9);
  EXPECT_EQ(image["findings"], json::array());
}

// A chain that breaks: where, in the file's JSON and as a finding; and a
// sector of the file that no record holds.
TEST_F(D88InfoX1Test, BrokenChainAsJson) {
  ImageBuilder image = HuDisk(21);
  d88test::AddHuFile(&image, 0, Entry(0x01, "A", "Bin", 5096), {2, 3}, 4);
  d88test::SetFatByte(&image, 3, 0x02);              // back into cluster 2
  // Erasing a record moves the later ones down by one. R6 therefore becomes record 4, and the
  // expected records read 3, null, 4, with null standing for R5.
  image.Track(3).erase(image.Track(3).begin() + 4);  // R5: no record
  ASSERT_TRUE(d88test::WriteFile(dir_ / "in.d88", image.Build()));
  const RunResult result = d88test::Run(
      D88INFO_BINARY, {"d88info", "--json", "in.d88"}, dir_.path());
  const json doc = json::parse(result.out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded());
  const json& file = doc["files"][0]["images"][0]["files"][0];
  EXPECT_EQ(
      file["clusters"],
      json::parse(R"([{"cluster": 2, "track": 2, "r_first": 1, "r_last": 16,
                 "tracks": [2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2],
                 "records": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15]},
                {"cluster": 3, "track": 3, "r_first": 1, "r_last": 16,
                 "tracks": [3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3],
                 "records": [0, 1, 2, 3, null, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                             13, 14]}])"));
  EXPECT_EQ(file["chain_end"], "loop");
  // The loop means that no last-cluster mark was reached, so there is no count to give, and
  // cluster 3 above is listed with all of its 16 sectors.
  EXPECT_EQ(file["last_cluster_sectors"], nullptr);
  // The finding about the track's sector numbers comes before the one about the file, and the
  // array comparison holds that order.
  EXPECT_EQ(doc["files"][0]["images"][0]["findings"],
            json::parse(R"([{"kind": "missing_sector_numbers", "tracks": [3],
                "text": "sector numbers R 1-16 lack R 5"},
                {"kind": "file_chain", "tracks": [],
                "text": "file \"A.Bin\": its chain runs from cluster 3 back into cluster 2"}])"));
}

// The real Hu-BASIC disk, read in place: its two files, each in one
// cluster, and no finding.
TEST_F(D88InfoX1Test, RealBasicDiskAsJson) {
  const std::string real = std::string(D88CUT_FIXTURES_DIR) + "/real";
  struct stat info;
  // The directory of real disks may be absent, and the test is then skipped rather than failed.
  if (stat(real.c_str(), &info) != 0) GTEST_SKIP() << "no real D88 files";
  const RunResult result =
      d88test::Run(D88INFO_BINARY, {"d88info", "--json", "basic-2d.d88"}, real);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "");
  const json doc = json::parse(result.out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded());
  const json& image = doc["files"][0]["images"][0];
  EXPECT_EQ(image["boot_program"], nullptr);
  // The second file states size 0 yet has 1426 written bytes. Both files fill 6 sectors: 1346 and
  // 1426 bytes each come to more than 5 and less than 6 times 256.
  EXPECT_EQ(image["files"], json::parse(R"([
      {"entry": 0, "mode": 2, "mode_letters": "----B-",
       "name": {"text": "StopTheClock.Bas",
                "hex": "53746F70546865436C6F636B2E426173"},
       "parent": -1, "host_name": "StopTheClock.Bas", "written_bytes": 1346,
       "password": 32, "size": 1346, "load": 0, "exec": 0,
       "date": {"hex": "2223022133", "text": "2022-02-02 Wed 21:33"},
       "first_cluster": 2,
       "clusters": [{"cluster": 2, "track": 2, "r_first": 1, "r_last": 6,
                     "tracks": [2, 2, 2, 2, 2, 2],
                     "records": [0, 1, 2, 3, 4, 5]}],
       "chain_end": "last", "last_cluster_sectors": 6},
      {"entry": 1, "mode": 4, "mode_letters": "---A--",
       "name": {"text": "StopTheClock.Asc",
                "hex": "53746F70546865436C6F636B2E417363"},
       "parent": -1, "host_name": "StopTheClock.Asc", "written_bytes": 1426,
       "password": 32, "size": 0, "load": 0, "exec": 0,
       "date": {"hex": "2223022142", "text": "2022-02-02 Wed 21:42"},
       "first_cluster": 3,
       "clusters": [{"cluster": 3, "track": 3, "r_first": 1, "r_last": 6,
                     "tracks": [3, 3, 3, 3, 3, 3],
                     "records": [0, 1, 2, 3, 4, 5]}],
       "chain_end": "last", "last_cluster_sectors": 6}])"));
  EXPECT_EQ(image["findings"], json::array());
  EXPECT_EQ(image["usual"], true);
}

// Neither line where the boot record is not an X1 one, the FAT is not
// there, or the disk is a 2HD one with the FAT where a 2D disk has it.
TEST_F(D88InfoX1Test, NeitherLine) {
  d88test::X1BootRecord boot;
  boot.name = "IPL";
  ImageBuilder zero_mark = ImageBuilder::Standard2D(40);
  d88test::SetX1BootRecord(&zero_mark, boot);
  // The record is first made valid and then spoilt in one byte, so that byte alone decides the
  // outcome.
  zero_mark.Track(0)[0].data[0] = '\x00';
  ImageBuilder upper_sys = ImageBuilder::Standard2D(41);
  d88test::SetX1BootRecord(&upper_sys, boot);
  // Bytes 14 to 16 hold "Sys", after byte 0 and a name field of 13. The replacement is of equal
  // length, so the case of the letters is all that differs.
  upper_sys.Track(0)[0].data.replace(14, 3, "SYS");

  ImageBuilder no_fat = HuDisk(42);
  // A file is put on the disk first, so the missing line below comes from the lost FAT and not
  // from an empty directory.
  d88test::AddHuFile(&no_fat, 0, Entry(0x01, "A", "Bin", 10), {2}, 1);
  no_fat.Track(0).erase(no_fat.Track(0).begin() + 14);  // R15

  // The FAT and a file where a 2D disk has them, on a 2HD disk of 154
  // tracks of 26 x 256.
  ImageBuilder hd = d88test::HuDiskImage(d88test::kHu2HD, 44);
  d88test::FormatHuBasic(&hd);
  d88test::AddHuFile(&hd, 0, Entry(0x01, "A", "Bin", 10), {2}, 1);

  struct Case {
    const char* label;
    std::string file;
  };
  const Case cases[] = {
      {"0x00 in byte 0", zero_mark.Build()},
      {"SYS, not Sys", upper_sys.Build()},
      {"no FAT sector", no_fat.Build()},
      {"a 2HD disk", hd.Build()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string out = RunOn(c.file).out;
    // This line must be there, which shows that the image was reported at all; the two absences
    // checked next would also hold for empty output.
    EXPECT_NE(out.find("\n  disk: neither\n"), std::string::npos);
    EXPECT_EQ(out.find("boot program:"), std::string::npos);
    EXPECT_EQ(out.find("files:"), std::string::npos);
    ASSERT_TRUE(d88test::WriteFile(dir_ / "in.d88", c.file));
    const json doc =
        json::parse(d88test::Run(D88INFO_BINARY,
                                 {"d88info", "--json", "in.d88"}, dir_.path())
                        .out,
                    nullptr, false);
    ASSERT_FALSE(doc.is_discarded());
    EXPECT_EQ(doc["files"][0]["images"][0]["boot_program"], nullptr);
    // null says that the disk has no Hu-BASIC file system, where the text output has no "files:"
    // line; an empty Hu-BASIC disk has the line "files: none" instead.
    EXPECT_EQ(doc["files"][0]["images"][0]["files"], nullptr);
  }

  // A FAT of one byte, 0x01, half the mark: no Hu-BASIC disk, read after a
  // whole FAT whose bytes the buffer may still hold.
  ImageBuilder one_byte_fat = HuDisk(45);
  one_byte_fat.Track(0)[14].data.resize(1);
  // D88 images can follow one another in one file, so a single run reads the whole FAT of image 0
  // just before the short one of image 1.
  const std::string out = RunOn(HuDisk(46).Build() + one_byte_fat.Build()).out;
  const size_t image1 = out.find("\nimage 1\n");
  ASSERT_NE(image1, std::string::npos);
  // The empty but valid disk must have its line before image 1 starts. If the line is absent, find
  // gives npos, which is not less than image1, so that fails as well.
  EXPECT_LT(out.find("\n  files: none\n"), image1);
  EXPECT_EQ(out.find("files:", image1), std::string::npos)
      << out.substr(image1);
}

}  // namespace
