// SPDX-License-Identifier: MIT
// End-to-end tests of d88cut --files: the real binary runs in a fresh
// directory on real Hu-BASIC disks and on 2D, 2DD and 2HD disks of the X1
// builder, and both streams, the exit status and every file and folder left
// behind are compared.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testutil/cut_pieces.h"
#include "testutil/d88_builder.h"
#include "testutil/test_files.h"
#include "testutil/x1_builder.h"

namespace {

namespace fs = std::filesystem;
using d88test::HuDiskLayout;
using d88test::HuEntry;
using d88test::ImageBuilder;
using d88test::RunResult;
using d88test::TempDir;

const std::string kIncomplete = d88test::kIncompleteMessage;
const std::string kUnreadable = d88test::kUnreadableMessage;
const std::string kCannotWrite = d88test::kCannotWriteMessage;

// The CRC-32 (of zip and PNG) of `bytes`.
uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= static_cast<uint8_t>(c);
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
  }
  return ~crc;
}

// Every file and folder under `dir`, by its path from `dir`: a file's
// bytes, "<dir>" for a folder, "->" and the target for a link.
std::map<std::string, std::string> Tree(const std::string& dir) {
  std::map<std::string, std::string> tree;
  for (const fs::directory_entry& entry :
       fs::recursive_directory_iterator(fs::u8path(dir))) {
    // UTF-8 names, and files opened by their path itself, so that katakana
    // names read alike on every system.
    const std::string name =
        fs::relative(entry.path(), fs::u8path(dir)).generic_u8string();
    if (entry.is_symlink()) {
      tree[name] = "->" + fs::read_symlink(entry.path()).u8string();
    } else if (entry.is_directory()) {
      tree[name] = "<dir>";
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      tree[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return tree;
}

RunResult RunFiles(const TempDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), {"d88cut", "--files"});
  return d88test::Run(D88CUT_BINARY, args, dir.path());
}

std::string Cutting(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += "cutting ... " + name + "\n";
  return out;
}

HuEntry Entry(uint8_t mode, const std::string& name, const std::string& ext,
              uint16_t size) {
  HuEntry entry;
  entry.mode = mode;
  entry.name = name;
  entry.extension = ext;
  entry.size = size;
  return entry;
}

// The bytes the tests write into logical sector `sector`: byte i is
// (sector + i) mod 256, so that every sector of a disk differs.
std::string SectorBytes(int sector) {
  std::string bytes(256, '\0');
  for (int i = 0; i < 256; ++i)
    bytes[i] = static_cast<char>((sector + i) & 0xFF);
  return bytes;
}

// Fills the first `sectors` sectors of each of `clusters` with SectorBytes
// and returns them in chain order.
std::string FillChain(ImageBuilder* image, const HuDiskLayout& layout,
                      const std::vector<int>& clusters, int last_sectors) {
  std::string bytes;
  for (size_t i = 0; i < clusters.size(); ++i) {
    const int sectors = i + 1 == clusters.size() ? last_sectors : 16;
    for (int s = 0; s < sectors; ++s) {
      const int sector = clusters[i] * 16 + s;
      d88test::LogicalSector(image, layout, sector) = SectorBytes(sector);
      bytes += SectorBytes(sector);
    }
  }
  return bytes;
}

// ---- Real disks ---------------------------------------------------------

struct RealFile {
  const char* name;
  size_t size;
  uint32_t crc;
};

TEST(FileExtractTest, RealDisks) {
  const std::string real = std::string(D88CUT_FIXTURES_DIR) + "/real/";
  struct stat info;
  if (stat(real.c_str(), &info) != 0) GTEST_SKIP() << "no real D88 files";
  struct Case {
    const char* file;
    std::vector<RealFile> files;  // in directory order
  };
  const Case cases[] = {
      // StopTheClock.Asc: 6 sectors in use, its 0x1A at byte 1426.
      {"basic-2d.d88",
       {{"StopTheClock.Bas", 1346, 0x0499FA62},
        {"StopTheClock.Asc", 1426, 0xD757CBDF}}},
      {"sos-2d.d88",
       {{"testPause.bin", 54, 0x70B637BA},
        {"testWopen.bin", 1037, 0x5F4656D2},
        {"testRopen.bin", 154, 0xC9A2FF1D},
        {"testCTC.bin", 251, 0x89F0FEB0},
        {"test8255.bin", 75, 0xF42F8A8F},
        {"testPad.bin", 71, 0x5FCAD89E},
        {"testASCII.bin", 295, 0x45B48EAC},
        {"testBatErr.bin", 30, 0xBCF8EAC9},
        {"testGetL.bin", 49, 0x27727684},
        {"testFLGet.bin", 34, 0x72799A3D},
        {"testGRAM.bin", 228, 0x5580682F},
        {"testMZ700.bin", 228, 0x5580682F}}},
      {"x1ndp-sample-2d.d88",
       {{"x1ndpsample.bas", 884, 0x4A5CAA77},
        {"x1ndp.bin", 6663, 0x4180260F},
        {"kirakira.ndp", 319, 0xD8DB4589}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    const RunResult result = RunFiles(dir, {real + c.file});
    std::vector<std::string> names;
    for (const RealFile& f : c.files) names.push_back(f.name);
    EXPECT_EQ(result.out, Cutting(names));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_status, 0);
    const auto tree = Tree(dir.path());
    EXPECT_EQ(tree.size(), c.files.size());
    for (const RealFile& f : c.files) {
      const auto it = tree.find(f.name);
      ASSERT_NE(it, tree.end()) << f.name;
      EXPECT_EQ(it->second.size(), f.size) << f.name;
      EXPECT_EQ(Crc32(it->second), f.crc) << f.name;
    }
  }
}

// The ASCII file of a peer's test disk states 4,144 bytes and holds a 0x1A
// at byte 20, in the middle of its first cluster: the file ends there, its
// CR kept.
TEST(FileExtractTest, AsciiFileEndsAtItsMark) {
  const std::string path =
      std::string(D88CUT_FIXTURES_DIR) + "/real/hubasic-ascii.2d";
  struct stat info;
  if (stat(path.c_str(), &info) != 0) GTEST_SKIP() << "no real D88 files";
  TempDir dir;
  const RunResult result = RunFiles(dir, {path});
  EXPECT_EQ(result.out, "cutting ... ascii.bin\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(Tree(dir.path()), (std::map<std::string, std::string>{
                                  {"ascii.bin", "CLUSTER HEAD\rABCDEFG"}}));
}

#ifndef _WIN32
// Each file's modification time is its entry's date as local time.
TEST(FileExtractTest, DatesBecomeModificationTimes) {
  const std::string path =
      std::string(D88CUT_FIXTURES_DIR) + "/real/basic-2d.d88";
  struct stat info;
  if (stat(path.c_str(), &info) != 0) GTEST_SKIP() << "no real D88 files";
  TempDir dir;
  d88test::RunOptions options;
  options.use_environment = true;
  options.environment = {"LC_ALL=C", "TZ=UTC0"};
  const RunResult result = d88test::Run(
      D88CUT_BINARY, {"d88cut", "--files", path}, dir.path(), options);
  ASSERT_EQ(result.exit_status, 0);
  ASSERT_EQ(stat((dir / "StopTheClock.Bas").c_str(), &info), 0);
  EXPECT_EQ(info.st_mtime, 1643837580);  // 2022-02-02 21:33 UTC
  ASSERT_EQ(stat((dir / "StopTheClock.Asc").c_str(), &info), 0);
  EXPECT_EQ(info.st_mtime, 1643838120);  // 21:42
}
#endif

// ---- 2DD and 2HD disks ----------------------------------------------------

// A disk of `layout` holding, by entry:
//   0  CROSS.Bin  clusters 126 -> 127 -> 128 -> 129, 100 bytes in the last
//   1  HIGH.Bin   cluster 141 alone, one sector, 10 bytes
//   2  FRAG.Bas   clusters 5 -> 90 -> 7, the last full (0x8F), size 0
//   3  SUB        a directory in cluster 10 (1 sector) holding INNER.Asc
//                 in cluster 11 ("HELLO\r" and its end mark)
//   4  OLD.Bin    deleted, in cluster 12
//   5  ｱｲｳ.Bin    cluster 13, 5 bytes
struct LayoutDisk {
  std::string file;
  std::map<std::string, std::string> tree;
};

LayoutDisk MakeLayoutDisk(const HuDiskLayout& layout, int seed) {
  ImageBuilder image = d88test::HuDiskImage(layout, seed);
  d88test::FormatHuBasic(&image, layout);
  LayoutDisk disk;
  const auto add = [&](int index, HuEntry entry, std::vector<int> clusters,
                       int last, size_t size) {
    d88test::AddHuFile(&image, layout, index, entry, clusters, last);
    return FillChain(&image, layout, clusters, last).substr(0, size);
  };
  disk.tree["CROSS.Bin"] = add(0, Entry(0x01, "CROSS", "Bin", 3 * 4096 + 100),
                               {126, 127, 128, 129}, 1, 3 * 4096 + 100);
  disk.tree["HIGH.Bin"] = add(1, Entry(0x01, "HIGH", "Bin", 10), {141}, 1, 10);
  disk.tree["FRAG.Bas"] =
      add(2, Entry(0x02, "FRAG", "Bas", 0), {5, 90, 7}, 16, 3 * 4096);
  d88test::AddHuFile(&image, layout, 3, Entry(0x80, "SUB", "", 0), {10}, 1);
  std::string sub(256, '\xFF');
  HuEntry inner = Entry(0x04, "INNER", "Asc", 0);
  inner.first_cluster = 11;
  d88test::SetEntryIn(&sub, 0, inner);
  d88test::LogicalSector(&image, layout, 160) = sub;
  d88test::SetFatLast(&image, layout, 11, 1);
  std::string text = "HELLO\r\x1A";
  text.resize(256, 'x');
  d88test::LogicalSector(&image, layout, 176) = text;
  disk.tree["SUB"] = "<dir>";
  disk.tree["SUB/INNER.Asc"] = "HELLO\r";
  HuEntry old = Entry(0x00, "OLD", "Bin", 10);
  old.first_cluster = 12;
  d88test::SetHuEntry(&image, layout, 4, old);
  disk.tree["\xEF\xBD\xB1\xEF\xBD\xB2\xEF\xBD\xB3.Bin"] =
      add(5, Entry(0x01, "\xB1\xB2\xB3", "Bin", 5), {13}, 1, 5);
  disk.file = image.Build();
  return disk;
}

TEST(FileExtractTest, LayoutsOf2DDAnd2HD) {
  const struct {
    const char* label;
    const HuDiskLayout* layout;
  } cases[] = {{"2DD", &d88test::kHu2DD}, {"2HD", &d88test::kHu2HD}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const LayoutDisk disk = MakeLayoutDisk(*c.layout, 70);
    TempDir dir;
    TempDir out;
    ASSERT_TRUE(d88test::WriteFile(dir / "in.d88", disk.file));
    const RunResult result = RunFiles(out, {dir / "in.d88"});
    EXPECT_EQ(result.out, Cutting({"CROSS.Bin", "HIGH.Bin", "FRAG.Bas",
                                   "SUB/INNER.Asc", "\xB1\xB2\xB3.Bin"}));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(Tree(out.path()), disk.tree);
    // d88info lists the layout and the same host names and sizes.
    const RunResult info =
        d88test::Run(D88INFO_BINARY, {"d88info", "in.d88"}, dir.path());
    EXPECT_NE(info.out.find(std::string("  files: 6, Hu-BASIC ") + c.label +
                            " layout\n"),
              std::string::npos)
        << info.out;
    EXPECT_NE(info.out.find("; as \"CROSS.Bin\", 12388 bytes\n"),
              std::string::npos);
    EXPECT_NE(info.out.find("; as \"SUB/INNER.Asc\", 6 bytes\n"),
              std::string::npos);
    EXPECT_NE(info.out.find("  unusual: none\n"), std::string::npos);
  }
}

// ---- Damage -----------------------------------------------------------------

// Each row damages a 2D disk of A.Bin (clusters 2 -> 3, 5096 bytes, 4
// sectors in the last) and B.Bas (cluster 10, 300 bytes, 2 sectors): the
// files are written padded with zeros, the messages said, exit status 0.
TEST(FileExtractTest, Damage) {
  const HuDiskLayout& layout = d88test::kHu2D;
  struct Case {
    const char* label;
    void (*damage)(ImageBuilder*);
    size_t a_read;  // bytes of A.Bin read before the zeros
    std::string err;
  };
  const std::string a_incomplete = "A.Bin" + kIncomplete;
  const Case cases[] = {
      {"whole", [](ImageBuilder*) {}, 5096, ""},
      {"a sector missing",
       [](ImageBuilder* image) {
         image->Track(3).erase(image->Track(3).begin() + 1);  // R2
       },
       4096 + 256, a_incomplete},
      {"a sector marked unreadable",
       [](ImageBuilder* image) { image->Track(2)[5].status = 0xB0; }, 5096,
       "A.Bin" + kUnreadable},
      {"a chain into a free cluster",
       [](ImageBuilder* image) { d88test::SetFatByte(image, 2, 0x04); }, 4096,
       a_incomplete},
      {"a chain into a reserved cluster",
       [](ImageBuilder* image) { d88test::SetFatByte(image, 2, 0x01); }, 4096,
       a_incomplete},
      {"a chain past the last cluster",
       [](ImageBuilder* image) { d88test::SetFatByte(image, 2, 0x50); }, 4096,
       a_incomplete},
      {"a chain back into itself",
       [](ImageBuilder* image) { d88test::SetFatByte(image, 3, 0x02); }, 5096,
       ""},
      {"a chain shorter than the size",
       [](ImageBuilder* image) { d88test::SetFatByte(image, 3, 0x81); },
       4096 + 512, a_incomplete},
      {"two files claiming one cluster",
       [](ImageBuilder* image) {
         HuEntry b = Entry(0x02, "B", "Bas", 300);
         b.first_cluster = 3;
         d88test::SetHuEntry(image, 8, b);
       },
       5096, "B.Bas" + kIncomplete},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ImageBuilder image = d88test::HuDiskImage(layout, 80);
    d88test::FormatHuBasic(&image);
    d88test::AddHuFile(&image, 0, Entry(0x01, "A", "Bin", 5096), {2, 3}, 4);
    d88test::AddHuFile(&image, 8, Entry(0x02, "B", "Bas", 300), {10}, 2);
    const std::string a = FillChain(&image, layout, {2, 3}, 4);
    std::string b = FillChain(&image, layout, {10}, 2).substr(0, 300);
    c.damage(&image);
    TempDir dir;
    ASSERT_TRUE(d88test::WriteFile(dir / "in.d88", image.Build()));
    ASSERT_EQ(fs::create_directory(dir / "out"), true);
    const RunResult result = RunFiles(dir, {"-C", "out", "in.d88"});
    EXPECT_EQ(result.out, Cutting({"A.Bin", "B.Bas"}));
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.exit_status, 0);
    std::string want_a = a.substr(0, c.a_read);
    want_a.resize(5096, '\0');
    if (std::string(c.label) == "a sector missing") {
      // The sectors after the missing one are still read.
      want_a = a.substr(0, 4096 + 256) + std::string(256, '\0') +
               a.substr(4096 + 512, 5096 - 4096 - 512);
    }
    if (std::string(c.label) == "two files claiming one cluster") {
      b = a.substr(4096, 300);
    }
    const auto tree = Tree(dir / "out");
    EXPECT_EQ(tree.at("A.Bin"), want_a);
    EXPECT_EQ(tree.at("B.Bas"), b);
  }
}

// ---- Names ------------------------------------------------------------------

// Each row is a directory entry's name and the host name it is written as.
TEST(FileExtractTest, HostNames) {
  struct Case {
    const char* label;
    std::string name, extension;
    std::string host;
  };
  const Case cases[] = {
      {"plain", "PLAIN", "Bas", "PLAIN.Bas"},
      {"no extension", "NOEXT", "", "NOEXT"},
      {"collision", "PLAIN", "Bas", "PLAIN~2.Bas"},
      {"collision by case", "plain", "bas", "plain~3.bas"},
      {"reserved", "CON", "Bas", "%43ON.Bas"},
      {"reserved, any case", "lpt1", "", "%6Cpt1"},
      {"escaped bytes", "a/b\\c:*?", "\"<|", "a%2Fb%5Cc%3A%2A%3F.%22%3C%7C"},
      {"percent", "100%", "", "100%25"},
      {"graphic characters", "\x80\xA0\xE0\xFF", "", "%80%A0%E0%FF"},
      {"control bytes", "\x01\x1F\x7F", "", "%01%1F%7F"},
      {"trailing dot", "END.", "", "END%2E"},
      {"dot", ".", "", "%2E"},
      {"dot dot", "..", "", ".%2E"},
      {"empty", "", "", "%20"},
      {"katakana", "\xB6\xC5", "\xB1", "\xEF\xBD\xB6\xEF\xBE\x85.\xEF\xBD\xB1"},
  };
  ImageBuilder image = d88test::HuDiskImage(d88test::kHu2D, 90);
  d88test::FormatHuBasic(&image);
  std::vector<std::string> hosts;
  int index = 0;
  for (const Case& c : cases) {
    d88test::AddHuFile(&image, index, Entry(0x01, c.name, c.extension, 1),
                       {2 + index}, 1);
    ++index;
    hosts.push_back(c.host);
  }
  TempDir dir;
  ASSERT_TRUE(d88test::WriteFile(dir / "in.d88", image.Build()));
  ASSERT_EQ(fs::create_directory(dir / "out"), true);
  const RunResult result = RunFiles(dir, {"-C", "out", "in.d88"});
  // Standard output, a pipe, has the katakana in Shift_JIS: their bytes.
  std::vector<std::string> shown = hosts;
  shown.back() = "\xB6\xC5.\xB1";
  EXPECT_EQ(result.out, Cutting(shown));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exit_status, 0);
  const auto tree = Tree(dir / "out");
  for (size_t i = 0; i < hosts.size(); ++i) {
    SCOPED_TRACE(cases[i].label);
    EXPECT_EQ(tree.count(hosts[i]), 1u);
  }
  EXPECT_EQ(tree.size(), hosts.size());
}

#ifndef _WIN32
// A link that stands where a file goes is replaced, its target left as it
// was; a link that stands where an image's folder goes is not written
// through.
TEST(FileExtractTest, LinksAreNotFollowed) {
  ImageBuilder image = d88test::HuDiskImage(d88test::kHu2D, 91);
  d88test::FormatHuBasic(&image);
  d88test::AddHuFile(&image, 0, Entry(0x01, "A", "Bin", 3), {2}, 1);
  const std::string a = FillChain(&image, d88test::kHu2D, {2}, 1).substr(0, 3);
  TempDir dir;
  ASSERT_TRUE(d88test::WriteFile(dir / "in.d88", image.Build()));
  ASSERT_TRUE(d88test::WriteFile(dir / "target", "kept"));
  fs::create_directory(dir / "out");
  fs::create_symlink(dir / "target", dir / "out/A.Bin");
  RunResult result = RunFiles(dir, {"-C", "out", "in.d88"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(Tree(dir / "out"),
            (std::map<std::string, std::string>{{"A.Bin", a}}));
  EXPECT_EQ(d88test::ReadFile(dir / "target"), "kept");

  // Two images: each in a folder of its own, and "image-1" is a link.
  ASSERT_TRUE(
      d88test::WriteFile(dir / "two.d88", image.Build() + image.Build()));
  fs::create_directory(dir / "elsewhere");
  fs::create_directory(dir / "two");
  fs::create_directory_symlink(dir / "elsewhere", dir / "two/image-1");
  result = RunFiles(dir, {"-C", "two", "two.d88"});
  EXPECT_EQ(result.out, Cutting({"image-1/A.Bin", "image-2/A.Bin"}));
  EXPECT_EQ(result.err, "image-1/A.Bin" + kCannotWrite);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
  EXPECT_EQ(d88test::ReadFile(dir / "two/image-2/A.Bin"), a);
}
#endif

// NAMEs choose files; one that matches none is said, exit status 1; a FILE
// without a Hu-BASIC file says so, exit status 1.
TEST(FileExtractTest, NamesAndNoFiles) {
  ImageBuilder image = d88test::HuDiskImage(d88test::kHu2D, 92);
  d88test::FormatHuBasic(&image);
  d88test::AddHuFile(&image, 0, Entry(0x01, "A", "Bin", 3), {2}, 1);
  d88test::AddHuFile(&image, 1, Entry(0x01, "\xB1", "Bin", 3), {3}, 1);
  d88test::AddHuFile(&image, 2, Entry(0x01, "C", "Bin", 3), {4}, 1);
  TempDir dir;
  ASSERT_TRUE(d88test::WriteFile(dir / "in.d88", image.Build()));
  RunResult result = RunFiles(dir, {"in.d88", "C.Bin", "\\xB1.Bin", "Z.Bin"});
  EXPECT_EQ(result.out, Cutting({"\xB1.Bin", "C.Bin"}));
  EXPECT_EQ(result.err, "d88cut: in.d88: Z.Bin: no such file\n");
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_FALSE(fs::exists(dir / "A.Bin"));

  ASSERT_TRUE(d88test::WriteFile(dir / "plain.d88",
                                 ImageBuilder::Standard2D(93).Build()));
  result = RunFiles(dir, {"plain.d88"});
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "d88cut: plain.d88: no Hu-BASIC file to take\n");
  EXPECT_EQ(result.exit_status, 1);
}

#if D88CUT_READS_ARCHIVES && D88CUT_MAKES_ARCHIVES
// An archive's images each get a folder of their own, numbered over its
// members: a member of two images, a text file, then a member of one.
TEST(FileExtractTest, AnArchiveGetsAFolderPerImage) {
  ImageBuilder image = d88test::HuDiskImage(d88test::kHu2D, 95);
  d88test::FormatHuBasic(&image);
  d88test::AddHuFile(&image, 0, Entry(0x01, "A", "Bin", 3), {2}, 1);
  const std::string a = FillChain(&image, d88test::kHu2D, {2}, 1).substr(0, 3);
  TempDir dir;
  ASSERT_TRUE(
      d88test::WriteFile(dir / "two.d88", image.Build() + image.Build()));
  ASSERT_TRUE(d88test::WriteFile(dir / "one.d88", image.Build()));
  ASSERT_TRUE(d88test::WriteFile(dir / "readme.txt", "not a disk\n"));
  d88test::RunOptions host;
  host.host_program = true;
  const RunResult zipped = d88test::Run(
      "/bin/sh", {"sh", "-c", "zip -q disks.zip two.d88 readme.txt one.d88"},
      dir.path(), host);
  ASSERT_EQ(zipped.exit_status, 0) << zipped.err;
  ASSERT_EQ(fs::create_directory(dir / "out"), true);
  const RunResult result = RunFiles(dir, {"-C", "out", "disks.zip"});
  EXPECT_EQ(result.out,
            Cutting({"image-1/A.Bin", "image-2/A.Bin", "image-3/A.Bin"}));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(Tree(dir / "out"),
            (std::map<std::string, std::string>{{"image-1", "<dir>"},
                                                {"image-1/A.Bin", a},
                                                {"image-2", "<dir>"},
                                                {"image-2/A.Bin", a},
                                                {"image-3", "<dir>"},
                                                {"image-3/A.Bin", a}}));
}
#endif

// A sub-directory that holds an entry of itself is read once: the entry
// stops with a message and a finding; a file in it is still taken, and a
// sector missing from a file is a finding of d88info too.
TEST(FileExtractTest, DirectoryThatLeadsBackIntoItself) {
  const HuDiskLayout& layout = d88test::kHu2D;
  ImageBuilder image = d88test::HuDiskImage(layout, 94);
  d88test::FormatHuBasic(&image);
  d88test::AddHuFile(&image, 0, Entry(0x80, "LOOP", "", 0), {2}, 1);
  std::string loop(256, '\xFF');
  HuEntry self = Entry(0x80, "SELF", "", 0);
  self.first_cluster = 2;
  d88test::SetEntryIn(&loop, 0, self);
  HuEntry file = Entry(0x01, "IN", "Bin", 600);
  file.first_cluster = 3;
  d88test::SetEntryIn(&loop, 1, file);
  d88test::LogicalSector(&image, layout, 32) = loop;
  d88test::SetFatLast(&image, layout, 3, 3);
  const std::string in = FillChain(&image, layout, {3}, 3).substr(0, 600);
  image.Track(3).erase(image.Track(3).begin() + 2);  // R3 of IN.Bin
  TempDir dir;
  ASSERT_TRUE(d88test::WriteFile(dir / "in.d88", image.Build()));
  ASSERT_EQ(fs::create_directory(dir / "out"), true);
  const RunResult result = RunFiles(dir, {"-C", "out", "in.d88"});
  EXPECT_EQ(result.out, "cutting ... LOOP/IN.Bin\n");
  EXPECT_EQ(result.err,
            "d88cut: in.d88: LOOP/SELF: the directory leads into one read "
            "before it; its files are not taken\n"
            "LOOP/IN.Bin" +
                kIncomplete);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(Tree(dir / "out"),
            (std::map<std::string, std::string>{
                {"LOOP", "<dir>"},
                {"LOOP/IN.Bin", in.substr(0, 512) + std::string(88, '\0')}}));
  const RunResult info =
      d88test::Run(D88INFO_BINARY, {"d88info", "in.d88"}, dir.path());
  EXPECT_NE(info.out.find("  unusual: image 0: file \"IN.Bin\": 1 sector of "
                          "its bytes is missing or short: d88cut --files "
                          "writes zeros for what they do not give\n"),
            std::string::npos)
      << info.out;
  EXPECT_NE(info.out.find("  unusual: image 0: directory \"SELF\": its chain "
                          "leads into a directory read before it; its "
                          "entries are not read\n"),
            std::string::npos)
      << info.out;
}

}  // namespace
