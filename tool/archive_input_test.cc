// SPDX-License-Identifier: MIT
// Disk images inside archives: the naming and signature rules, then both
// commands run end to end on archives that Debian's own archivers (zip, 7z,
// tar with gzip, xz and bzip2, lha, bsdtar) make in the test from the
// builder's images.  Each run is in a fresh directory; both streams, the
// exit status and the files left behind are compared.  A build without the
// archive library, or a test build that cannot load it, runs the refusal
// test instead; the Windows build, whose tests run under Wine, which runs no
// archiver of the build machine, only the rules (CI runs the table of
// archives of testutil/archive_table.sh on it).

#include "tool/archive_input.h"

#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlohmann/json.hpp"
#include "testutil/cut_pieces.h"
#include "testutil/d88_builder.h"
#include "testutil/hfe_builder.h"
#include "testutil/imd_builder.h"
#include "testutil/test_files.h"

namespace {

using d88test::ImageBuilder;
using d88test::RunResult;
using d88test::TempDir;

ImageBuilder Disk(int seed, const char* label) {
  ImageBuilder image = ImageBuilder::Standard2D(seed);
  image.SetBootLabel(label);
  return image;
}

// The names, the endings alone (".zip", nothing before it) among them.
TEST(ArchiveNamesTest, KindsByNameAndFirstBytes) {
  struct Case {
    const char* name;
    ArchiveKind kind;
  };
  const Case cases[] = {
      {"game.zip", ArchiveKind::kZip},  {"GAME.ZIP", ArchiveKind::kZip},
      {"disks.lzh", ArchiveKind::kLzh}, {"disks.LHA", ArchiveKind::kLzh},
      {"a.7z", ArchiveKind::k7z},       {"a.tar", ArchiveKind::kTar},
      {"a.tar.gz", ArchiveKind::kTar},  {"a.TGZ", ArchiveKind::kTar},
      {"a.tar.xz", ArchiveKind::kTar},  {"a.tar.bz2", ArchiveKind::kTar},
      {"a.gz", ArchiveKind::kNone},     {"a.zip.d88", ArchiveKind::kNone},
      {"zip", ArchiveKind::kNone},      {"a.d88", ArchiveKind::kNone},
      {"a.xz", ArchiveKind::kNone},     {"", ArchiveKind::kNone},
      {".zip", ArchiveKind::kZip},      {".lzh", ArchiveKind::kLzh},
      {".lha", ArchiveKind::kLzh},      {".7z", ArchiveKind::k7z},
      {".tar", ArchiveKind::kTar},      {".tar.gz", ArchiveKind::kTar},
      {".tgz", ArchiveKind::kTar},      {".tar.xz", ArchiveKind::kTar},
      {".tar.bz2", ArchiveKind::kTar},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ArchiveKindOfName(c.name), c.kind) << c.name;
  }

  // The first bytes of each kind, and near misses.
  std::string tar(512, '\0');
  tar.replace(257, 5, "ustar");
  struct Head {
    const char* label;
    ArchiveKind kind;
    std::string bytes;
    bool archive;
  };
  const Head heads[] = {
      {"zip local header", ArchiveKind::kZip, std::string("PK\3\4", 4), true},
      {"empty zip", ArchiveKind::kZip, std::string("PK\5\6", 4), true},
      {"zip cut short", ArchiveKind::kZip, "PK\3", false},
      {"D88 header", ArchiveKind::kZip, std::string(688, '\0'), false},
      {"LZH -lh5-", ArchiveKind::kLzh, "\x24\x2A-lh5-", true},
      {"LZH -lzs-", ArchiveKind::kLzh, "\x24\x2A-lzs-", true},
      {"LZH without the last dash", ArchiveKind::kLzh, "\x24\x2A-lh5x", false},
      {"7z", ArchiveKind::k7z, "7z\xBC\xAF\x27\x1C", true},
      {"7z named as zip", ArchiveKind::kZip, "7z\xBC\xAF\x27\x1C", false},
      {"tar", ArchiveKind::kTar, tar, true},
      {"tar cut before its magic", ArchiveKind::kTar, tar.substr(0, 260),
       false},
      {"gzip", ArchiveKind::kTar, "\x1F\x8B\x08", true},
      {"xz", ArchiveKind::kTar,
       std::string("\xFD"
                   "7zXZ\0",
                   6),
       true},
      {"bzip2", ArchiveKind::kTar, "BZh9", true},
      {"none", ArchiveKind::kNone, std::string("PK\3\4", 4), false},
  };
  for (const Head& h : heads) {
    EXPECT_EQ(StartsLikeArchive(
                  h.kind, reinterpret_cast<const uint8_t*>(h.bytes.data()),
                  h.bytes.size()),
              h.archive)
        << h.label;
  }

  for (const char* name : {"a.d88", "A.D77", "x/y.d68", "b.88d", "c.98D",
                           "d.1dd", "e.2d", "f.IMD", "../../x.d88", ".d88"}) {
    EXPECT_TRUE(IsDiskImageName(name)) << name;
  }
  for (const char* name :
       {"readme.txt", "a.d88.txt", "d88", "a.zip", "dir/", "a.2dd", ""}) {
    EXPECT_FALSE(IsDiskImageName(name)) << name;
  }
}

// A file is an archive by its name and its first bytes together, read from
// the file itself; one that cannot be opened is none.
TEST(ArchiveNamesTest, KindOfAFile) {
  TempDir dir;
  const std::string zip_head("PK\3\4", 4);
  ASSERT_TRUE(d88test::WriteFile(dir / "game.zip", zip_head));
  ASSERT_TRUE(d88test::WriteFile(dir / "game.d88", zip_head));
  ASSERT_TRUE(d88test::WriteFile(dir / "text.zip", "not a zip"));
  EXPECT_EQ(ArchiveKindOfFile((dir / "game.zip").c_str()), ArchiveKind::kZip);
  EXPECT_EQ(ArchiveKindOfFile((dir / "game.d88").c_str()), ArchiveKind::kNone);
  EXPECT_EQ(ArchiveKindOfFile((dir / "text.zip").c_str()), ArchiveKind::kNone);
  EXPECT_EQ(ArchiveKindOfFile((dir / "none.zip").c_str()), ArchiveKind::kNone);
}

// Runs `program` (d88cut or d88info) with `args` in `dir`.
RunResult RunIn(const TempDir& dir, const char* program,
                const std::vector<std::string>& args) {
  return d88test::Run(program, args, dir.path());
}

// A D88 file named like an archive, and an archive named like a D88 file,
// are read as D88 files, in every build.
TEST(ArchiveNamesTest, ContentDecidesTogetherWithTheName) {
  const std::string disk_a = Disk(2, d88test::kDiskALabelBytes).Build();
  TempDir dir;
  ASSERT_TRUE(d88test::WriteFile(dir / "disk.zip", disk_a));
  const RunResult d88_as_zip =
      RunIn(dir, D88CUT_BINARY, {"d88cut", "disk.zip"});
  EXPECT_EQ(d88_as_zip.exit_status, 0);
  EXPECT_EQ(d88_as_zip.out,
            std::string(d88test::kDiskAMessage) + d88test::kCuttingAll);
  EXPECT_EQ(d88_as_zip.err, "");
  EXPECT_EQ(d88test::DirContents(dir.path()).size(), 7u);

  TempDir zip_dir;
  ASSERT_TRUE(d88test::WriteFile(zip_dir / "game.d88",
                                 std::string("PK\3\4", 4) + disk_a));
  const RunResult zip_as_d88 =
      RunIn(zip_dir, D88CUT_BINARY, {"d88cut", "game.d88"});
  EXPECT_EQ(zip_as_d88.exit_status, 0);
  EXPECT_EQ(zip_as_d88.out, "");
  EXPECT_EQ(zip_as_d88.err, "");
  EXPECT_EQ(d88test::DirContents(zip_dir.path()).size(), 1u);
}

#if D88CUT_READS_ARCHIVES && D88CUT_MAKES_ARCHIVES

// Runs a shell command of the build machine in `dir`, failing the test when
// it fails.
void Shell(const TempDir& dir, const std::string& command) {
  d88test::RunOptions options;
  options.host_program = true;
  const RunResult result =
      d88test::Run("/bin/sh", {"sh", "-c", command}, dir.path(), options);
  ASSERT_EQ(result.exit_status, 0) << command << "\n" << result.err;
}

// The files in `dir` other than those named in `inputs` and the archives.
std::map<std::string, std::string> Outputs(
    const TempDir& dir, const std::vector<std::string>& inputs) {
  std::map<std::string, std::string> files = d88test::DirContents(dir.path());
  for (const std::string& name : inputs) files.erase(name);
  for (auto it = files.begin(); it != files.end();) {
    it = ArchiveKindOfName(it->first.c_str()) != ArchiveKind::kNone
             ? files.erase(it)
             : std::next(it);
  }
  return files;
}

class ArchiveTest : public ::testing::Test {
 protected:
  // b.d88 (Disk B), a.d88 (Disk A) and readme.txt in the work directory.
  void SetUp() override {
    ASSERT_TRUE(d88test::WriteFile(dir_ / "b.d88", disk_b_.Build()));
    ASSERT_TRUE(d88test::WriteFile(dir_ / "a.d88", disk_a_.Build()));
    ASSERT_TRUE(d88test::WriteFile(dir_ / "readme.txt", "not a disk\n"));
  }

  // Runs d88cut on `archive` and checks the streams, the status and the
  // six files of Disk A (or none) left beside the inputs.
  void ExpectCut(const std::string& archive, int status, const std::string& out,
                 const std::string& err, bool cut) {
    const RunResult result = RunIn(dir_, D88CUT_BINARY, {"d88cut", archive});
    EXPECT_EQ(result.exit_status, status);
    EXPECT_EQ(result.out, out);
    EXPECT_EQ(result.err, err);
    std::vector<std::string> inputs = {"a.d88", "b.d88", "readme.txt"};
    inputs.insert(inputs.end(), extra_inputs_.begin(), extra_inputs_.end());
    const auto files = Outputs(dir_, inputs);
    if (cut) {
      EXPECT_TRUE(files == d88test::PieceFiles(disk_a_))
          << files.size() << " files";
    } else {
      EXPECT_TRUE(files.empty()) << files.size() << " files";
    }
  }

  const ImageBuilder disk_a_ = Disk(2, d88test::kDiskALabelBytes);
  const ImageBuilder disk_b_ = Disk(1, d88test::kDiskBLabelBytes);
  std::vector<std::string> extra_inputs_;
  TempDir dir_;
};

const std::string kBothDisks = std::string(d88test::kDiskBMessage) +
                               d88test::kDiskAMessage + d88test::kCuttingAll;

// Disk B, a text file and Disk A, in that order, in every kind of archive:
// the messages and files of the two disk files given in turn.
TEST_F(ArchiveTest, EveryKindCutsItsMembersInArchiveOrder) {
  struct Case {
    const char* archive;
    const char* command;
  };
  const Case cases[] = {
      {"g.zip", "zip -q g.zip b.d88 readme.txt a.d88"},
      // 7-Zip stores the members sorted by name.
      {"g.7z",
       "cp b.d88 1.d88 && cp a.d88 2.d88 && "
       "$(command -v 7zz || command -v 7z) a -bd -bso0 g.7z 1.d88 readme.txt "
       "2.d88 && rm 1.d88 2.d88"},
      {"g.tar", "tar -cf g.tar b.d88 readme.txt a.d88"},
      {"g.tar.gz", "tar -czf g.tar.gz b.d88 readme.txt a.d88"},
      {"G.TGZ", "tar -czf G.TGZ b.d88 readme.txt a.d88"},
      {"g.tar.xz", "tar -cJf g.tar.xz b.d88 readme.txt a.d88"},
      {"g.tar.bz2", "tar -cjf g.tar.bz2 b.d88 readme.txt a.d88"},
      {"g.lzh", "lha -aq g.lzh b.d88 readme.txt a.d88"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    ASSERT_NO_FATAL_FAILURE(Shell(dir_, c.command));
    ASSERT_NO_FATAL_FAILURE(ExpectCut(c.archive, 0, kBothDisks, "", true));
    Shell(dir_, std::string("rm -f PROG1 PROG2 OPMDRV NORMAL SASURAI POCO ") +
                    c.archive);
  }
}

// A raw 2D image, an ImageDisk image and an HFE file are read by their own
// names, sizes and contents: the rules for a file hold for a member, of any
// size.
TEST_F(ArchiveTest, MembersAreReadByTheirOwnNamesAndSizes) {
  ASSERT_TRUE(d88test::WriteFile(dir_ / "raw.2d", disk_a_.BuildRaw2D()));
  // A 2D image one byte short is no raw image: read as D88, nothing found.
  ASSERT_TRUE(d88test::WriteFile(dir_ / "short.2d",
                                 disk_a_.BuildRaw2D().substr(0, 327679)));
  ASSERT_TRUE(
      d88test::WriteFile(dir_ / "disk.imd", d88test::ImageDisk(disk_a_)));
  // A member that states a size of 0 bytes holds no image, as an empty file
  // holds none: nothing is said of it.
  ASSERT_TRUE(d88test::WriteFile(dir_ / "empty.d88", ""));
  // A member of megabytes: six Disk B images, then Disk A, 2,441,936 bytes.
  std::string big;
  for (int i = 0; i < 6; ++i) big += disk_b_.Build();
  ASSERT_TRUE(d88test::WriteFile(dir_ / "big.d88", big + disk_a_.Build()));
  ASSERT_TRUE(d88test::WriteFile(
      dir_ / "DISK.HFE", d88test::BuildHfe(d88test::HfeFromImage(disk_a_))));
  extra_inputs_ = {"raw.2d",    "short.2d", "disk.imd",
                   "empty.d88", "big.d88",  "DISK.HFE"};
  ASSERT_NO_FATAL_FAILURE(
      Shell(dir_,
            "zip -q -r raw.zip short.2d empty.d88 raw.2d disk.imd big.d88 "
            "DISK.HFE"));
  const std::string disk_a_cut =
      std::string(d88test::kDiskAMessage) + d88test::kCuttingAll;
  std::string six_b;
  for (int i = 0; i < 6; ++i) six_b += d88test::kDiskBMessage;
  ExpectCut("raw.zip", 0,
            disk_a_cut + disk_a_cut + six_b + disk_a_cut + disk_a_cut, "",
            true);
}

// Members are held in memory only: a member named ../../x.d88 or
// /etc/pw.d88 is cut like any other, and nothing is written under its name.
TEST_F(ArchiveTest, MemberNamesWriteNothing) {
  ASSERT_NO_FATAL_FAILURE(
      Shell(dir_,
            "mkdir -p in/deep && bsdtar -cPf in/deep/p.tar "
            "-s ',^a\\.d88$,../../x.d88,' -s ',^b\\.d88$,/etc/pw.d88,' "
            "-s ',^readme,../../readme,' b.d88 readme.txt a.d88 && "
            "bsdtar -tPf in/deep/p.tar > list"));
  EXPECT_EQ(d88test::ReadFile(dir_ / "list"),
            "/etc/pw.d88\n../../readme.txt\n../../x.d88\n");
  const std::string cwd = dir_ / "in/deep";
  const RunResult result =
      d88test::Run(D88CUT_BINARY, {"d88cut", "p.tar"}, cwd);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.out, kBothDisks);
  EXPECT_EQ(result.err, "");
  std::map<std::string, std::string> files = d88test::DirContents(cwd);
  files.erase("p.tar");
  EXPECT_TRUE(files == d88test::PieceFiles(disk_a_));
  // Where ../../ leads from the work directory: nothing new there.
  std::map<std::string, std::string> top = d88test::DirContents(dir_.path());
  EXPECT_EQ(top.count("x.d88"), 0u);
  EXPECT_EQ(top.size(), 5u);  // a.d88 b.d88 readme.txt in list
  EXPECT_TRUE(d88test::ReadFile("/etc/pw.d88").empty());
}

TEST_F(ArchiveTest, ProblemsAreReportedAndTheOtherMembersDone) {
  // Disk A encrypted, Disk B not.
  ASSERT_NO_FATAL_FAILURE(
      Shell(dir_, "zip -q -P secret enc.zip a.d88 && zip -q enc.zip b.d88"));
  ExpectCut("enc.zip", 1, d88test::kDiskBMessage,
            "d88cut: enc.zip: a.d88: encrypted; not read\n", false);

  // Members that state 300 MiB and 2^32 + 688 bytes (sparse files, stored
  // sparse), then one of exactly the limit, 256 MiB (its last byte written,
  // so that it holds data), read as an image of no tracks, then Disk A.
  // The second is 688 bytes modulo 2^32, the size of a 32-bit size_t.
  ASSERT_NO_FATAL_FAILURE(Shell(
      dir_,
      "truncate -s 300M big.d88 && truncate -s 4294967984 huge.d88 && "
      "truncate -s 256M edge.d88 && "
      "printf x | dd of=edge.d88 bs=1 seek=268435455 conv=notrunc status=none "
      "&& tar -cSf big.tar big.d88 huge.d88 edge.d88 a.d88 && "
      "rm big.d88 huge.d88 edge.d88"));
  ExpectCut("big.tar", 1,
            std::string(d88test::kDiskAMessage) + d88test::kCuttingAll,
            "d88cut: big.tar: big.d88: 314572800 bytes, over the limit of "
            "268435456 bytes; not read\n"
            "d88cut: big.tar: huge.d88: 4294967984 bytes, over the limit of "
            "268435456 bytes; not read\n",
            true);
  Shell(dir_, "rm -f PROG1 PROG2 OPMDRV NORMAL SASURAI POCO");

  ASSERT_NO_FATAL_FAILURE(Shell(dir_, "zip -q none.zip readme.txt"));
  ExpectCut("none.zip", 1, "",
            "d88cut: none.zip: no disk image in this archive\n", false);
}

// The start of the library's words varies with its version: only the form
// of the message around them is compared.
TEST_F(ArchiveTest, DamagedArchivesSayWhereTheyBreak) {
  // Disk B stored whole, Disk A cut off in its data with the central
  // directory: Disk B is done, Disk A cannot be read.
  ASSERT_NO_FATAL_FAILURE(Shell(
      dir_,
      "zip -q -0 full.zip b.d88 a.d88 && head -c $(( $(stat -c %s b.d88) + "
      "200000 )) full.zip > cut.zip"));
  const RunResult cut = RunIn(dir_, D88CUT_BINARY, {"d88cut", "cut.zip"});
  EXPECT_EQ(cut.exit_status, 1);
  EXPECT_EQ(cut.out, d88test::kDiskBMessage);
  const std::string member_prefix = "d88cut: cut.zip: a.d88: cannot be read: ";
  EXPECT_EQ(cut.err.substr(0, member_prefix.size()), member_prefix) << cut.err;
  const std::string end =
      "\nd88cut: cut.zip: damaged archive: nothing after a.d88 can be read\n";
  ASSERT_GE(cut.err.size(), end.size());
  EXPECT_EQ(cut.err.substr(cut.err.size() - end.size()), end) << cut.err;
  EXPECT_TRUE(Outputs(dir_, {"a.d88", "b.d88", "readme.txt"}).empty());

  // A zip written to a pipe (each member's sizes after its data), its
  // central directory cut off: the members, which state no size, are read
  // to their ends and both disks are cut; then the damage.
  ASSERT_NO_FATAL_FAILURE(Shell(
      dir_,
      "zip -q - b.d88 a.d88 > piped.zip && "
      "head -c $(tail -c 6 piped.zip | head -c 4 | od -An -tu4) piped.zip "
      "> nocd.zip"));
  const RunResult nocd = RunIn(dir_, D88CUT_BINARY, {"d88cut", "nocd.zip"});
  EXPECT_EQ(nocd.exit_status, 1);
  EXPECT_EQ(nocd.out, kBothDisks);
  const std::string after = "d88cut: nocd.zip: damaged archive after a.d88: ";
  EXPECT_EQ(nocd.err.substr(0, after.size()), after) << nocd.err;
  EXPECT_EQ(nocd.err.find('\n'), nocd.err.size() - 1) << nocd.err;
  EXPECT_TRUE(Outputs(dir_, {"a.d88", "b.d88", "readme.txt"}) ==
              d88test::PieceFiles(disk_a_));

  // A zip whose member states 1,000 bytes of the 348,848 its data holds:
  // read on into larger blocks to its end, where the library's reason,
  // which it ends in a line end, is given on the message's one line.
  ASSERT_NO_FATAL_FAILURE(Shell(dir_, "zip -q wrong.zip a.d88"));
  std::string wrong = d88test::ReadFile(dir_ / "wrong.zip");
  const size_t central = wrong.rfind("PK\1\2");
  ASSERT_NE(central, std::string::npos);
  d88test::PutLe32(&wrong, 22, 1000);            // the local header's size
  d88test::PutLe32(&wrong, central + 24, 1000);  // the central directory's
  ASSERT_TRUE(d88test::WriteFile(dir_ / "wrong.zip", wrong));
  const RunResult sized = RunIn(dir_, D88CUT_BINARY, {"d88cut", "wrong.zip"});
  EXPECT_EQ(sized.exit_status, 1);
  EXPECT_EQ(sized.out, "");
  const std::string sized_prefix = "d88cut: wrong.zip: a.d88: cannot be read: ";
  EXPECT_EQ(sized.err.substr(0, sized_prefix.size()), sized_prefix)
      << sized.err;
  const std::string sized_end = " wrong size (read 348848, expected 1000)\n";
  ASSERT_GE(sized.err.size(), sized_end.size());
  EXPECT_EQ(sized.err.substr(sized.err.size() - sized_end.size()), sized_end)
      << sized.err;
  EXPECT_EQ(sized.err.find('\n'), sized.err.size() - 1) << sized.err;

  // A zip signature and nothing of a zip after it.
  ASSERT_TRUE(d88test::WriteFile(
      dir_ / "junk.zip", std::string("PK\3\4", 4) + std::string(100, '\x55')));
  const RunResult junk = RunIn(dir_, D88CUT_BINARY, {"d88cut", "junk.zip"});
  EXPECT_EQ(junk.exit_status, 1);
  EXPECT_EQ(junk.out, "");
  const std::string prefix = "d88cut: junk.zip: damaged archive: ";
  EXPECT_EQ(junk.err.substr(0, prefix.size()), prefix) << junk.err;
  EXPECT_EQ(junk.err.find('\n'), junk.err.size() - 1) << junk.err;
}

// An archive whose stream fails each read (opened for appending only): the
// walk ends at once, damaged; the library, which gives no words for a
// failed read of its source, nor an error number, is said to give none.
TEST_F(ArchiveTest, AnArchiveThatCannotBeReadIsDamaged) {
  ASSERT_NO_FATAL_FAILURE(Shell(dir_, "tar -cf g.tar a.d88"));
  std::FILE* file = std::fopen((dir_ / "g.tar").c_str(), "ab");
  ASSERT_NE(file, nullptr);
  diskimage::D88Reader reader;
  int visits = 0;
  const ArchiveWalk walk =
      WalkArchiveFile(file, ArchiveKind::kTar, &reader,
                      [&](const ArchiveMember&) { ++visits; });
  EXPECT_EQ(visits, 0);
  EXPECT_EQ(walk.image_members, 0);
  EXPECT_EQ(walk.damage, "damaged archive: the library gives no reason");
}

// d88info reports each disk-image member as the file it would report, under
// the archive's path and the member's name, and lists the members passed
// over; as text and in JSON.
TEST_F(ArchiveTest, InfoReportsMembersAsFiles) {
  ASSERT_NO_FATAL_FAILURE(Shell(dir_, "zip -q g.zip b.d88 readme.txt a.d88"));
  const RunResult files =
      RunIn(dir_, D88INFO_BINARY, {"d88info", "b.d88", "a.d88"});
  ASSERT_EQ(files.exit_status, 0);
  std::string expected = files.out;
  const std::string b_line = "file: b.d88\n";
  const std::string a_line = "\nfile: a.d88\n";
  ASSERT_EQ(expected.find(b_line), 0u);
  expected.replace(0, b_line.size(), "file: g.zip\nmember: b.d88\n");
  const size_t a_at = expected.find(a_line);
  ASSERT_NE(a_at, std::string::npos);
  expected.replace(a_at, a_line.size(),
                   "\nfile: g.zip\nmember: readme.txt\n"
                   "passed over: not a disk image\n"
                   "\nfile: g.zip\nmember: a.d88\n");
  const RunResult archive = RunIn(dir_, D88INFO_BINARY, {"d88info", "g.zip"});
  EXPECT_EQ(archive.exit_status, 0);
  EXPECT_EQ(archive.out, expected);
  EXPECT_EQ(archive.err, "");

  using nlohmann::json;
  const RunResult plain_json =
      RunIn(dir_, D88INFO_BINARY, {"d88info", "--json", "b.d88", "a.d88"});
  const RunResult archive_json =
      RunIn(dir_, D88INFO_BINARY, {"d88info", "--json", "g.zip"});
  EXPECT_EQ(archive_json.exit_status, 0);
  const json plain = json::parse(plain_json.out, nullptr, false);
  const json doc = json::parse(archive_json.out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << archive_json.out;
  ASSERT_EQ(doc["files"].size(), 3u);
  const json zip_path = {
      {"text", "g.zip"}, {"hex", "672E7A6970"}, {"utf8", "g.zip"}};
  EXPECT_EQ(doc["files"][1], json({{"path", zip_path},
                                   {"member",
                                    {{"text", "readme.txt"},
                                     {"hex", "726561646D652E747874"},
                                     {"utf8", "readme.txt"}}},
                                   {"opened", false},
                                   {"passed_over", true}}));
  // The members' entries are the files' entries with path and member.
  const int image_entries[] = {0, 2};
  for (int i = 0; i < 2; ++i) {
    json entry = doc["files"][image_entries[i]];
    EXPECT_EQ(entry["path"], zip_path);
    EXPECT_EQ(entry["member"], plain["files"][i]["path"]);
    entry.erase("member");
    json file = plain["files"][i];
    file["path"] = zip_path;
    EXPECT_EQ(entry, file) << i;
  }

  // A member that cannot be read: on standard error, and in JSON as an entry
  // that was not opened.
  ASSERT_NO_FATAL_FAILURE(Shell(dir_, "zip -q -P secret enc.zip a.d88"));
  const RunResult enc =
      RunIn(dir_, D88INFO_BINARY, {"d88info", "--json", "enc.zip"});
  EXPECT_EQ(enc.exit_status, 1);
  EXPECT_EQ(enc.err, "d88info: enc.zip: a.d88: encrypted; not read\n");
  EXPECT_EQ(json::parse(enc.out, nullptr, false)["files"], json::parse(R"js([
              {"path": {"text": "enc.zip", "hex": "656E632E7A6970",
                        "utf8": "enc.zip"},
               "member": {"text": "a.d88", "hex": "612E643838",
                          "utf8": "a.d88"},
               "opened": false, "error": "encrypted; not read"}])js"));
  ASSERT_NO_FATAL_FAILURE(Shell(dir_, "zip -q none.zip readme.txt"));
  const RunResult none = RunIn(dir_, D88INFO_BINARY, {"d88info", "none.zip"});
  EXPECT_EQ(none.exit_status, 1);
  EXPECT_EQ(none.out,
            "file: none.zip\nmember: readme.txt\n"
            "passed over: not a disk image\n");
  EXPECT_EQ(none.err, "d88info: none.zip: no disk image in this archive\n");
}

#elif !D88CUT_READS_ARCHIVES

// A build without the archive library, or one that cannot load it, refuses
// an archive, known by its name and first bytes, with one message, exit 1,
// nothing written.
TEST(NoArchiveSupportTest, ArchivesAreRefused) {
  TempDir dir;
  ASSERT_TRUE(d88test::WriteFile(
      dir / "game.zip",
      std::string("PK\3\4", 4) + Disk(2, d88test::kDiskALabelBytes).Build()));
#if D88CUT_LIBARCHIVE_MISSING
  // What glibc's dlopen says of the name the test build loads.
  const char kText[] =
      ": game.zip: an archive; the archive library cannot be loaded: "
      "libarchive-absent.so.0: cannot open shared object file: No such file "
      "or directory\n";
#else
  const char kText[] =
      ": game.zip: an archive; this build reads no archives: take the disk "
      "image out of it first\n";
#endif
  const RunResult cut = RunIn(dir, D88CUT_BINARY, {"d88cut", "game.zip"});
  EXPECT_EQ(cut.exit_status, 1);
  EXPECT_EQ(cut.out, "");
  EXPECT_EQ(cut.err, std::string("d88cut") + kText);
  const RunResult info = RunIn(dir, D88INFO_BINARY, {"d88info", "game.zip"});
  EXPECT_EQ(info.exit_status, 1);
  EXPECT_EQ(info.out, "");
  EXPECT_EQ(info.err, std::string("d88info") + kText);
  EXPECT_EQ(d88test::DirContents(dir.path()).size(), 1u);
}

#endif  // D88CUT_READS_ARCHIVES && D88CUT_MAKES_ARCHIVES

}  // namespace
