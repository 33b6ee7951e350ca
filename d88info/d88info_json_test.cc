// SPDX-License-Identifier: MIT
// Tests of d88info's JSON report, parsed back with nlohmann-json and held
// against the facts of the text report of the same files and against the
// files d88cut writes, and of the run function called more than once in one
// process.

#include <string>
#include <vector>

#include "d88info/d88info.h"
#include "d88info/text_pieces.h"
#include "gtest/gtest.h"
#include "nlohmann/json.hpp"
#include "testutil/cut_pieces.h"
#include "testutil/d88_builder.h"
#include "testutil/test_files.h"

namespace {

using d88test::ImageBuilder;
using d88test::RunResult;
using d88test::Sector;
using d88test::TempDir;
using nlohmann::json;

// The lines of `text` that start with `prefix`.
std::vector<std::string> LinesStartingWith(const std::string& text,
                                           const std::string& prefix) {
  std::vector<std::string> lines;
  size_t begin = 0;
  while (begin < text.size()) {
    const size_t end = text.find('\n', begin);
    const std::string line = text.substr(begin, end - begin);
    if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
    if (end == std::string::npos) break;
    begin = end + 1;
  }
  return lines;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() &&
         text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Disk A with a bit of everything the report shows.
ImageBuilder Eventful() {
  ImageBuilder disk = ImageBuilder::Standard2D(6);
  disk.SetBootLabel(d88test::kDiskALabelBytes);
  disk.SetName("DISK\\\x82\xA0");  // a backslash and two bytes of Shift_JIS
  disk.SetWriteProtect(0x10);
  for (Sector& s : disk.Track(0)) s.density = 0x40;  // an FM first track
  disk.Track(1)[2].status = 0xB0;                    // in PROG1
  disk.Track(5)[2].deleted = 0x10;
  disk.RemoveTrack(33);
  return disk;
}

TEST(D88InfoJsonTest, SameFactsAsTheText) {
  TempDir dir;
  ASSERT_TRUE(d88test::WriteFile(dir / "in.d88", Eventful().Build()));
  const std::vector<std::string> files = {"in.d88", "absent.d88"};
  std::vector<std::string> text_args = {"d88info"};
  text_args.insert(text_args.end(), files.begin(), files.end());
  std::vector<std::string> json_args = {"d88info", "--json"};
  json_args.insert(json_args.end(), files.begin(), files.end());
  const RunResult text = d88test::Run(D88INFO_BINARY, text_args, dir.path());
  const RunResult out = d88test::Run(D88INFO_BINARY, json_args, dir.path());
  EXPECT_EQ(out.exit_status, 1);
  EXPECT_EQ(text.exit_status, 1);
  EXPECT_EQ(out.err, "d88info: cannot open absent.d88\n");
  EXPECT_EQ(out.err, text.err);

  const json doc = json::parse(out.out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << out.out.substr(0, 200);
  EXPECT_EQ(doc["format_version"], 9);
  EXPECT_EQ(doc["input_formats"], json::parse(R"js([
              {"name": "D88", "called": "a D88 file", "name_ends_in": null,
               "size": null, "starts_with": null, "signatures": []},
              {"name": "raw 2D", "called": "a raw 2D image",
               "name_ends_in": ".2d", "size": 327680, "starts_with": null,
               "signatures": []},
              {"name": "ImageDisk", "called": "an ImageDisk file",
               "name_ends_in": ".imd", "size": null,
               "starts_with": {"text": "IMD ", "hex": "494D4420"},
               "signatures": [{"text": "IMD ", "hex": "494D4420"}]},
              {"name": "HFE", "called": "an HFE file",
               "name_ends_in": ".hfe", "size": null,
               "starts_with": {"text": "HXCPICFE", "hex": "4858435049434645"},
               "signatures": [{"text": "HXCPICFE", "hex": "4858435049434645"},
                              {"text": "HXCHFEV3",
                               "hex": "4858434846455633"}]}])js"));
  ASSERT_EQ(doc["files"].size(), 2u);
  const json& file = doc["files"][0];
  EXPECT_EQ(
      file["path"],
      json({{"text", "in.d88"}, {"hex", "696E2E643838"}, {"utf8", "in.d88"}}));
  EXPECT_EQ(file["opened"], true);
  EXPECT_EQ(file["format"], "D88");
  EXPECT_EQ(doc["files"][1], json({{"path",
                                    {{"text", "absent.d88"},
                                     {"hex", "616273656E742E643838"},
                                     {"utf8", "absent.d88"}}},
                                   {"opened", false},
                                   {"error", "cannot open"}}));

  // The file and image lines of the text, written again from the JSON.
  ASSERT_EQ(file["images"].size(), 1u);
  const json& image = file["images"][0];
  // The name is Shift_JIS: its text, DISK\あ, in UTF-8 beside the bytes.
  EXPECT_EQ(image["name"], json({{"text", "DISK\\x5C\\x82\\xA0"},
                                 {"hex", "4449534B5C82A0"},
                                 {"shift_jis", "DISK\\\xE3\x81\x82"}}));
  EXPECT_EQ(image["boot_record"]["label"].count("shift_jis"), 0u);
  EXPECT_EQ(image["boot_record"]["label"]["text"], "MOLUVINE:X1  Sys");
  EXPECT_EQ(image["write_protected"], true);
  char media[64];
  std::snprintf(media, sizeof(media), "  media type: 0x%02X (%s)",
                image["media_type"].get<int>(),
                image["media_kind"].get<std::string>().c_str());
  char protect[64];
  std::snprintf(protect, sizeof(protect), "  write protect: 0x%02X (on)",
                image["write_protect"].get<int>());
  const std::string lines =
      "file: " + file["path"]["text"].get<std::string>() + "\n" +
      "file size: " + std::to_string(file["size"].get<long long>()) + "\n" +
      "format: " + file["format"].get<std::string>() + "\n" +
      "images: " + std::to_string(file["image_count"].get<int>()) + "\n" +
      "\nimage 0\n" +
      "  offset: " + std::to_string(image["offset"].get<int>()) + "\n" +
      "  disk size: " + std::to_string(image["disk_size"].get<long long>()) +
      "\n" + media + "\n" + protect + "\n" + "  name: \"" +
      image["name"]["text"].get<std::string>() + "\"\n" + "  boot label: \"" +
      image["boot_record"]["label"]["text"].get<std::string>() + "\"\n" +
      "  disk: " + image["disk"].get<std::string>() + "\n";
  EXPECT_EQ(text.out.substr(0, lines.size()), lines);

  // Tracks: the shapes and what the dump records.
  const json& tracks = image["tracks"];
  ASSERT_EQ(tracks.size(), 79u);
  EXPECT_EQ(tracks[0]["shape"]["density"], "FM");
  EXPECT_EQ(tracks[1]["shape"]["density"], "MFM");
  EXPECT_EQ(tracks[0]["sectors"][0]["density"], "FM");
  EXPECT_EQ(tracks[1]["sectors"][0]["density"], "MFM");
  EXPECT_EQ(tracks[1]["sectors"][2]["status"], 0xB0);
  EXPECT_EQ(tracks[1]["sectors"][2]["status_name"], "data CRC error");
  EXPECT_EQ(tracks[1]["sectors"][2]["unreadable"], true);
  EXPECT_EQ(tracks[5]["deleted_data_r"], json({3}));
  EXPECT_EQ(tracks[33]["index"], 34);  // 33 is absent
  EXPECT_NE(text.out.find("\n  track 0: 16 sectors, R 1-16, N 1, FM\n"),
            std::string::npos);
  EXPECT_NE(text.out.find("\n  deleted data: track 5: R 3\n"),
            std::string::npos);

  // Cuts: one line each, the outcome and the unreadable sector agreeing.
  const std::vector<std::string> cut_lines =
      LinesStartingWith(text.out, "  cut ");
  ASSERT_EQ(image["cuts"].size(), cut_lines.size());
  for (size_t i = 0; i < cut_lines.size(); ++i) {
    const json& cut = image["cuts"][i];
    SCOPED_TRACE(cut_lines[i]);
    EXPECT_EQ(cut_lines[i].compare(0, 6 + cut["name"].get<std::string>().size(),
                                   "  cut " + cut["name"].get<std::string>()),
              0);
    EXPECT_EQ(cut["outcome"] == "reads",
              cut_lines[i].find(": reads, ") != std::string::npos);
    EXPECT_EQ(cut["d88cut_warns_unreadable"].get<bool>(),
              cut_lines[i].find("; holds ") != std::string::npos);
  }
  EXPECT_EQ(image["cuts"][0]["first_unreadable"],
            json({{"track", 1},
                  {"r", 3},
                  {"status", 0xB0},
                  {"status_name", "data CRC error"}}));
  // The other five pieces hold no unreadable sector: there is none to name.
  for (size_t i = 1; i < image["cuts"].size(); ++i) {
    SCOPED_TRACE(image["cuts"][i]["name"].get<std::string>());
    EXPECT_EQ(image["cuts"][i]["unreadable_sectors"], 0);
    EXPECT_TRUE(image["cuts"][i]["first_unreadable"].is_null());
  }

  // Findings: the unusual lines, in order, each ending in its text.
  const std::vector<std::string> unusual =
      LinesStartingWith(text.out, "  unusual: ");
  ASSERT_EQ(image["findings"].size(), unusual.size());
  for (size_t i = 0; i < unusual.size(); ++i) {
    EXPECT_TRUE(EndsWith(
        unusual[i], ": " + image["findings"][i]["text"].get<std::string>()))
        << unusual[i];
  }
  EXPECT_EQ(image["findings"], json::parse(R"js([
              {"kind": "unreadable_sectors", "tracks": [1],
               "text": "unreadable sector R3: data CRC error (0xB0)"},
              {"kind": "absent_track", "tracks": [33],
               "text": "absent, between present tracks of its side"}])js"));
  EXPECT_EQ(image["usual"], false);
}

// The listing stops at 64 images: a file of 64 reaches the limit, one of 63
// does not, one of 65 lists 64.  Each image is a header alone, 688 bytes,
// with the disk size 688.
TEST(D88InfoJsonTest, ImageLimitReachedAt64Images) {
  struct Case {
    int images;
    int listed;
    bool reached;
  };
  const Case cases[] = {{63, 63, false}, {64, 64, true}, {65, 64, true}};
  std::string header(688, '\0');
  d88test::PutLe32(&header, 28, 688);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.images) + " images");
    std::string file;
    for (int i = 0; i < c.images; ++i) file += header;
    TempDir dir;
    ASSERT_TRUE(d88test::WriteFile(dir / "in.d88", file));
    const RunResult out = d88test::Run(
        D88INFO_BINARY, {"d88info", "--json", "in.d88"}, dir.path());
    EXPECT_EQ(out.exit_status, 0);
    const json doc = json::parse(out.out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << out.out.substr(0, 200);
    EXPECT_EQ(doc["files"][0]["image_count"], c.listed);
    EXPECT_EQ(doc["files"][0]["image_limit_reached"], c.reached);
  }
}

// A cut's stop and the boot record's count: a cut that reads in full has a
// null stop, one that breaks off the sector it stopped at; the boot record
// gives the bytes it delivered, 256 when it reads.
TEST(D88InfoJsonTest, CutStopsAndBootRecordCounts) {
  ImageBuilder disk_a = ImageBuilder::Standard2D(9);
  disk_a.SetBootLabel(d88test::kDiskALabelBytes);
  disk_a.Track(4).erase(disk_a.Track(4).begin());  // NORMAL: track 4 R1
  disk_a.Track(70)[4].data.resize(7);              // POCO: its first sector
  ImageBuilder short_boot = ImageBuilder::Standard2D(10);
  short_boot.Track(0)[0].data.resize(100);
  ImageBuilder no_boot = ImageBuilder::Standard2D(11);
  no_boot.RemoveTrack(0);
  TempDir dir;
  ASSERT_TRUE(d88test::WriteFile(
      dir / "in.d88", disk_a.Build() + short_boot.Build() + no_boot.Build()));
  const RunResult out =
      d88test::Run(D88INFO_BINARY, {"d88info", "--json", "in.d88"}, dir.path());
  EXPECT_EQ(out.exit_status, 0);
  const json doc = json::parse(out.out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << out.out.substr(0, 200);
  const json& images = doc["files"][0]["images"];
  ASSERT_EQ(images.size(), 3u);

  const json& cuts = images[0]["cuts"];
  ASSERT_EQ(cuts.size(), 6u);
  for (const int i : {0, 1, 2, 4}) {
    EXPECT_TRUE(cuts[i]["stop"].is_null()) << cuts[i]["name"];
  }
  EXPECT_EQ(cuts[3]["stop"], json({{"track", 4},
                                   {"cylinder", 2},
                                   {"head", 0},
                                   {"r", 1},
                                   {"got", 0},
                                   {"want", 256}}));
  EXPECT_EQ(cuts[5]["stop"], json({{"track", 70},
                                   {"cylinder", 35},
                                   {"head", 0},
                                   {"r", 5},
                                   {"got", 7},
                                   {"want", 256}}));
  // Where each broke off in its lists: NORMAL at a missing sector, the first
  // not read, with no record; POCO at a short first sector, its one piece.
  EXPECT_EQ(cuts[3]["pieces"].back(),
            json({{"track", 3}, {"r", 16}, {"record", 15}, {"bytes", 256}}));
  EXPECT_EQ(cuts[3]["not_read"][0],
            json({{"track", 4}, {"r", 1}, {"record", nullptr}}));
  EXPECT_EQ(cuts[3]["not_read"][1],
            json({{"track", 4}, {"r", 2}, {"record", 0}}));
  EXPECT_EQ(cuts[5]["pieces"],
            json::parse(R"js([{"track": 70, "r": 5, "record": 4,
                               "bytes": 7}])js"));
  EXPECT_EQ(cuts[5]["not_read"][0],
            json({{"track", 70}, {"r", 6}, {"record", 5}}));

  EXPECT_EQ(images[0]["boot_record"], json({{"status", "read"},
                                            {"got", 256},
                                            {"label",
                                             {{"text", "MOLUVINE:X1  Sys"},
                                              {"hex",
                                               "4D4F4C5556494E453A5831202053797"
                                               "3"}}}}));
  EXPECT_EQ(images[1]["boot_record"],
            json({{"status", "short"}, {"got", 100}, {"label", nullptr}}));
  EXPECT_EQ(images[2]["boot_record"],
            json({{"status", "missing"}, {"got", 0}, {"label", nullptr}}));
}

// The pieces each cut lists are what d88cut reads: laid end to end from the
// records they name, and padded with zeros to the cut's length where it
// breaks off, they are the file d88cut writes, for every cut of the damaged
// Disk A.  The span's sectors past the break are listed apart, with the
// records a read would take.
TEST(D88InfoJsonTest, CutPiecesAreWhatD88cutReads) {
  const ImageBuilder disk = d88test::DamagedDiskA();
  const std::string bytes = disk.Build();
  TempDir dir;
  ASSERT_TRUE(d88test::WriteFile(dir / "disk.d88", bytes));
  const RunResult info = d88test::Run(
      D88INFO_BINARY, {"d88info", "--json", "disk.d88"}, dir.path());
  const RunResult cut =
      d88test::Run(D88CUT_BINARY, {"d88cut", "disk.d88"}, dir.path());
  EXPECT_EQ(info.exit_status, 0);
  const json doc = json::parse(info.out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << info.out.substr(0, 200);
  const json& cuts = doc["files"][0]["images"][0]["cuts"];
  ASSERT_EQ(cuts.size(), 6u);
  for (const json& row : cuts) {
    const std::string name = row["name"].get<std::string>();
    SCOPED_TRACE(name);
    std::string read;
    for (const json& piece : row["pieces"]) {
      read += bytes.substr(disk.DataOffset(piece["track"].get<int>(),
                                           piece["record"].get<int>()),
                           piece["bytes"].get<size_t>());
    }
    read.resize(row["length"].get<size_t>(), '\0');
    EXPECT_EQ(read, d88test::ReadFile(dir / name));
    EXPECT_EQ(row["not_read"].empty(), row["outcome"] == "reads");
  }

  // PROG2 breaks off at the short R10 of track 68: its 100 bytes are the
  // last piece; R11 of track 68 to R4 of track 70 are not read.
  const json& prog2 = cuts[1];
  ASSERT_EQ(prog2["name"], "PROG2");
  EXPECT_EQ(prog2["pieces"].size(), 22u);
  EXPECT_EQ(prog2["pieces"][0],
            json({{"track", 67}, {"r", 5}, {"record", 4}, {"bytes", 256}}));
  EXPECT_EQ(prog2["pieces"][21],
            json({{"track", 68}, {"r", 10}, {"record", 9}, {"bytes", 100}}));
  EXPECT_EQ(prog2["not_read"].size(), 26u);
  EXPECT_EQ(prog2["not_read"][0],
            json({{"track", 68}, {"r", 11}, {"record", 10}}));
  EXPECT_EQ(prog2["not_read"][25],
            json({{"track", 70}, {"r", 4}, {"record", 3}}));
  // POCO reads the interleaved track 76 in R order, the first R9 of two.
  std::vector<int> track76;
  for (const json& piece : cuts[5]["pieces"]) {
    if (piece["track"] == 76) track76.push_back(piece["record"].get<int>());
  }
  EXPECT_EQ(track76, (std::vector<int>{0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13,
                                       6, 14, 7, 15}));
}

// Each track lists its first 64 records, each with its deleted-data mark,
// and counts those it leaves out.
TEST(D88InfoJsonTest, TrackListsItsFirst64Records) {
  ImageBuilder disk = ImageBuilder::Standard2D(12);
  disk.Track(2)[0].deleted = 0x10;
  disk.SetTrack(3, d88test::RegularTrack(12, 3, 70, 0));  // 70 x 128
  TempDir dir;
  ASSERT_TRUE(d88test::WriteFile(dir / "in.d88", disk.Build()));
  const RunResult out =
      d88test::Run(D88INFO_BINARY, {"d88info", "--json", "in.d88"}, dir.path());
  EXPECT_EQ(out.exit_status, 0);
  const json doc = json::parse(out.out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << out.out.substr(0, 200);
  const json& tracks = doc["files"][0]["images"][0]["tracks"];
  ASSERT_EQ(tracks.size(), 80u);
  EXPECT_EQ(tracks[2]["sectors"][0]["deleted"], true);
  EXPECT_EQ(tracks[2]["sectors"][1]["deleted"], false);
  EXPECT_EQ(tracks[2]["deleted_data_r"], json({1}));
  EXPECT_EQ(tracks[2]["records"], 16);
  EXPECT_EQ(tracks[2]["sectors"].size(), 16u);
  EXPECT_EQ(tracks[2]["sectors_not_listed"], 0);
  EXPECT_EQ(tracks[3]["records"], 70);
  EXPECT_EQ(tracks[3]["sectors"].size(), 64u);
  EXPECT_EQ(tracks[3]["sectors"][63]["r"], 64);
  EXPECT_EQ(tracks[3]["sectors_not_listed"], 6);
}

// Each sector's nominal length and fit, and each image's absent tracks and
// counts, over the records past the 64 listed too.
TEST(D88InfoJsonTest, SectorFitsCountsAndAbsentTracks) {
  // A single-sided image, tracks 0, 2, ..., 78, without track 40: only 40 is
  // absent, between present tracks of its side.
  ImageBuilder one_side = ImageBuilder::Standard2D(12);
  for (int t = 1; t < 80; t += 2) one_side.RemoveTrack(t);
  one_side.RemoveTrack(40);
  // Track 0: a sector of each fit; track 1: 70 sectors of N 0, R 1 to 70.
  ImageBuilder fits;
  struct Row {
    const char* label;
    uint8_t n;
    int bytes;
    json nominal;
    bool short_data, long_data;
  };
  const Row rows[] = {
      {"N 0, 128 bytes", 0, 128, 128, false, false},
      {"N 1, 100 bytes", 1, 100, 256, true, false},
      {"N 2, 600 bytes", 2, 600, 512, false, true},
      {"N 8, 32768 bytes", 8, 32768, 32768, false, false},
      {"N 9, 100 bytes", 9, 100, nullptr, true, false},
      {"N 255, no bytes", 255, 0, nullptr, true, false},
  };
  std::vector<Sector> track0;
  for (const Row& row : rows) {
    Sector s;
    s.r = static_cast<uint8_t>(track0.size() + 1);
    s.n = row.n;
    s.data.assign(static_cast<size_t>(row.bytes), 'x');
    track0.push_back(s);
  }
  fits.SetTrack(0, track0);
  std::vector<Sector> track1 = d88test::RegularTrack(13, 1, 70, 0);
  track1[0].status = 0xB0;   // listed
  track1[65].status = 0xB0;  // R66 and on: not listed
  track1[66].deleted = 0x10;
  track1[67].data.resize(50);
  track1[68].data.resize(200);
  fits.SetTrack(1, track1);
  TempDir dir;
  ASSERT_TRUE(
      d88test::WriteFile(dir / "in.d88", one_side.Build() + fits.Build()));
  const RunResult out =
      d88test::Run(D88INFO_BINARY, {"d88info", "--json", "in.d88"}, dir.path());
  const json doc = json::parse(out.out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << out.out.substr(0, 200);
  EXPECT_EQ(doc["format_version"], 9);
  const json& images = doc["files"][0]["images"];
  ASSERT_EQ(images.size(), 2u);

  EXPECT_EQ(images[0]["absent_tracks"],
            json::parse(R"js([{"index": 40, "cylinder": 20, "head": 0}])js"));
  EXPECT_EQ(images[0]["counts"],
            json::parse(R"js({"unreadable": 0, "deleted": 0, "short": 0,
                              "long": 0, "absent": 1, "not_listed": 0})js"));
  EXPECT_EQ(images[0]["tracks"][1]["cylinder"], 1);
  EXPECT_EQ(images[0]["tracks"][1]["head"], 0);

  const json& sectors = images[1]["tracks"][0]["sectors"];
  ASSERT_EQ(sectors.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(rows[i].label);
    EXPECT_EQ(sectors[i]["nominal_length"], rows[i].nominal);
    EXPECT_EQ(sectors[i]["short"], rows[i].short_data);
    EXPECT_EQ(sectors[i]["long"], rows[i].long_data);
  }
  EXPECT_EQ(images[1]["tracks"][1]["sectors_not_listed"], 6);
  EXPECT_EQ(images[1]["absent_tracks"], json::array());
  EXPECT_EQ(images[1]["counts"],
            json::parse(R"js({"unreadable": 2, "deleted": 1, "short": 4,
                              "long": 2, "absent": 0, "not_listed": 6})js"));
}

// RunD88Info keeps nothing from one call to the next: the second of two
// calls prints what the command alone prints.
TEST(D88InfoJsonTest, RunTwiceInOneProcess) {
  TempDir dir;
  ASSERT_TRUE(d88test::WriteFile(dir / "a.d88", Eventful().Build()));
  ASSERT_TRUE(d88test::WriteFile(dir / "b.d88", d88test::SampleFile()));
  const std::string a = dir / "a.d88";
  const std::string b = dir / "b.d88";
  const RunResult alone = d88test::Run(D88INFO_BINARY, {"d88info", b}, ".");

  std::vector<std::string> first = {"d88info", "--json", a, dir / "absent"};
  std::vector<std::string> second = {"d88info", b};
  std::vector<char*> first_argv;
  for (std::string& arg : first) first_argv.push_back(arg.data());
  std::vector<char*> second_argv;
  for (std::string& arg : second) second_argv.push_back(arg.data());

  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int first_status =
      RunD88Info(static_cast<int>(first_argv.size()), first_argv.data());
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  testing::internal::CaptureStdout();
  const int second_status =
      RunD88Info(static_cast<int>(second_argv.size()), second_argv.data());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(first_status, 1);
  EXPECT_EQ(second_status, 0);
  EXPECT_EQ(out, alone.out);
}

// The names the JSON report gives each value, as man/d88info.1 lists them.
TEST(D88InfoJsonTest, NamesOfValues) {
  struct Case {
    const char* got;
    const char* want;
  };
  const Case kCases[] = {
      {CutReadName(SpanRead::kWhole), "reads"},
      {CutReadName(SpanRead::kSkipped), "skipped"},
      {CutReadName(SpanRead::kPadded), "padded"},
      {BootRecordName(BootRecord::kRead), "read"},
      {BootRecordName(BootRecord::kShort), "short"},
      {BootRecordName(BootRecord::kMissing), "missing"},
      {ChainEndName(ChainEnd::kLast), "last"},
      {ChainEndName(ChainEnd::kFree), "free"},
      {ChainEndName(ChainEnd::kReserved), "reserved"},
      {ChainEndName(ChainEnd::kPastLast), "past_last_cluster"},
      {ChainEndName(ChainEnd::kPastFat), "past_fat_end"},
      {ChainEndName(ChainEnd::kLoop), "loop"},
      {ChainEndName(ChainEnd::kBadByte), "not_a_cluster"},
      {FindingKindName(FindingKind::kSectorIds), "sector_ids"},
      {FindingKindName(FindingKind::kRepeatedR), "repeated_sector_number"},
      {FindingKindName(FindingKind::kMissingR), "missing_sector_numbers"},
      {FindingKindName(FindingKind::kShape), "track_shape"},
      {FindingKindName(FindingKind::kDataLength), "data_length"},
      {FindingKindName(FindingKind::kUnreadable), "unreadable_sectors"},
      {FindingKindName(FindingKind::kTrackEnd), "records_past_disk_size"},
      {FindingKindName(FindingKind::kAbsentTrack), "absent_track"},
      {FindingKindName(FindingKind::kRecordsUnexamined), "records_unexamined"},
      {FindingKindName(FindingKind::kRecordsNotRead), "records_not_read"},
      {FindingKindName(FindingKind::kMediaType), "media_type"},
      {FindingKindName(FindingKind::kDiskSizePastTrack),
       "disk_size_past_last_track"},
      {FindingKindName(FindingKind::kBytesAfterImage),
       "bytes_after_last_image"},
      {FindingKindName(FindingKind::kDiskSizePastFile),
       "disk_size_past_end_of_file"},
      {FindingKindName(FindingKind::kNoImageHeader), "no_image_header"},
      {FindingKindName(FindingKind::kFileSystemSector), "file_system_sector"},
      {FindingKindName(FindingKind::kFileChain), "file_chain"},
      {FindingKindName(FindingKind::kFileSize), "file_size"},
      {FindingKindName(FindingKind::kSharedCluster), "shared_cluster"},
      {FindingKindName(FindingKind::kFileData), "file_data"},
      {FindingKindName(FindingKind::kDirectoryNotRead), "directory_not_read"},
      {RecordDensityName(0x40), "FM"},
      {RecordDensityName(0x00), "MFM"},
  };
  for (const Case& c : kCases) EXPECT_STREQ(c.got, c.want);
}

}  // namespace
