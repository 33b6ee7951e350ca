// SPDX-License-Identifier: MIT
// End-to-end tests of d88info: the real binary runs in a fresh directory on
// files made by the test builder; the exit status and both output streams
// are compared byte for byte, and nothing may be left behind.

#include <sys/stat.h>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testutil/cut_pieces.h"
#include "testutil/d88_builder.h"
#include "testutil/test_files.h"
#include "tool/version.h"

namespace {

using d88test::DiskAImage;
using d88test::ImageBuilder;
using d88test::RunResult;
using d88test::TempDir;

// A standard 2D image that is neither disk, with a label that shows as is.
ImageBuilder Plain(int seed) {
  ImageBuilder image = ImageBuilder::Standard2D(seed);
  image.SetBootLabel("NOT A KNOWN DISK");
  return image;
}

// The lines of the output for image `index`, from "image N" up to the blank
// line before the next image or the end; empty when there is no such image.
std::string ImageBlock(const std::string& out, int index) {
  const std::string start = "\nimage " + std::to_string(index) + "\n";
  const size_t begin = out.find(start);
  if (begin == std::string::npos) return "";
  const size_t end = out.find("\n\nimage ", begin + 1);
  return out.substr(begin + 1, end == std::string::npos
                                   ? std::string::npos
                                   : end + 1 - (begin + 1));
}

// The number of bytes that `text`, as d88info escapes them, stands for.
size_t EscapedLength(const std::string& text) {
  size_t bytes = 0;
  for (size_t i = 0; i < text.size(); i += text[i] == '\\' ? 4 : 1) ++bytes;
  return bytes;
}

class D88InfoTest : public ::testing::Test {
 protected:
  // Runs d88info on `bytes`, stored as "in.d88" in the work directory, and
  // checks that it succeeds quietly and leaves only its input behind.
  RunResult RunOn(const std::string& bytes) {
    if (!d88test::WriteFile(dir_ / "in.d88", bytes)) return RunResult();
    RunResult result = RunArgs({"d88info", "in.d88"});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(d88test::DirContents(dir_.path()).size(), 1u);
    return result;
  }

  RunResult RunArgs(const std::vector<std::string>& argv) {
    return d88test::Run(D88INFO_BINARY, argv, dir_.path());
  }

  TempDir dir_;
};

TEST_F(D88InfoTest, Sample) {
  const RunResult result = RunOn(d88test::SampleFile());
  EXPECT_EQ(result.out,
            "file: in.d88\n"
            "file size: 697696\n"
            "format: D88\n"
            "images: 2\n"
            "\n"
            "image 0\n"
            "  offset: 0\n"
            "  disk size: 348848\n"
            "  media type: 0x00 (2D)\n"
            "  write protect: 0x00 (off)\n"
            "  name: \"SAMPLE DISK B\"\n"
            "  boot label: \"DUVRA:X1     Sys\"\n"
            "  disk: Disk B\n"
            "  tracks 0-79: 16 sectors, R 1-16, N 1\n"
            "  unusual: none\n"
            "\n"
            "image 1\n"
            "  offset: 348848\n"
            "  disk size: 348848\n"
            "  media type: 0x00 (2D)\n"
            "  write protect: 0x00 (off)\n"
            "  name: \"SAMPLE DISK A\"\n"
            "  boot label: \"MOLUVINE:X1  Sys\"\n"
            "  disk: Disk A\n"
            "  tracks 0-79: 16 sectors, R 1-16, N 1\n"
            "  cut PROG1: reads, 14080 bytes from track 0 (C0 H0) R2\n"
            "  cut PROG2: reads, 12288 bytes from track 67 (C33 H1) R5\n"
            "  cut OPMDRV: reads, 2048 bytes from track 45 (C22 H1) R1\n"
            "  cut NORMAL: reads, 36864 bytes from track 3 (C1 H1) R9\n"
            "  cut SASURAI: reads, 12288 bytes from track 42 (C21 H0) R1\n"
            "  cut POCO: reads, 34816 bytes from track 70 (C35 H0) R5\n"
            "  unusual: none\n");
}

TEST_F(D88InfoTest, DiskAWithoutTrack67) {
  ImageBuilder disk = DiskAImage(2);
  disk.RemoveTrack(67);  // PROG2 starts here
  const RunResult result = RunOn(disk.Build());
  EXPECT_EQ(result.out,
            "file: in.d88\n"
            "file size: 344496\n"
            "format: D88\n"
            "images: 1\n"
            "\n"
            "image 0\n"
            "  offset: 0\n"
            "  disk size: 344496\n"
            "  media type: 0x00 (2D)\n"
            "  write protect: 0x00 (off)\n"
            "  name: \"\"\n"
            "  boot label: \"MOLUVINE:X1  Sys\"\n"
            "  disk: Disk A\n"
            "  tracks 0-66: 16 sectors, R 1-16, N 1\n"
            "  tracks 68-79: 16 sectors, R 1-16, N 1\n"
            "  cut PROG1: reads, 14080 bytes from track 0 (C0 H0) R2\n"
            "  cut PROG2: track 67 (C33 H1) R5 missing; d88cut skips this "
            "file\n"
            "  cut OPMDRV: reads, 2048 bytes from track 45 (C22 H1) R1\n"
            "  cut NORMAL: reads, 36864 bytes from track 3 (C1 H1) R9\n"
            "  cut SASURAI: reads, 12288 bytes from track 42 (C21 H0) R1\n"
            "  cut POCO: reads, 34816 bytes from track 70 (C35 H0) R5\n"
            "  unusual: image 0 track 67: absent, between present tracks of "
            "its side\n");
}

TEST_F(D88InfoTest, CutsThatBreakOffLater) {
  ImageBuilder disk = DiskAImage(3);
  // PROG2: R3 of track 68 holds only 100 bytes.
  disk.Track(68)[2].data.resize(100);
  // NORMAL: R1 of track 4 is missing, after 8 sectors of track 3.
  disk.Track(4).erase(disk.Track(4).begin());
  const RunResult result = RunOn(disk.Build());
  EXPECT_EQ(ImageBlock(result.out, 0),
            "image 0\n"
            "  offset: 0\n"
            "  disk size: 348420\n"
            "  media type: 0x00 (2D)\n"
            "  write protect: 0x00 (off)\n"
            "  name: \"\"\n"
            "  boot label: \"MOLUVINE:X1  Sys\"\n"
            "  disk: Disk A\n"
            "  tracks 0-3: 16 sectors, R 1-16, N 1\n"
            "  track 4: 15 sectors, R 2-16, N 1\n"
            "  tracks 5-79: 16 sectors, R 1-16, N 1\n"
            "  cut PROG1: reads, 14080 bytes from track 0 (C0 H0) R2\n"
            "  cut PROG2: track 68 (C34 H0) R3 short, 100 of 256 bytes; "
            "d88cut pads this file with zeros from here\n"
            "  cut OPMDRV: reads, 2048 bytes from track 45 (C22 H1) R1\n"
            "  cut NORMAL: track 4 (C2 H0) R1 missing; d88cut pads this file "
            "with zeros from here\n"
            "  cut SASURAI: reads, 12288 bytes from track 42 (C21 H0) R1\n"
            "  cut POCO: reads, 34816 bytes from track 70 (C35 H0) R5\n"
            "  unusual: image 0 track 4: 15 sectors, R 2-16, N 1, unlike most "
            "tracks (16 sectors, R 1-16, N 1)\n"
            "  unusual: image 0 track 68: R3 holds 100 bytes, N 1 means 256\n");
}

// Each row starts from a valid image and changes one named thing; the block
// of the image concerned is compared whole.
TEST_F(D88InfoTest, UnusualLayoutsAndHeaderFields) {
  ImageBuilder wrong_side = Plain(4);
  wrong_side.Track(5)[3].h = 0;  // R4 of track 5 (C2 H1) says side 0

  ImageBuilder repeated = Plain(5);
  repeated.Track(9)[4].r = 4;  // track 9 holds R4 twice and no R5

  ImageBuilder swapped = Plain(6);
  std::swap(swapped.Track(10)[0], swapped.Track(10)[1]);  // R2 before R1

  // Image 0 says it ends 256 bytes early, inside the data of its last
  // sector, where the reader then finds the next image.
  std::string short_size = Plain(7).Build() + Plain(8).Build();
  d88test::PutLe32(&short_size, 28, 348848 - 256);

  std::string trailing = Plain(9).Build() + std::string(100, '\0');

  std::string cut_short = Plain(10).Build();
  cut_short.resize(cut_short.size() - 256);  // the last sector's data is gone

  // A disk size that counts 256 bytes of padding after the last track.
  std::string padded = Plain(11).Build() + std::string(256, '\0');
  d88test::PutLe32(&padded, 28, 348848 + 256);

  // Track 0 alone, 688 + 16 x (16 + 256) = 5040 bytes, with a disk size
  // that counts 256 bytes of padding after it.
  ImageBuilder track0_only = Plain(17);
  for (int t = 1; t < 80; ++t) track0_only.RemoveTrack(t);
  std::string track0_padded = track0_only.Build() + std::string(256, '\0');
  d88test::PutLe32(&track0_padded, 28, 5040 + 256);

  ImageBuilder short_boot = Plain(12);
  short_boot.Track(0)[0].data.resize(100);

  ImageBuilder no_track0 = Plain(13);
  no_track0.RemoveTrack(0);

  ImageBuilder odd_name = Plain(14);
  // The last printable byte, a backslash and three non-ASCII.
  odd_name.SetName("DISK~\\\x82\xA0\x7F");

  ImageBuilder hd = Plain(15);
  hd.SetMediaType(0x20);

  ImageBuilder unknown_type = Plain(16);
  unknown_type.SetMediaType(0x30);

  const std::string plain_head =
      "image 0\n"
      "  offset: 0\n"
      "  disk size: 348848\n"
      "  media type: 0x00 (2D)\n"
      "  write protect: 0x00 (off)\n"
      "  name: \"\"\n"
      "  boot label: \"NOT A KNOWN DISK\"\n"
      "  disk: neither\n";
  const std::string all_tracks = "  tracks 0-79: 16 sectors, R 1-16, N 1\n";

  struct Case {
    const char* label;
    std::string file;
    std::string block;  // of image 0
  };
  const std::vector<Case> cases = {
      {"wrong side in a sector ID", wrong_side.Build(),
       plain_head + all_tracks +
           "  unusual: image 0 track 5: 1 of 16 sector IDs are not C2 H1, "
           "the first C2 H0 R4\n"},
      {"repeated sector number", repeated.Build(),
       plain_head + all_tracks +
           "  unusual: image 0 track 9: R4 appears 2 times\n"
           "  unusual: image 0 track 9: sector numbers R 1-16 lack R 5\n"},
      // Sector numbers in another order are an interleave, not a departure.
      {"sector numbers out of order", swapped.Build(),
       plain_head + all_tracks + "  unusual: none\n"},
      {"disk size short of the next image", short_size,
       "image 0\n"
       "  offset: 0\n"
       "  disk size: 348592\n"
       "  media type: 0x00 (2D)\n"
       "  write protect: 0x00 (off)\n"
       "  name: \"\"\n"
       "  boot label: \"NOT A KNOWN DISK\"\n"
       "  disk: neither\n" +
           all_tracks +
           "  unusual: image 0 track 79: its records end 256 bytes past the "
           "disk size\n"},
      {"bytes after the last image", trailing,
       plain_head + all_tracks +
           "  unusual: image 0: the file goes on 100 bytes after the last "
           "image\n"},
      {"disk size past the end of the file", cut_short,
       plain_head + all_tracks +
           "  unusual: image 0: disk size runs 256 bytes past the end of the "
           "file\n"},
      {"disk size beyond the last track", padded,
       "image 0\n"
       "  offset: 0\n"
       "  disk size: 349104\n"
       "  media type: 0x00 (2D)\n"
       "  write protect: 0x00 (off)\n"
       "  name: \"\"\n"
       "  boot label: \"NOT A KNOWN DISK\"\n"
       "  disk: neither\n" +
           all_tracks +
           "  unusual: image 0: disk size reaches 256 bytes past the end of "
           "track 79\n"},
      {"disk size beyond the only track, track 0", track0_padded,
       "image 0\n"
       "  offset: 0\n"
       "  disk size: 5296\n"
       "  media type: 0x00 (2D)\n"
       "  write protect: 0x00 (off)\n"
       "  name: \"\"\n"
       "  boot label: \"NOT A KNOWN DISK\"\n"
       "  disk: neither\n"
       "  track 0: 16 sectors, R 1-16, N 1\n"
       "  unusual: image 0: disk size reaches 256 bytes past the end of "
       "track 0\n"},
      {"boot record short", short_boot.Build(),
       "image 0\n"
       "  offset: 0\n"
       "  disk size: 348692\n"
       "  media type: 0x00 (2D)\n"
       "  write protect: 0x00 (off)\n"
       "  name: \"\"\n"
       "  boot label: unreadable, track 0 (C0 H0) R1 short, 100 of 256 "
       "bytes\n"
       "  disk: neither\n"
       "  tracks 0-79: 16 sectors, R 1-16, N 1\n"
       "  unusual: image 0 track 0: R1 holds 100 bytes, N 1 means 256\n"},
      {"no track 0", no_track0.Build(),
       "image 0\n"
       "  offset: 0\n"
       "  disk size: 344496\n"
       "  media type: 0x00 (2D)\n"
       "  write protect: 0x00 (off)\n"
       "  name: \"\"\n"
       "  boot label: unreadable, track 0 (C0 H0) R1 missing\n"
       "  disk: neither\n"
       "  tracks 1-79: 16 sectors, R 1-16, N 1\n"
       "  unusual: none\n"},
      {"name with other bytes", odd_name.Build(),
       "image 0\n"
       "  offset: 0\n"
       "  disk size: 348848\n"
       "  media type: 0x00 (2D)\n"
       "  write protect: 0x00 (off)\n"
       "  name: \"DISK~\\x5C\\x82\\xA0\\x7F\"\n"
       "  boot label: \"NOT A KNOWN DISK\"\n"
       "  disk: neither\n" +
           all_tracks + "  unusual: none\n"},
      {"2HD media type", hd.Build(),
       "image 0\n"
       "  offset: 0\n"
       "  disk size: 348848\n"
       "  media type: 0x20 (2HD)\n"
       "  write protect: 0x00 (off)\n"
       "  name: \"\"\n"
       "  boot label: \"NOT A KNOWN DISK\"\n"
       "  disk: neither\n" +
           all_tracks + "  unusual: none\n"},
      {"unknown media type", unknown_type.Build(),
       "image 0\n"
       "  offset: 0\n"
       "  disk size: 348848\n"
       "  media type: 0x30 (unknown)\n"
       "  write protect: 0x00 (off)\n"
       "  name: \"\"\n"
       "  boot label: \"NOT A KNOWN DISK\"\n"
       "  disk: neither\n" +
           all_tracks + "  unusual: none\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const RunResult result = RunOn(c.file);
    EXPECT_EQ(ImageBlock(result.out, 0), c.block);
  }
}

TEST_F(D88InfoTest, FilesWithoutImages) {
  struct Case {
    const char* label;
    std::string file;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"empty file", "",
       "file: in.d88\nfile size: 0\nformat: D88\nimages: 0\n"},
      {"one byte", std::string(1, '\0'),
       "file: in.d88\n"
       "file size: 1\n"
       "format: D88\n"
       "images: 0\n"
       "unusual: the file holds no whole image header\n"},
      {"shorter than a header", std::string(687, '\0'),
       "file: in.d88\n"
       "file size: 687\n"
       "format: D88\n"
       "images: 0\n"
       "unusual: the file holds no whole image header\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(RunOn(c.file).out, c.out);
  }
}

TEST_F(D88InfoTest, AtMost64ImagesAreListed) {
  // 65 images of a header alone, each with the disk size 688.
  std::string header(688, '\0');
  d88test::PutLe32(&header, 28, 688);
  std::string file;
  for (int i = 0; i < 65; ++i) file += header;
  const RunResult result = RunOn(file);
  const std::string head =
      "file: in.d88\n"
      "file size: 44720\n"
      "format: D88\n"
      "images: 64 (no more are listed)\n";
  EXPECT_EQ(result.out.substr(0, head.size()), head);
  EXPECT_EQ(ImageBlock(result.out, 63),
            "image 63\n"
            "  offset: 43344\n"
            "  disk size: 688\n"
            "  media type: 0x00 (2D)\n"
            "  write protect: 0x00 (off)\n"
            "  name: \"\"\n"
            "  boot label: unreadable, track 0 (C0 H0) R1 missing\n"
            "  disk: neither\n"
            "  tracks: none\n"
            "  unusual: image 63: the file goes on 688 bytes after the last "
            "image\n");
  EXPECT_EQ(ImageBlock(result.out, 64), "");
}

// Each row is a command line; the options may stand anywhere before "--".
TEST_F(D88InfoTest, CommandLines) {
  ASSERT_TRUE(d88test::WriteFile(dir_ / "-x.d88", std::string(687, '\0')));
  const std::string usage = "Usage: d88info [--json] FILE...\n";
  const std::string dash_file =
      "file: -x.d88\n"
      "file size: 687\n"
      "format: D88\n"
      "images: 0\n"
      "unusual: the file holds no whole image header\n";
  struct Case {
    const char* label;
    std::vector<std::string> argv;
    int status;
    std::string out;
    std::string err;
  };
  const std::string help =
      usage +
      "Shows what each FILE, a D88 file, a raw 2D image, an ImageDisk file or\n"
      "an HFE file, holds, as d88cut sees it: its images, their header\n"
      "fields, boot labels and tracks, the sectors the dump marks as deleted "
      "or\n"
      "unreadable, the boot program of an X1 disk and the files of a Hu-BASIC\n"
      "disk, whether the six pieces of a Disk A read in full, and where an\n"
      "image departs from its own usual layout.\n"
      "An archive (zip, LZH, 7z, tar) is shown member by member.\n"
      "Writes nothing but the report.\n"
      "\n"
      "  --json     one JSON document for all the files\n"
      "  --help     show this help and exit\n"
      "  --version  show the version and exit\n"
      "  --         end of the options\n";
  const std::vector<Case> cases = {
      {"no argument", {"d88info"}, 1, "", usage},
      {"options alone", {"d88info", "--json", "--"}, 1, "", usage},
      {"help", {"d88info", "--help"}, 0, help, ""},
      {"help among files", {"d88info", "absent.d88", "--help"}, 0, help, ""},
      {"version",
       {"d88info", "--version"},
       0,
       "d88info " D88CUT_VERSION "\n",
       ""},
      {"unknown option",
       {"d88info", "-x"},
       1,
       "",
       "d88info: unknown option: -x\n" + usage},
      {"unknown long option after a file",
       {"d88info", "absent.d88", "--jsn"},
       1,
       "",
       "d88info: unknown option: --jsn\n" + usage},
      {"a file named like an option after --",
       {"d88info", "--", "-x.d88"},
       0,
       dash_file,
       ""},
      {"-- twice: the second is a file",
       {"d88info", "--", "--"},
       1,
       "",
       "d88info: cannot open --\n"},
      {"missing file",
       {"d88info", "absent.d88"},
       1,
       "",
       "d88info: cannot open absent.d88\n"},
      {"missing archive",
       {"d88info", "absent.zip"},
       1,
       "",
       "d88info: cannot open absent.zip\n"},
      {"directory", {"d88info", "."}, 1, "", "d88info: cannot open .\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const RunResult result = RunArgs(c.argv);
    EXPECT_EQ(result.exit_status, c.status);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(d88test::DirContents(dir_.path()).size(), 1u);
  }
}

// Several files are reported in turn, a blank line between them; one that
// cannot be opened is named on standard error and makes the status 1.
TEST_F(D88InfoTest, SeveralFilesOneMissing) {
  ASSERT_TRUE(d88test::WriteFile(dir_ / "a.d88", std::string(687, '\0')));
  ASSERT_TRUE(d88test::WriteFile(dir_ / "b.d88", ""));
  const RunResult result = RunArgs({"d88info", "a.d88", "absent.d88", "b.d88"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.out,
            "file: a.d88\n"
            "file size: 687\n"
            "format: D88\n"
            "images: 0\n"
            "unusual: the file holds no whole image header\n"
            "\n"
            "file: b.d88\n"
            "file size: 0\n"
            "format: D88\n"
            "images: 0\n");
  EXPECT_EQ(result.err, "d88info: cannot open absent.d88\n");
}

#ifndef _WIN32
// A pipe tells no size: d88info reads no report from it and says it cannot
// open it.
TEST_F(D88InfoTest, APipeCannotBeOpened) {
  ASSERT_TRUE(d88test::WriteFile(dir_ / "in.d88", Plain(13).Build()));
  ASSERT_EQ(mkfifo((dir_ / "pipe.d88").c_str(), 0600), 0);
  // The writer waits for a reader, and ends when the reader closes the pipe.
  d88test::RunOptions host;
  host.host_program = true;
  ASSERT_EQ(d88test::Run("/bin/sh",
                         {"sh", "-c", "cat in.d88 >pipe.d88 2>/dev/null &"},
                         dir_.path(), host)
                .exit_status,
            0);
  const RunResult result = RunArgs({"d88info", "pipe.d88"});
  // A writer still waiting is let go.
  const int reader = open((dir_ / "pipe.d88").c_str(), O_RDONLY | O_NONBLOCK);
  if (reader >= 0) close(reader);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "d88info: cannot open pipe.d88\n");
}
#endif  // !_WIN32

TEST_F(D88InfoTest, StandardOutputThatCannotBeWritten) {
#ifdef _WIN32
  GTEST_SKIP() << "needs /dev/full and pseudo-terminals";
#else
  struct stat info;
  if (stat("/dev/full", &info) != 0) GTEST_SKIP() << "no /dev/full";
  ASSERT_TRUE(d88test::WriteFile(dir_ / "in.d88", d88test::SampleFile()));
  d88test::RunOptions full;
  full.stdout_path = "/dev/full";
  const std::vector<std::vector<std::string> > full_lines = {
      {"d88info", "in.d88"}, {"d88info", "--json", "in.d88"}};
  for (const std::vector<std::string>& line : full_lines) {
    SCOPED_TRACE(line[1]);
    const d88test::RunResult result =
        d88test::Run(D88INFO_BINARY, line, dir_.path(), full);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, "d88info: cannot write standard output\n");
  }
  // On a terminal whose other side has closed the lines fail as they are
  // written, and the final flush has nothing left to fail on.
  d88test::RunOptions hung_up;
  hung_up.stdout_hung_up_terminal = true;
  const std::vector<std::vector<std::string> > lines = {
      {"d88info", "in.d88"},
      {"d88info", "--json", "in.d88"},
      {"d88info", "--help"}};
  for (const std::vector<std::string>& line : lines) {
    SCOPED_TRACE(line[1]);
    const d88test::RunResult result =
        d88test::Run(D88INFO_BINARY, line, dir_.path(), hung_up);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, "d88info: cannot write standard output\n");
  }
#endif
}

// The real files, written by other projects' tools, keep their own usual
// layout, and the files of the two Hu-BASIC disks among them are listed.  One
// of them says media type 0x00 (2D) on a disk of 2HD tracks: that one finding
// is what the file holds, and nothing else.
TEST_F(D88InfoTest, RealFilesKeepTheirUsualLayout) {
  const std::string real = std::string(D88CUT_FIXTURES_DIR) + "/real";
  struct stat info;
  if (stat(real.c_str(), &info) != 0) GTEST_SKIP() << "no real D88 files";
  const std::string std2d = "  tracks 0-79: 16 sectors, R 1-16, N 1\n";
  struct Case {
    const char* file;
    std::string header;  // from "file size:" to "name:"
    std::string rest;    // after the boot label line
  };
  const std::string d2d =
      "file size: 348848\n"
      "format: D88\n"
      "images: 1\n"
      "\n"
      "image 0\n"
      "  offset: 0\n"
      "  disk size: 348848\n"
      "  media type: 0x00 (2D)\n"
      "  write protect: 0x00 (off)\n";
  // Both Hu-BASIC disks: the FAT (track 0 R15) starts 01 8F, and each file
  // takes one cluster.
  const std::string sos_date = ", load 0x3000, exec 0x3000, 2023-03-10 Fri ";
  const Case cases[] = {
      {"basic-2d.d88", d2d + "  name: \"by_github_ORYZAP\"\n",
       "  disk: neither\n" + std2d +
           "  files: 2, Hu-BASIC 2D layout\n"
           "    ----B- \"StopTheClock.Bas\", 1346 bytes, load 0x0000, exec "
           "0x0000, 2022-02-02 Wed 21:33, track 2; as \"StopTheClock.Bas\", "
           "1346 bytes\n"
           "    ---A-- \"StopTheClock.Asc\", size not stated, load 0x0000, "
           "exec 0x0000, 2022-02-02 Wed 21:42, track 3; as "
           "\"StopTheClock.Asc\", 1426 bytes\n"
           "  unusual: none\n"},
      {"sos-2d.d88", d2d + "  name: \"\"\n",
       "  disk: neither\n" + std2d + "  files: 12, Hu-BASIC 2D layout\n" +
           "    -----X \"testPause.bin\", 54 bytes" + sos_date +
           "19:00, track 2; as \"testPause.bin\", 54 bytes\n" +
           "    -----X \"testWopen.bin\", 1037 bytes" + sos_date +
           "19:00, track 3; as \"testWopen.bin\", 1037 bytes\n" +
           "    -----X \"testRopen.bin\", 154 bytes" + sos_date +
           "19:00, track 4; as \"testRopen.bin\", 154 bytes\n" +
           "    -----X \"testCTC.bin\", 251 bytes, load 0x8000, exec 0x8000, "
           "2023-03-10 Fri 19:00, track 5; as \"testCTC.bin\", 251 bytes\n" +
           "    -----X \"test8255.bin\", 75 bytes" + sos_date +
           "19:00, track 6; as \"test8255.bin\", 75 bytes\n" +
           "    -----X \"testPad.bin\", 71 bytes" + sos_date +
           "19:00, track 7; as \"testPad.bin\", 71 bytes\n" +
           "    -----X \"testASCII.bin\", 295 bytes" + sos_date +
           "19:00, track 8; as \"testASCII.bin\", 295 bytes\n" +
           "    -----X \"testBatErr.bin\", 30 bytes" + sos_date +
           "19:00, track 9; as \"testBatErr.bin\", 30 bytes\n" +
           "    -----X \"testGetL.bin\", 49 bytes" + sos_date +
           "19:00, track 10; as \"testGetL.bin\", 49 bytes\n" +
           "    -----X \"testFLGet.bin\", 34 bytes" + sos_date +
           "19:01, track 11; as \"testFLGet.bin\", 34 bytes\n" +
           "    -----X \"testGRAM.bin\", 228 bytes" + sos_date +
           "19:01, track 12; as \"testGRAM.bin\", 228 bytes\n" +
           "    -----X \"testMZ700.bin\", 228 bytes, load 0x3000, exec "
           "0x3000, 2023-03-09 Thu 04:08, track 13; as \"testMZ700.bin\", 228 "
           "bytes\n" +
           "  unusual: none\n"},
      {"demo-2d.d77", d2d + "  name: \"D77IMG\"\n",
       "  disk: neither\n" + std2d + "  unusual: none\n"},
      {"mz-2dd-16x256.d88",
       "file size: 697008\n"
       "format: D88\n"
       "images: 1\n"
       "\n"
       "image 0\n"
       "  offset: 0\n"
       "  disk size: 697008\n"
       "  media type: 0x10 (2DD)\n"
       "  write protect: 0x00 (off)\n"
       "  name: \"\"\n",
       "  disk: neither\n"
       "  tracks 0-159: 16 sectors, R 1-16, N 1\n"
       "  unusual: none\n"},
      {"towns-2hd-media00-wp.d77",
       "file size: 1281968\n"
       "format: D88\n"
       "images: 1\n"
       "\n"
       "image 0\n"
       "  offset: 0\n"
       "  disk size: 1281968\n"
       "  media type: 0x00 (2D)\n"
       "  write protect: 0x10 (on)\n"
       "  name: \"D77_DISK\"\n",
       "  disk: neither\n"
       "  tracks 0-153: 8 sectors, R 1-8, N 3\n"
       "  unusual: image 0: media type 0x00 (2D), but most tracks hold 8 x "
       "1024 bytes, as on a 2HD disk\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Run in the fixtures folder on the bare name, so that the report's
    // file line is the same wherever the checkout lies (a non-ASCII
    // directory would be escaped in it).
    const RunResult result =
        d88test::Run(D88INFO_BINARY, {"d88info", c.file}, real);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.err, "");
    // The boot label is whatever the disk's own boot code holds (or none,
    // where R1 of track 0 is not a 256-byte sector): only its form is
    // checked, 16 bytes between quotes, escaped or not.
    const std::string label_start = "  boot label: ";
    const size_t label = result.out.find(label_start);
    ASSERT_NE(label, std::string::npos);
    const size_t label_end = result.out.find('\n', label);
    const std::string label_line =
        result.out.substr(label, label_end + 1 - label);
    if (label_line !=
        "  boot label: unreadable, track 0 (C0 H0) R1 missing\n") {
      EXPECT_EQ(label_line.substr(label_start.size(), 1), "\"");
      EXPECT_EQ(EscapedLength(label_line.substr(
                    label_start.size() + 1,
                    label_line.size() - 3 - label_start.size())),
                16u);
      EXPECT_EQ(label_line.substr(label_line.size() - 2), "\"\n");
    }
    EXPECT_EQ(result.out.substr(0, label) + result.out.substr(label_end + 1),
              std::string("file: ") + c.file + "\n" + c.header + c.rest);
  }
}

}  // namespace
