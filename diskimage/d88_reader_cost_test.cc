// SPDX-License-Identifier: MIT
// The reader's cost model, as its header states it, over a stream that
// counts what is asked of it: after SelectImage a track's sector headers
// come from the file once, a span is read ahead in one go where it lies in
// one piece, and a walk of every track reads the image once, without a seek.
// Nothing here is timed.  The counting stream is glibc's fopencookie, and
// read calls are counted by Linux; other systems build no test from this
// file.

#include <cstdio>  // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__) && defined(__linux__)

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "diskimage/d88_reader.h"
#include "gtest/gtest.h"
#include "testutil/d88_builder.h"
#include "testutil/imd_builder.h"
#include "testutil/test_files.h"

namespace {

using d88test::ImageBuilder;
using diskimage::D88Reader;

// A file in memory that counts, for each byte, how often it was read, and
// the seeks that moved the position.  Unbuffered, the stream hands each byte
// the reader asks for to Read, so the counts are the reader's own.
struct CountingFile {
  std::string bytes;
  size_t pos = 0;
  std::vector<int> times_read;
  int moves = 0;

  // Forgets what was counted so far.
  void Reset() {
    times_read.assign(bytes.size(), 0);
    moves = 0;
  }
  size_t BytesRead() const {
    size_t total = 0;
    for (const int times : times_read) total += static_cast<size_t>(times);
    return total;
  }
  int MostReadsOfAByte() const {
    int most = 0;
    for (const int times : times_read) most = times > most ? times : most;
    return most;
  }

  static ssize_t Read(void* cookie, char* dest, size_t size) {
    CountingFile* file = static_cast<CountingFile*>(cookie);
    size_t got = 0;
    while (got < size && file->pos < file->bytes.size()) {
      dest[got++] = file->bytes[file->pos];
      ++file->times_read[file->pos++];
    }
    return static_cast<ssize_t>(got);
  }
  static int Seek(void* cookie, off64_t* offset, int whence) {
    CountingFile* file = static_cast<CountingFile*>(cookie);
    const off64_t base = whence == SEEK_SET ? 0
                         : whence == SEEK_CUR
                             ? static_cast<off64_t>(file->pos)
                             : static_cast<off64_t>(file->bytes.size());
    const off64_t to = base + *offset;
    if (to < 0) return -1;
    if (static_cast<size_t>(to) != file->pos) ++file->moves;
    file->pos = static_cast<size_t>(to);
    *offset = to;
    return 0;
  }

  // A stream over this file, unbuffered; the reader that takes it closes it.
  std::FILE* Open() {
    Reset();
    cookie_io_functions_t io = {Read, nullptr, Seek, nullptr};
    std::FILE* stream = fopencookie(this, "rb", io);
    if (stream != nullptr) std::setvbuf(stream, nullptr, _IONBF, 0);
    return stream;
  }
};

// Bytes of a 16 x 256 track: 16 records of a 16-byte header and 256 bytes.
constexpr size_t kRecordBytes = 16 + 256;
constexpr size_t kTrackBytes = 16 * kRecordBytes;
constexpr size_t kImageBytes = 688 + 80 * kTrackBytes;

class ReaderCostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string image = ImageBuilder::Standard2D(3).Build();
    ASSERT_EQ(image.size(), kImageBytes);
    file_.bytes = image + image;
    ASSERT_TRUE(reader_.OpenStream(file_.Open(), "two.d88"));
    ASSERT_EQ(reader_.GetImageCount(), 2);
  }

  void ListEveryTrack() {
    for (int t = 0; t < diskimage::kTrackCount; ++t) {
      uint8_t ids[4 * 64];
      reader_.GetSectorIds(t, ids, sizeof(ids));
    }
  }

  CountingFile file_;
  D88Reader reader_;
};

TEST_F(ReaderCostTest, AWalkOfEveryTrackReadsTheImageOnceWithoutASeek) {
  for (int image = 0; image < 2; ++image) {
    SCOPED_TRACE(image);
    ASSERT_TRUE(reader_.SelectImage(image));
    file_.Reset();
    ListEveryTrack();
    // Everything after the header, which SelectImage has read; image 1
    // follows image 0, so its walk too goes on where the stream stands.
    EXPECT_EQ(file_.BytesRead(), kImageBytes - 688);
    EXPECT_EQ(file_.MostReadsOfAByte(), 1);
    EXPECT_EQ(file_.moves, 0);

    // Every header is known now: the listings again read nothing.
    file_.Reset();
    ListEveryTrack();
    for (int t = 0; t < 80; ++t) {
      diskimage::SectorRecord records[16];
      int64_t end = 0;
      EXPECT_EQ(reader_.ListTrack(t, records, 16, &end), 16);
      EXPECT_EQ(reader_.GetTrackEnd(t), end);
    }
    EXPECT_EQ(file_.BytesRead(), 0u);
    EXPECT_EQ(file_.moves, 0);
  }
}

TEST_F(ReaderCostTest, ASpanIsReadAheadInOneGo) {
  // The cut table's spans: each starts at sector `r` of `track` and runs on
  // over R 1 to 16 of the following tracks, all of them present and laid
  // out one after the other.
  struct Span {
    int track, r, sectors;
  };
  const Span spans[] = {{0, 2, 55},  {67, 5, 48}, {45, 1, 8},
                        {3, 9, 144}, {42, 1, 48}, {70, 5, 136}};
  for (const Span& span : spans) {
    SCOPED_TRACE(span.track);
    ASSERT_TRUE(reader_.SelectImage(0));
    reader_.SetSectorRange(1, 16);
    file_.Reset();
    std::vector<uint8_t> dest(static_cast<size_t>(span.sectors) * 256);
    ASSERT_EQ(
        reader_.ReadSectors(span.track, span.track / 2, span.track % 2, span.r,
                            1, dest.data(), static_cast<int>(dest.size())),
        static_cast<int>(dest.size()));
    // One run of bytes: from the first record of the span's first track
    // (the records before the span are walked to find it) through the
    // header after the span, each byte once, with at most the one seek to
    // its start (none for track 0, right after the header).
    EXPECT_EQ(
        file_.BytesRead(),
        static_cast<size_t>(span.r - 1 + span.sectors) * kRecordBytes + 16);
    EXPECT_EQ(file_.MostReadsOfAByte(), 1);
    EXPECT_EQ(file_.moves, span.track == 0 ? 0 : 1);
  }
}

// An ImageDisk file has no track table: SelectImage reads it whole, once,
// and walks its records from memory, so a Disk A's cut reads nothing more.
// Only the four bytes of the signature, which Open looks at, are read twice.
TEST(ImageDiskCostTest, ACutReadsTheFileOnce) {
  CountingFile file;
  file.bytes = d88test::ImageDisk(d88test::SampleDiskA());
  D88Reader reader;
  ASSERT_TRUE(reader.OpenStream(file.Open(), "disk.imd"));
  ASSERT_EQ(reader.GetFormat(), diskimage::ImageFormat::kImageDisk);
  ASSERT_TRUE(reader.SelectImage(0));
  reader.SetSectorRange(1, 16);
  struct Span {
    int track, r, sectors;
  };
  const Span spans[] = {{0, 1, 1},   {0, 2, 55},  {67, 5, 48}, {45, 1, 8},
                        {3, 9, 144}, {42, 1, 48}, {70, 5, 136}};
  std::vector<uint8_t> dest(144 * 256);
  for (const Span& span : spans) {
    ASSERT_EQ(reader.ReadSectors(span.track, span.track / 2, span.track % 2,
                                 span.r, 1, dest.data(), span.sectors * 256),
              span.sectors * 256)
        << span.track;
  }
  EXPECT_EQ(file.BytesRead(), file.bytes.size() + 4);
  for (size_t i = 0; i < file.bytes.size(); ++i) {
    ASSERT_EQ(file.times_read[i], i < 4 ? 2 : 1) << "byte " << i;
  }
}

// A raw 2D image's tracks start every 4096 bytes: a lookup reads ahead on to
// the start of the first track at least 128 KiB on, or, near the image's
// end, to that end.
TEST(Raw2DCostTest, ALookupReadsOnToATrackStart) {
  struct Case {
    const char* what;
    int track, r;
    size_t first, end;  // the bytes read: [first, end)
  };
  const Case cases[] = {
      {"from R2 of track 0 to track 33", 0, 2, 256, 135168},
      {"from track 1 to track 33", 1, 1, 4096, 135168},
      {"from track 50 to the end", 50, 1, 204800, 327680},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    CountingFile file;
    file.bytes = ImageBuilder::Standard2D(3).BuildRaw2D();
    D88Reader reader;
    ASSERT_TRUE(reader.OpenStream(file.Open(), "disk.2d"));
    ASSERT_TRUE(reader.SelectImage(0));
    file.Reset();
    uint8_t sector[256];
    ASSERT_EQ(reader.ReadSector(row.track, row.track / 2, row.track % 2, row.r,
                                1, sector, 256),
              256);
    EXPECT_EQ(file.BytesRead(), row.end - row.first);
    EXPECT_EQ(file.times_read[row.first], 1);
    EXPECT_EQ(file.times_read[row.end - 1], 1);
  }
}

// Read calls the process made so far, from Linux's /proc/self/io; -1 where
// it cannot be read.  Reading it costs one read call, counted by the next.
long ReadCallsSoFar() {
  const int fd = open("/proc/self/io", O_RDONLY);
  if (fd < 0) return -1;
  char text[1024];
  const ssize_t got = read(fd, text, sizeof(text) - 1);
  close(fd);
  if (got <= 0) return -1;
  text[got] = '\0';
  const char* field = std::strstr(text, "syscr: ");
  return field == nullptr ? -1 : std::strtol(field + 7, nullptr, 10);
}

// Open makes its file unbuffered, so each read of the reader is one read
// call of the process.  A span that starts at R1 is read in one; one that
// starts further on in two, one after the other: what is read ahead counts
// from the track's first record, which the lookup walks past.
TEST(ReaderReadCallsTest, ASpanIsReadInOneOrTwoCalls) {
  ASSERT_GE(ReadCallsSoFar(), 0) << "no /proc/self/io";
  d88test::TempDir dir;
  ASSERT_TRUE(
      d88test::WriteFile(dir / "in.d88", ImageBuilder::Standard2D(3).Build()));
  D88Reader reader;
  ASSERT_TRUE(reader.Open((dir / "in.d88").c_str()));
  struct Span {
    int track, r, sectors;
    long calls;
  };
  const Span spans[] = {{0, 2, 55, 2},  {67, 5, 48, 2}, {45, 1, 8, 1},
                        {3, 9, 144, 2}, {42, 1, 48, 1}, {70, 5, 136, 2}};
  std::vector<uint8_t> dest(144 * 256);
  for (const Span& span : spans) {
    SCOPED_TRACE(span.track);
    ASSERT_TRUE(reader.SelectImage(0));
    reader.SetSectorRange(1, 16);
    const long before = ReadCallsSoFar();
    ASSERT_EQ(reader.ReadSectors(span.track, span.track / 2, span.track % 2,
                                 span.r, 1, dest.data(), span.sectors * 256),
              span.sectors * 256);
    EXPECT_EQ(ReadCallsSoFar() - before - 1, span.calls);
  }
}

}  // namespace

#endif  // __GLIBC__ && __linux__
