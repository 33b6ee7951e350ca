// End-to-end tests of d88cut: the real binary runs in a fresh directory, and
// both output streams, the exit status and every file left behind are
// compared byte for byte.

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testutil/cut_pieces.h"
#include "testutil/d88_builder.h"
#include "testutil/test_files.h"
#include "tool/cut_table.h"

namespace {

using d88test::Concat;
using d88test::ImageBuilder;
using d88test::RunResult;
using d88test::SectorRun;
using d88test::TempDir;

const char kUsageTail[] = " [d88file]\n";
const char kCannotOpen[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x83\x49\x81\x5B\x83\x76\x83\x93"
    "\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1.\n";
const char* const kDiskA = d88test::kDiskAMessage;
const char* const kDiskB = d88test::kDiskBMessage;
const char* const kIncomplete = d88test::kIncompleteMessage;
const char kCannotWrite[] =
    " \x82\xF0\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1.\n";

const char kCuttingAll[] =
    "cutting ... PROG1\n"
    "cutting ... PROG2\n"
    "cutting ... OPMDRV\n"
    "cutting ... NORMAL\n"
    "cutting ... SASURAI\n"
    "cutting ... POCO\n";

// Where each cut lies on a disk with sectors 1 to 16 on every track.
struct CutSpan {
  const char* name;
  size_t size;
  std::vector<SectorRun> runs;
};

std::vector<SectorRun> WholeTracks(int first, int last) {
  std::vector<SectorRun> runs;
  for (int t = first; t <= last; ++t) runs.push_back({t, 1, 16});
  return runs;
}

std::vector<SectorRun> Join(std::vector<std::vector<SectorRun>> parts) {
  std::vector<SectorRun> runs;
  for (const auto& part : parts)
    runs.insert(runs.end(), part.begin(), part.end());
  return runs;
}

const std::vector<CutSpan>& CutSpans() {
  static const std::vector<CutSpan> spans = {
      {"PROG1", 14080, Join({{{0, 2, 16}}, WholeTracks(1, 2), {{3, 1, 8}}})},
      {"PROG2", 12288,
       Join({{{67, 5, 16}}, WholeTracks(68, 69), {{70, 1, 4}}})},
      {"OPMDRV", 2048, {{45, 1, 8}}},
      {"NORMAL", 36864, Join({{{3, 9, 16}}, WholeTracks(4, 11), {{12, 1, 8}}})},
      {"SASURAI", 12288, WholeTracks(42, 44)},
      {"POCO", 34816,
       Join({{{70, 5, 16}}, WholeTracks(71, 77), {{78, 1, 12}}})},
  };
  return spans;
}

ImageBuilder DiskA(int seed) {
  ImageBuilder image = ImageBuilder::Standard2D(seed);
  image.SetBootLabel(d88test::kDiskALabelBytes);
  return image;
}

ImageBuilder DiskB(int seed) {
  ImageBuilder image = ImageBuilder::Standard2D(seed);
  image.SetBootLabel(d88test::kDiskBLabelBytes);
  return image;
}

// The six files a complete Disk A leaves, with the D88 file beside them.
std::map<std::string, std::string> CutFiles(const ImageBuilder& image) {
  std::map<std::string, std::string> files;
  for (const CutSpan& span : CutSpans()) {
    files[span.name] = Concat(image, span.runs);
  }
  return files;
}

class D88CutTest : public ::testing::Test {
 protected:
  // Runs d88cut on `bytes`, stored as "in.d88" in the work directory.
  RunResult RunOn(const std::string& bytes) {
    d88test::WriteFile(dir_ / "in.d88", bytes);
    return RunArgs({"d88cut", "in.d88"});
  }

  RunResult RunArgs(const std::vector<std::string>& argv) {
    return d88test::Run(D88CUT_BINARY, argv, dir_.path());
  }

  // The files in the work directory other than the input.
  std::map<std::string, std::string> Outputs() {
    std::map<std::string, std::string> files =
        d88test::DirContents(dir_.path());
    files.erase("in.d88");
    return files;
  }

  TempDir dir_;
};

TEST_F(D88CutTest, CommandLineErrors) {
  struct Case {
    const char* label;
    std::vector<std::string> argv;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"no argument",
       {"./my-d88cut"},
       std::string("Usage: ./my-d88cut") + kUsageTail},
      {"two arguments",
       {"d88cut", "a.d88", "b.d88"},
       std::string("Usage: d88cut") + kUsageTail},
#ifndef _WIN32  // a Windows program always gets its own path as argv[0]
      // With no invocation name at all the tool names itself.
      {"empty command line", {}, std::string("Usage: d88cut") + kUsageTail},
#endif
      {"missing file", {"d88cut", "absent.d88"}, kCannotOpen},
      {"directory", {"d88cut", "."}, kCannotOpen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const RunResult result = RunArgs(c.argv);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
    EXPECT_TRUE(d88test::DirContents(dir_.path()).empty());
  }
}

TEST_F(D88CutTest, Recognition) {
  ImageBuilder disk_a = DiskA(2);
  ImageBuilder disk_b = DiskB(1);
  ImageBuilder lower_case = ImageBuilder::Standard2D(3);
  lower_case.SetBootLabel("MOLUVINE:X1  SYS");  // "SYS" where "Sys" belongs
  ImageBuilder other_byte0 = DiskB(4);
  other_byte0.Track(0)[0].data[0] = '\xFF';  // byte 0 is not part of the label
  ImageBuilder no_track0 = DiskA(5);
  no_track0.RemoveTrack(0);
  ImageBuilder short_boot = DiskA(6);
  short_boot.Track(0)[0].data.resize(255);  // one byte short of a boot record

  struct Case {
    const char* label;
    std::string file;
    std::string out;
    bool cuts;
  };
  const std::vector<Case> cases = {
      {"empty file", "", "", false},
      {"shorter than a header", std::string(687, '\0'), "", false},
      {"Disk B", disk_b.Build(), kDiskB, false},
      {"label in other case", lower_case.Build(), "", false},
      {"byte 0 differs", other_byte0.Build(), kDiskB, false},
      {"no track 0", no_track0.Build(), "", false},
      {"boot record short", short_boot.Build(), "", false},
      {"Disk B then Disk A", disk_b.Build() + disk_a.Build(),
       std::string(kDiskB) + kDiskA + kCuttingAll, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir fresh;
    d88test::WriteFile(fresh / "in.d88", c.file);
    const RunResult result =
        d88test::Run(D88CUT_BINARY, {"d88cut", "in.d88"}, fresh.path());
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, "");
    std::map<std::string, std::string> files =
        d88test::DirContents(fresh.path());
    files.erase("in.d88");
    const std::map<std::string, std::string> none;
    EXPECT_EQ(files, c.cuts ? CutFiles(disk_a) : none);
  }
}

TEST_F(D88CutTest, CompleteDiskA) {
  const ImageBuilder disk = DiskA(7);
  const RunResult result = RunOn(disk.Build());
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.out, std::string(kDiskA) + kCuttingAll);
  EXPECT_EQ(result.err, "");
  const std::map<std::string, std::string> files = Outputs();
  ASSERT_EQ(files, CutFiles(disk));
  for (const CutSpan& span : CutSpans()) {
    EXPECT_EQ(files.at(span.name).size(), span.size) << span.name;
  }
  // PROG1 and NORMAL meet: together they are every sector from R2 of track
  // 0 to R8 of track 12.
  EXPECT_EQ(
      files.at("PROG1") + files.at("NORMAL"),
      Concat(disk, Join({{{0, 2, 16}}, WholeTracks(1, 11), {{12, 1, 8}}})));
}

TEST_F(D88CutTest, BootRecordCutShortAfterAKnownDisk) {
  // The second image's file ends ten bytes into its boot record: the label
  // bytes that did arrive match, and the buffer still holds the first
  // image's boot record, yet the second image is neither disk.
  struct Case {
    const char* label;
    ImageBuilder first;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"after Disk A", DiskA(8), std::string(kDiskA) + kCuttingAll},
      {"after Disk B", DiskB(8), kDiskB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ImageBuilder second = c.first;
    const std::string first_bytes = c.first.Build();
    const std::string second_bytes =
        second.Build().substr(0, second.DataOffset(0, 0) + 10);
    TempDir fresh;
    d88test::WriteFile(fresh / "in.d88", first_bytes + second_bytes);
    const RunResult result =
        d88test::Run(D88CUT_BINARY, {"d88cut", "in.d88"}, fresh.path());
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, "");
  }
}

TEST_F(D88CutTest, MissingFirstTrackSkipsOneCut) {
  ImageBuilder disk = DiskA(9);
  disk.RemoveTrack(67);  // PROG2 starts here
  const RunResult result = RunOn(disk.Build());
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.out, std::string(kDiskA) +
                            "cutting ... PROG1\n"
                            "cutting ... OPMDRV\n"
                            "cutting ... NORMAL\n"
                            "cutting ... SASURAI\n"
                            "cutting ... POCO\n");
  EXPECT_EQ(result.err, "");
  std::map<std::string, std::string> expected = CutFiles(disk);
  expected.erase("PROG2");
  EXPECT_EQ(Outputs(), expected);
}

TEST_F(D88CutTest, SpanBrokenOffIsPaddedWithZeros) {
  // PROG1 (14,080 bytes) is cut first and fills the buffer with its data;
  // the spans broken off later must show zeros, not PROG1's bytes.
  ImageBuilder disk = DiskA(10);
  // PROG2: R3 of track 68 holds only 100 bytes.
  disk.Track(68)[2].data.resize(100);
  // NORMAL: R1 of track 4 is missing, after 8 sectors of track 3.
  disk.Track(4).erase(disk.Track(4).begin());
  const RunResult result = RunOn(disk.Build());
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.out, std::string(kDiskA) + kCuttingAll);
  EXPECT_EQ(result.err,
            std::string("PROG2") + kIncomplete + "NORMAL" + kIncomplete);

  std::map<std::string, std::string> expected = CutFiles(disk);
  std::string prog2 = Concat(disk, Join({{{67, 5, 16}}, {{68, 1, 3}}}));
  prog2.resize(12288, '\0');
  expected["PROG2"] = prog2;
  std::string normal = Concat(disk, {{3, 9, 16}});
  normal.resize(36864, '\0');
  expected["NORMAL"] = normal;
  EXPECT_EQ(Outputs(), expected);
}

TEST_F(D88CutTest, LaterDiskAAndExistingFilesAreReplaced) {
  for (const CutSpan& span : CutSpans()) {
    // Longer than any cut, so that a file not truncated would show.
    d88test::WriteFile(dir_ / span.name, std::string(40000, 'x'));
  }
  const ImageBuilder first = DiskA(11);
  const ImageBuilder second = DiskA(12);
  const RunResult result = RunOn(first.Build() + second.Build());
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.out,
            std::string(kDiskA) + kCuttingAll + kDiskA + kCuttingAll);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(Outputs(), CutFiles(second));
}

TEST_F(D88CutTest, FilesThatCannotBeWritten) {
#ifdef _WIN32
  GTEST_SKIP() << "needs a symbolic link to /dev/full";
#else
  // OPMDRV cannot be created (a directory has its name); SASURAI is a link
  // to a device that refuses every write once the data is flushed.
  ASSERT_EQ(mkdir((dir_ / "OPMDRV").c_str(), 0755), 0);
  ASSERT_EQ(symlink("/dev/full", (dir_ / "SASURAI").c_str()), 0);
  const ImageBuilder disk = DiskA(13);
  const RunResult result = RunOn(disk.Build());
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.out, std::string(kDiskA) + kCuttingAll);
  EXPECT_EQ(result.err,
            std::string("OPMDRV") + kCannotWrite + "SASURAI" + kCannotWrite);
  std::map<std::string, std::string> expected = CutFiles(disk);
  expected["OPMDRV"] = "<dir>";
  expected.erase("SASURAI");
  EXPECT_EQ(Outputs(), expected);
  struct stat device;
  ASSERT_EQ(stat("/dev/full", &device), 0);
  EXPECT_TRUE(S_ISCHR(device.st_mode));
#endif
}

TEST_F(D88CutTest, RealFilesHoldNeitherDisk) {
  const std::string real = std::string(D88CUT_FIXTURES_DIR) + "/real";
  struct stat info;
  if (stat(real.c_str(), &info) != 0) GTEST_SKIP() << "no real D88 files";
  for (const char* name : {"basic-2d.d88", "sos-2d.d88", "demo-2d.d77"}) {
    SCOPED_TRACE(name);
    const RunResult result = RunArgs({"d88cut", real + "/" + name});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(Outputs().empty());
  }
}

// CutFile itself, in this process, for what the cut table never asks of it.
class CutFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(old_cwd_, sizeof(old_cwd_)), nullptr);
    d88test::WriteFile(dir_ / "in.d88", disk_.Build());
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    ASSERT_TRUE(g_reader.Open("in.d88"));
    ASSERT_TRUE(g_reader.SelectImage(0));
    g_reader.SetSectorRange(1, 16);
  }
  void TearDown() override {
    g_reader.Open(nullptr);
    ASSERT_EQ(chdir(old_cwd_), 0);
  }

  ImageBuilder disk_ = DiskA(14);
  TempDir dir_;
  char old_cwd_[4096];
};

TEST_F(CutFileTest, RefusesSpansOutsideTheBuffer) {
  struct Case {
    const char* label;
    int offset, length;
  };
  const Case cases[] = {
      {"negative offset", -1, 256},
      {"negative length", 0, -256},
      {"past the buffer", 256, kBufferSize - 255},
      {"sum overflows", 0x7FFFFF00, 0x200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    bool write_failed = false;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(
        CutFile("OUT", 0, 0, 0, 1, 1, c.offset, c.length, &write_failed));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(write_failed);
    EXPECT_EQ(access("OUT", F_OK), -1);
  }
}

TEST_F(CutFileTest, OffsetSkipsTheStartOfTheSpan) {
  testing::internal::CaptureStdout();
  EXPECT_TRUE(CutFile("OUT", 0, 0, 0, 1, 1, 256, 512));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "cutting ... OUT\n");
  EXPECT_EQ(d88test::ReadFile("OUT"), Concat(disk_, {{0, 2, 3}}));
}

}  // namespace
