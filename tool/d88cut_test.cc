// SPDX-License-Identifier: MIT
// End-to-end tests of d88cut: the real binary runs in a fresh directory, and
// both output streams, the exit status and every file left behind are
// compared byte for byte.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testutil/cut_pieces.h"
#include "testutil/d88_builder.h"
#include "testutil/test_files.h"
#include "tool/cut_file.h"
#include "tool/cut_table.h"
#include "tool/version.h"

namespace {

using d88test::Concat;
using d88test::DiskAImage;
using d88test::ImageBuilder;
using d88test::RunOptions;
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
const char* const kCannotWrite = d88test::kCannotWriteMessage;
const char* const kUnreadable = d88test::kUnreadableMessage;

using d88test::kCuttingAll;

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

// Compares the files left in a directory with the expected ones: names as a
// list, contents one by one with a short report (the files are long).
void ExpectFiles(const std::map<std::string, std::string>& actual,
                 const std::map<std::string, std::string>& expected) {
  std::vector<std::string> names, expected_names;
  for (const auto& file : actual) names.push_back(file.first);
  for (const auto& file : expected) expected_names.push_back(file.first);
  EXPECT_EQ(names, expected_names);
  for (const auto& [name, bytes] : expected) {
    const auto it = actual.find(name);
    if (it == actual.end()) continue;
    EXPECT_TRUE(it->second == bytes)
        << name << ": " << it->second.size() << " bytes, expected "
        << bytes.size() << (bytes.size() < 64 ? " (" + bytes + ")" : "");
  }
}

class D88CutTest : public ::testing::Test {
 protected:
  // Runs d88cut on `bytes`, stored as "in.d88" in the work directory.  Call
  // as ASSERT_NO_FATAL_FAILURE(RunOn(...)): a file that cannot be stored
  // stops the test.
  void RunOn(const std::string& bytes, RunResult* result,
             const RunOptions& options = {}) {
    ASSERT_TRUE(d88test::WriteFile(dir_ / "in.d88", bytes));
    *result =
        d88test::Run(D88CUT_BINARY, {"d88cut", "in.d88"}, dir_.path(), options);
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

TEST(D88CutOptionsTest, CommandLines) {
  const char kHelp[] =
      "Usage: d88cut [-C DIR] [--] FILE\n"
      "       d88cut --files [-C DIR] [--] FILE [NAME...]\n"
      "       d88cut --help | --version\n"
      "Recognises Disk A and Disk B in FILE, a D88 file, a raw 2D image, an\n"
      "ImageDisk file or an HFE file, and cuts the six data files of every\n"
      "Disk A into the current directory.\n"
      "FILE may be a zip, LZH, 7z or tar archive: its disk images in turn.\n"
      "With --files, takes instead the files of every Hu-BASIC disk in FILE\n"
      "(only those named NAME, where NAMEs are given).\n"
      "\n"
      "  -C DIR, -CDIR, --directory DIR, --directory=DIR\n"
      "                           write the cut files into DIR, which must "
      "exist\n"
      "  --files                  take the files of Hu-BASIC disks\n"
      "  --help                   show this help and exit\n"
      "  --version                show the version and exit\n"
      "  --                       end of the options: FILE may start with "
      "'-'\n";
  const std::string usage = std::string("Usage: d88cut") + kUsageTail;
  const std::string cut_out = std::string(kDiskA) + kCuttingAll;
  // Where the six files go: nowhere, the work directory, or its "out".
  enum class Cuts { kNone, kHere, kInOut };
  struct Case {
    const char* label;
    std::vector<std::string> argv;
    int exit_status;
    std::string out, err;
    Cuts cuts;
  };
  const std::vector<Case> cases = {
      {"--help", {"d88cut", "--help"}, 0, kHelp, "", Cuts::kNone},
      {"--help before a file",
       {"d88cut", "--help", "in.d88"},
       0,
       kHelp,
       "",
       Cuts::kNone},
      {"--version",
       {"d88cut", "--version"},
       0,
       "d88cut " D88CUT_VERSION "\n",
       "",
       Cuts::kNone},
      {"one file", {"d88cut", "in.d88"}, 0, cut_out, "", Cuts::kHere},
      {"-- then the file",
       {"d88cut", "--", "in.d88"},
       0,
       cut_out,
       "",
       Cuts::kHere},
      {"a file named -x after --",
       {"d88cut", "--", "-x"},
       0,
       cut_out,
       "",
       Cuts::kHere},
      {"a file named -x without --",
       {"d88cut", "-x"},
       1,
       "",
       "d88cut: unknown option: -x\n" + usage,
       Cuts::kNone},
      {"unknown long option",
       {"d88cut", "--quiet", "in.d88"},
       1,
       "",
       "d88cut: unknown option: --quiet\n" + usage,
       Cuts::kNone},
      {"-C and no directory",
       {"d88cut", "in.d88", "-C"},
       1,
       "",
       "d88cut: -C needs a directory\n" + usage,
       Cuts::kNone},
      {"-C and no file", {"d88cut", "-C", "out"}, 1, "", usage, Cuts::kNone},
      {"-C with a missing directory",
       {"d88cut", "-C", "absent", "in.d88"},
       1,
       "",
       "d88cut: absent: no such directory\n",
       Cuts::kNone},
      {"-C with a file",
       {"d88cut", "-C", "plain", "in.d88"},
       1,
       "",
       "d88cut: plain: no such directory\n",
       Cuts::kNone},
      {"-C with a directory",
       {"d88cut", "-C", "out", "in.d88"},
       0,
       cut_out,
       "",
       Cuts::kInOut},
      {"-C with a directory and a slash",
       {"d88cut", "-C", "out/", "in.d88"},
       0,
       cut_out,
       "",
       Cuts::kInOut},
      {"-C after the file",
       {"d88cut", "in.d88", "-C", "out"},
       0,
       cut_out,
       "",
       Cuts::kInOut},
      {"-CDIR", {"d88cut", "-Cout", "in.d88"}, 0, cut_out, "", Cuts::kInOut},
      {"--directory=DIR",
       {"d88cut", "--directory=out", "in.d88"},
       0,
       cut_out,
       "",
       Cuts::kInOut},
      {"--directory DIR",
       {"d88cut", "--directory", "out", "in.d88"},
       0,
       cut_out,
       "",
       Cuts::kInOut},
      // The directory is checked before the file is opened.
      {"-C with a missing directory and a missing file",
       {"d88cut", "-C", "absent", "absent.d88"},
       1,
       "",
       "d88cut: absent: no such directory\n",
       Cuts::kNone},
  };
  const ImageBuilder disk = DiskAImage(15);
  const std::string bytes = disk.Build();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    ASSERT_TRUE(d88test::WriteFile(dir / "in.d88", bytes));
    ASSERT_TRUE(d88test::WriteFile(dir / "-x", bytes));
    ASSERT_TRUE(d88test::WriteFile(dir / "plain", "plain"));
    ASSERT_TRUE(std::filesystem::create_directory(dir / "out"));
    const RunResult result = d88test::Run(D88CUT_BINARY, c.argv, dir.path());
    EXPECT_EQ(result.exit_status, c.exit_status);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);

    std::map<std::string, std::string> here = d88test::DirContents(dir.path());
    EXPECT_EQ(here["in.d88"], bytes);
    EXPECT_EQ(here["-x"], bytes);
    EXPECT_EQ(here["plain"], "plain");
    EXPECT_EQ(here["out"], "<dir>");
    for (const char* input : {"in.d88", "-x", "plain", "out"})
      here.erase(input);
    const std::map<std::string, std::string> none;
    ExpectFiles(here, c.cuts == Cuts::kHere ? CutFiles(disk) : none);
    ExpectFiles(d88test::DirContents(dir / "out"),
                c.cuts == Cuts::kInOut ? CutFiles(disk) : none);
  }
}

TEST_F(D88CutTest, Recognition) {
  ImageBuilder disk_a = DiskAImage(2);
  ImageBuilder disk_b = DiskB(1);
  ImageBuilder lower_case = ImageBuilder::Standard2D(3);
  lower_case.SetBootLabel("MOLUVINE:X1  SYS");  // "SYS" where "Sys" belongs
  ImageBuilder other_byte0 = DiskB(4);
  other_byte0.Track(0)[0].data[0] = '\xFF';  // byte 0 is not part of the label
  ImageBuilder no_track0 = DiskAImage(5);
  no_track0.RemoveTrack(0);
  ImageBuilder short_boot = DiskAImage(6);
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
    ASSERT_TRUE(d88test::WriteFile(fresh / "in.d88", c.file));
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
  const ImageBuilder disk = DiskAImage(7);
  RunResult result;
  ASSERT_NO_FATAL_FAILURE(RunOn(disk.Build(), &result));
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
      {"after Disk A", DiskAImage(8), std::string(kDiskA) + kCuttingAll},
      {"after Disk B", DiskB(8), kDiskB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ImageBuilder second = c.first;
    const std::string first_bytes = c.first.Build();
    const std::string second_bytes =
        second.Build().substr(0, second.DataOffset(0, 0) + 10);
    TempDir fresh;
    ASSERT_TRUE(
        d88test::WriteFile(fresh / "in.d88", first_bytes + second_bytes));
    const RunResult result =
        d88test::Run(D88CUT_BINARY, {"d88cut", "in.d88"}, fresh.path());
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, "");
  }
}

TEST_F(D88CutTest, MissingFirstTrackSkipsOneCut) {
  ImageBuilder disk = DiskAImage(9);
  disk.RemoveTrack(67);  // PROG2 starts here
  RunResult result;
  ASSERT_NO_FATAL_FAILURE(RunOn(disk.Build(), &result));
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
  ImageBuilder disk = DiskAImage(10);
  // PROG2: R3 of track 68 holds only 100 bytes.
  disk.Track(68)[2].data.resize(100);
  // NORMAL: R1 of track 4 is missing, after 8 sectors of track 3.
  disk.Track(4).erase(disk.Track(4).begin());
  RunResult result;
  ASSERT_NO_FATAL_FAILURE(RunOn(disk.Build(), &result));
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
    ASSERT_TRUE(d88test::WriteFile(dir_ / span.name, std::string(40000, 'x')));
  }
  const ImageBuilder first = DiskAImage(11);
  const ImageBuilder second = DiskAImage(12);
  RunResult result;
  ASSERT_NO_FATAL_FAILURE(RunOn(first.Build() + second.Build(), &result));
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.out,
            std::string(kDiskA) + kCuttingAll + kDiskA + kCuttingAll);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(Outputs(), CutFiles(second));
}

// Each cut file is written beside its name and renamed over it: whatever
// stood there is replaced whole or, when the new file cannot be written, not
// at all.  Every row runs under umask 022 and compares every file left in
// the work directory (a scratch file left behind would show) and in a
// directory outside it that links point into.
TEST(D88CutReplaceTest, WhatStandsUnderEachName) {
#ifdef _WIN32
  GTEST_SKIP() << "needs symbolic links, a umask and a file-size limit";
#else
  const ImageBuilder disk = DiskAImage(13);
  const std::map<std::string, std::string> cuts = CutFiles(disk);
  struct Case {
    const char* label;
    // Makes what stands under the names before the run: `here` is the work
    // directory, `outside` another one.
    std::function<void(const TempDir& here, const TempDir& outside)> setup;
    int64_t file_size_limit;
    int exit_status;
    std::string err;
    std::map<std::string, std::string> files;    // left in the work directory
    std::map<std::string, std::string> outside;  // left in the other one
  };
  auto with = [&cuts](std::map<std::string, std::string> changes) {
    std::map<std::string, std::string> files = cuts;
    for (const auto& [name, bytes] : changes) files[name] = bytes;
    return files;
  };
  const std::vector<Case> cases = {
      {"every name absent",
       [](const TempDir&, const TempDir&) {},
       -1,
       0,
       "",
       cuts,
       {}},
      {"a regular file, mode 0600",
       [](const TempDir& here, const TempDir&) {
         ASSERT_TRUE(d88test::WriteFile(here / "PROG1", "old PROG1"));
         ASSERT_EQ(chmod((here / "PROG1").c_str(), 0600), 0);
       },
       -1,
       0,
       "",
       cuts,
       {}},
      {"a link to a file outside",
       [](const TempDir& here, const TempDir& outside) {
         ASSERT_TRUE(d88test::WriteFile(outside / "target", "precious"));
         ASSERT_EQ(
             symlink((outside / "target").c_str(), (here / "PROG1").c_str()),
             0);
       },
       -1,
       0,
       "",
       cuts,
       {{"target", "precious"}}},
      {"a dangling link",
       [](const TempDir& here, const TempDir& outside) {
         ASSERT_EQ(
             symlink((outside / "none").c_str(), (here / "PROG2").c_str()), 0);
       },
       -1,
       0,
       "",
       cuts,
       {}},
      {"a directory",
       [](const TempDir& here, const TempDir&) {
         ASSERT_EQ(mkdir((here / "OPMDRV").c_str(), 0755), 0);
         ASSERT_TRUE(d88test::WriteFile(here / "OPMDRV/keep", "kept"));
       },
       -1,
       1,
       std::string("OPMDRV") + kCannotWrite,
       with({{"OPMDRV", "<dir>"}}),
       {}},
      // Files may hold 12,288 bytes: PROG1 (14,080), NORMAL (36,864) and
      // POCO (34,816) cannot be written; the earlier PROG1 and NORMAL keep
      // their content and the link POCO keeps pointing where it pointed,
      // while SASURAI (12,288) replaces its earlier file.  "OUTSIDE" stands
      // for the other directory's path.
      {"a size limit over earlier files",
       [](const TempDir& here, const TempDir& outside) {
         ASSERT_TRUE(d88test::WriteFile(here / "PROG1", "old PROG1"));
         ASSERT_TRUE(d88test::WriteFile(here / "NORMAL", "old NORMAL"));
         ASSERT_TRUE(d88test::WriteFile(here / "SASURAI", "old SASURAI"));
         ASSERT_TRUE(d88test::WriteFile(outside / "target", "precious"));
         ASSERT_EQ(
             symlink((outside / "target").c_str(), (here / "POCO").c_str()), 0);
       },
       12288,
       1,
       std::string("PROG1") + kCannotWrite + "NORMAL" + kCannotWrite + "POCO" +
           kCannotWrite,
       with({{"PROG1", "old PROG1"},
             {"NORMAL", "old NORMAL"},
             {"POCO", "->OUTSIDE/target"}}),
       {{"target", "precious"}}},
  };
  const std::string bytes = disk.Build();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir here;
    TempDir outside;
    ASSERT_TRUE(d88test::WriteFile(here / "in.d88", bytes));
    ASSERT_NO_FATAL_FAILURE(c.setup(here, outside));
    d88test::RunOptions options;
    options.umask = 022;
    options.file_size_limit = c.file_size_limit;
    const RunResult result =
        d88test::Run(D88CUT_BINARY, {"d88cut", "in.d88"}, here.path(), options);
    EXPECT_EQ(result.exit_status, c.exit_status);
    EXPECT_EQ(result.out, std::string(kDiskA) + kCuttingAll);
    EXPECT_EQ(result.err, c.err);

    std::map<std::string, std::string> files =
        d88test::DirContents(here.path());
    files.erase("in.d88");
    std::map<std::string, std::string> expected = c.files;
    for (auto& [name, content] : expected) {
      if (content.rfind("->OUTSIDE/", 0) == 0) {
        content = "->" + outside.path() + content.substr(9);
      }
    }
    ExpectFiles(files, expected);
    ExpectFiles(d88test::DirContents(outside.path()), c.outside);
    // The files written are new files: 0666 less the umask.
    for (const auto& [name, content] : files) {
      const auto cut = cuts.find(name);
      if (cut == cuts.end() || cut->second != content) continue;
      struct stat info;
      ASSERT_EQ(lstat((here / name).c_str(), &info), 0) << name;
      EXPECT_TRUE(S_ISREG(info.st_mode)) << name;
      EXPECT_EQ(info.st_mode & 07777, 0644u) << name;
    }
    if (files.count("OPMDRV") && files["OPMDRV"] == "<dir>") {
      EXPECT_EQ(d88test::DirContents(here / "OPMDRV"),
                (std::map<std::string, std::string>{{"keep", "kept"}}));
    }
  }
#endif  // _WIN32
}

// A sector the dump marks unreadable (status 0xA0, 0xB0, 0xE0 or 0xF0) that
// delivers bytes to a cut file draws a warning after the file is written.
TEST(D88CutStatusTest, UnreadableSectors) {
  auto warn = [](const std::string& name) { return name + kUnreadable; };
  auto incomplete = [](const std::string& name) { return name + kIncomplete; };

  // Each error code in a different cut, 0x10 and 0x01 in two others.
  ImageBuilder codes = DiskAImage(16);
  codes.Track(1)[4].status = 0xA0;   // PROG1
  codes.Track(68)[0].status = 0xB0;  // PROG2
  codes.Track(45)[7].status = 0xE0;  // OPMDRV's last sector
  codes.Track(12)[7].status = 0xF0;  // NORMAL's last sector
  codes.Track(43)[3].status = 0x10;  // SASURAI: deleted data, readable
  codes.Track(75)[0].status = 0x01;  // POCO: a value of no meaning
  // Errors in no cut: the boot record, right after NORMAL and OPMDRV, and
  // the last track.
  ImageBuilder outside = DiskAImage(17);
  outside.Track(0)[0].status = 0xB0;
  outside.Track(12)[8].status = 0xA0;
  outside.Track(45)[8].status = 0xE0;
  outside.Track(79)[0].status = 0xF0;
  // PROG2 holds an error, then breaks off at track 69.
  ImageBuilder broken = DiskAImage(18);
  broken.Track(68)[2].status = 0xB0;
  broken.Track(69).erase(broken.Track(69).begin());
  // NORMAL breaks off at track 5 R4, which holds 100 bytes and an error.
  ImageBuilder short_error = DiskAImage(19);
  short_error.Track(5)[3].data.resize(100);
  short_error.Track(5)[3].status = 0xB0;
  // OPMDRV's first sector is short and has an error: no file at all.
  ImageBuilder first_short = DiskAImage(20);
  first_short.Track(45)[0].data.resize(100);
  first_short.Track(45)[0].status = 0xA0;
  // PROG1 breaks off at track 2 R6, which delivers one byte and an error.
  ImageBuilder one_byte = DiskAImage(23);
  one_byte.Track(2)[5].data.resize(1);
  one_byte.Track(2)[5].status = 0xF0;
  // SASURAI has an error and cannot be written (a directory has its name).
  ImageBuilder unwritable = DiskAImage(21);
  unwritable.Track(43)[0].status = 0xB0;

  std::map<std::string, std::string> broken_files = CutFiles(broken);
  broken_files["PROG2"] = Concat(broken, Join({{{67, 5, 16}}, {{68, 1, 16}}}));
  broken_files["PROG2"].resize(12288, '\0');
  std::map<std::string, std::string> short_files = CutFiles(short_error);
  short_files["NORMAL"] =
      Concat(short_error, Join({{{3, 9, 16}}, {{4, 1, 16}}, {{5, 1, 4}}}));
  short_files["NORMAL"].resize(36864, '\0');
  std::map<std::string, std::string> one_byte_files = CutFiles(one_byte);
  one_byte_files["PROG1"] =
      Concat(one_byte, Join({{{0, 2, 16}}, {{1, 1, 16}}, {{2, 1, 5}}})) +
      one_byte.SectorData(2, 6);
  one_byte_files["PROG1"].resize(14080, '\0');
  std::map<std::string, std::string> first_short_files = CutFiles(first_short);
  first_short_files.erase("OPMDRV");
  std::map<std::string, std::string> unwritable_files = CutFiles(unwritable);
  unwritable_files["SASURAI"] = "<dir>";

  struct Case {
    const char* label;
    const ImageBuilder* disk;
    bool sasurai_is_a_directory;
    int exit_status;
    std::string out, err;
    std::map<std::string, std::string> files;
  };
  const std::string all = std::string(kDiskA) + kCuttingAll;
  const std::vector<Case> cases = {
      {"each error code in a different cut", &codes, false, 0, all,
       warn("PROG1") + warn("PROG2") + warn("OPMDRV") + warn("NORMAL"),
       CutFiles(codes)},
      {"errors outside every cut", &outside, false, 0, all, "",
       CutFiles(outside)},
      {"an error, then a break-off", &broken, false, 0, all,
       incomplete("PROG2") + warn("PROG2"), broken_files},
      {"an error on the short sector of a break-off", &short_error, false, 0,
       all, incomplete("NORMAL") + warn("NORMAL"), short_files},
      {"a one-byte sector with an error where the span breaks off", &one_byte,
       false, 0, all, incomplete("PROG1") + warn("PROG1"), one_byte_files},
      {"an error where the first sector is short", &first_short, false, 0,
       std::string(kDiskA) + "cutting ... PROG1\n"
                             "cutting ... PROG2\n"
                             "cutting ... NORMAL\n"
                             "cutting ... SASURAI\n"
                             "cutting ... POCO\n",
       "", first_short_files},
      {"an error in a file that cannot be written", &unwritable, true, 1, all,
       std::string("SASURAI") + kCannotWrite, unwritable_files},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    ASSERT_TRUE(d88test::WriteFile(dir / "in.d88", c.disk->Build()));
    if (c.sasurai_is_a_directory) {
      ASSERT_TRUE(std::filesystem::create_directory(dir / "SASURAI"));
    }
    const RunResult result =
        d88test::Run(D88CUT_BINARY, {"d88cut", "in.d88"}, dir.path());
    EXPECT_EQ(result.exit_status, c.exit_status);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    std::map<std::string, std::string> files = d88test::DirContents(dir.path());
    files.erase("in.d88");
    ExpectFiles(files, c.files);
  }
}

// With standard output on a device that refuses every write, every file is
// still cut, and the failure is told last, on standard error.
TEST_F(D88CutTest, StandardOutputThatCannotBeWritten) {
#ifdef _WIN32
  GTEST_SKIP() << "needs /dev/full";
#else
  ImageBuilder disk = DiskAImage(22);
  disk.Track(4).erase(disk.Track(4).begin());  // NORMAL breaks off
  std::map<std::string, std::string> expected = CutFiles(disk);
  expected["NORMAL"] = Concat(disk, {{3, 9, 16}});
  expected["NORMAL"].resize(36864, '\0');
  // A full device fails the final flush too; on a terminal whose other side
  // has closed, each line fails as it is written and the final flush, with
  // nothing left to write, succeeds.
  RunOptions full;
  full.stdout_path = "/dev/full";
  RunOptions hung_up;
  hung_up.stdout_hung_up_terminal = true;
  for (const RunOptions& options : {full, hung_up}) {
    SCOPED_TRACE(options.stdout_hung_up_terminal ? "terminal" : "/dev/full");
    RunResult result;
    ASSERT_NO_FATAL_FAILURE(RunOn(disk.Build(), &result, options));
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, std::string("NORMAL") + kIncomplete +
                              d88test::kCannotWriteStdoutMessage);
    ExpectFiles(Outputs(), expected);
  }
#endif  // _WIN32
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
    ASSERT_TRUE(d88test::WriteFile(dir_ / "in.d88", disk_.Build()));
    ASSERT_TRUE(g_reader.Open((dir_ / "in.d88").c_str()));
    ASSERT_TRUE(g_reader.SelectImage(0));
    g_reader.SetSectorRange(1, 16);
  }
  void TearDown() override { g_reader.Open(nullptr); }

  ImageBuilder disk_ = DiskAImage(14);
  TempDir dir_;
};

TEST_F(CutFileTest, SpansAgainstTheBuffer) {
  // The disk holds 80 tracks of 16 sectors: exactly kBufferSize bytes.
  const std::string whole_disk = Concat(disk_, WholeTracks(0, 79));
  ASSERT_EQ(whole_disk.size(), static_cast<size_t>(kBufferSize));
  std::string from_r2 = whole_disk.substr(256);
  from_r2.resize(kBufferSize, '\0');
  struct Case {
    const char* label;
    int r, offset, length;
    CutResult result;
    std::string file;  // what is left under OUT; "absent" for nothing
  };
  const Case cases[] = {
      {"negative offset", 1, -1, 256, CutResult::kSkipped, "absent"},
      {"negative length", 1, 0, -256, CutResult::kSkipped, "absent"},
      {"one byte past the buffer", 1, 256, kBufferSize - 255,
       CutResult::kSkipped, "absent"},
      {"sum overflows", 1, 0x7FFFFF00, 0x200, CutResult::kSkipped, "absent"},
      // Ends exactly at the end of the buffer and of the disk.
      {"exactly the buffer, read in full", 1, 256, kBufferSize - 256,
       CutResult::kCut, whole_disk.substr(256)},
      // Runs one sector past the disk's last one.
      {"exactly the buffer, broken off", 2, 0, kBufferSize,
       CutResult::kCutBrokenOff, from_r2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string out = dir_ / "OUT";
    std::remove(out.c_str());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(CutFile(out.c_str(), 0, 0, 0, c.r, 1, c.offset, c.length),
              c.result);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    if (c.file == "absent") {
      EXPECT_EQ(access(out.c_str(), F_OK), -1);
    } else {
      EXPECT_TRUE(d88test::ReadFile(out) == c.file);
    }
  }
}

TEST_F(CutFileTest, OffsetSkipsTheStartOfTheSpan) {
  const std::string out = dir_ / "OUT";
  EXPECT_EQ(CutFile(out.c_str(), 0, 0, 0, 1, 1, 256, 512), CutResult::kCut);
  EXPECT_EQ(d88test::ReadFile(out), Concat(disk_, {{0, 2, 3}}));
}

}  // namespace
