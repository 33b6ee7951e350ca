// SPDX-License-Identifier: MIT
// Unit tests of D88Reader.  Every fixture is built with the test-side D88
// builder, which knows the file layout independently of the reader; the real
// files of the shared fixtures are read when they are present.

#include "diskimage/d88_reader.h"

#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testutil/d88_builder.h"
#include "testutil/test_files.h"

namespace {

using d88test::Concat;
using d88test::ImageBuilder;
using d88test::PatternData;
using d88test::Sector;
using d88test::TempDir;
using diskimage::D88Reader;

// The byte every destination buffer starts filled with, so that bytes the
// reader must leave alone can be told from bytes it wrote.
constexpr char kUntouched = '\x5A';

uint8_t* Bytes(std::string* s) { return reinterpret_cast<uint8_t*>(&(*s)[0]); }

// A buffer of `size` untouched bytes.
std::string Untouched(size_t size) { return std::string(size, kUntouched); }

// What a buffer of `size` bytes holds after the reader wrote `written` at its
// start and nothing else.
std::string Filled(const std::string& written, size_t size) {
  return written + Untouched(size - written.size());
}

// An image with no tracks: just the 688-byte header, disk size 688.
std::string HeaderOnly(const std::string& name) {
  return ImageBuilder().SetName(name).Build();
}

// `image` with its disk size field overwritten.
std::string WithDiskSize(std::string image, uint32_t size) {
  d88test::PutLe32(&image, 28, size);
  return image;
}

// `image` with the track table entry of track index `track` overwritten.
std::string WithTrackOffset(std::string image, int track, uint32_t offset) {
  d88test::PutLe32(&image, 32 + 4 * static_cast<size_t>(track), offset);
  return image;
}

// The sector records of `sectors` as they stand in a track, with no image
// header before them.
std::string TrackRecords(std::vector<Sector> sectors) {
  return ImageBuilder().SetTrack(0, std::move(sectors)).Build().substr(688);
}

// A record with ID (c, h, r, n) and 128 << n bytes of data that depend on
// its track index (2c + h) and R.
Sector Rec(int c, int h, int r, int n) {
  Sector s;
  s.c = static_cast<uint8_t>(c);
  s.h = static_cast<uint8_t>(h);
  s.r = static_cast<uint8_t>(r);
  s.n = static_cast<uint8_t>(n);
  s.data = PatternData(7, 2 * c + h, r, 128 << n);
  return s;
}

// Sector IDs as GetSectorIds writes them, four bytes per record.
std::string Ids(const std::vector<std::vector<int>>& ids) {
  std::string out;
  for (const std::vector<int>& id : ids) {
    for (int byte : id) out += static_cast<char>(byte);
  }
  return out;
}

// The IDs of a standard track: R 1 to 16, N 1.
std::string StandardIds(int c, int h) {
  std::vector<std::vector<int>> ids;
  for (int r = 1; r <= 16; ++r) ids.push_back({c, h, r, 1});
  return Ids(ids);
}

class ReaderTest : public ::testing::Test {
 protected:
  // Stores `bytes` in a new file of the scratch directory; returns its path.
  std::string Write(const std::string& bytes) {
    const std::string path =
        dir_ / ("disk" + std::to_string(files_++) + ".d88");
    // An empty path stops the caller at its ASSERT on Open.
    if (!d88test::WriteFile(path, bytes)) return std::string();
    return path;
  }

  TempDir dir_;
  int files_ = 0;
};

class ReaderDirectoryTest : public ReaderTest {};
class ReaderImageTest : public ReaderTest {};
class ReaderSectorTest : public ReaderTest {};
class ReaderSpanTest : public ReaderTest {};
class ReaderSectorIdsTest : public ReaderTest {};

// ---------------------------------------------------------------------------
// Open and the image directory.

TEST_F(ReaderDirectoryTest, ListsImagesWhereTheDiskSizesSay) {
  // Three images of different sizes: 5,040, 960 and 688 bytes.
  const std::string a = ImageBuilder()
                            .SetName("A")
                            .SetTrack(0, d88test::StandardTrack(1, 0))
                            .Build();
  const std::string b =
      ImageBuilder().SetName("B").SetTrack(0, {Rec(0, 0, 1, 1)}).Build();
  const std::string c = HeaderOnly("C");
  ASSERT_EQ(a.size(), 5040u);
  ASSERT_EQ(b.size(), 960u);

  std::string sixty_five;
  std::vector<std::string> first_sixty_four;
  for (int i = 0; i < 65; ++i) {
    const std::string name = "IMAGE " + std::to_string(i);
    sixty_five += HeaderOnly(name);
    if (i < 64) first_sixty_four.push_back(name);
  }

  struct Case {
    const char* label;
    std::string bytes;
    std::vector<std::string> names;  // of the images listed, in file order
  };
  const std::vector<Case> cases = {
      {"empty file", "", {}},
      {"687 bytes", a.substr(0, 687), {}},
      {"one image", a, {"A"}},
      {"one image, then 687 bytes of another", a + b.substr(0, 687), {"A"}},
      {"three images", a + b + c, {"A", "B", "C"}},
      {"65 images", sixty_five, first_sixty_four},
      // Disk size 0: the image would be listed again and again.
      {"disk size 0", WithDiskSize(a, 0) + b, {"A"}},
      {"disk size 0 on the second image",
       a + WithDiskSize(b, 0) + c,
       {"A", "B"}},
      {"disk size past the end of the file",
       WithDiskSize(a, 100000) + b,
       {"A"}},
      {"negative disk size", WithDiskSize(a, 0xFFFFFF00u) + b, {"A"}},
      // B's disk size leads back to offset 0, where A lies.
      {"second image leads back to the first",
       a + WithDiskSize(b, 0u - 5040u) + c,
       {"A", "B"}},
      // The third image would start at 5,040 + 2^31: a negative offset.
      {"third image past 2 GiB",
       a + WithDiskSize(b, 0x80000000u) + c,
       {"A", "B"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    D88Reader reader;
    ASSERT_TRUE(reader.Open(Write(test.bytes).c_str()));
    const int count = static_cast<int>(test.names.size());
    EXPECT_EQ(reader.GetImageCount(), count);
    for (int i = 0; i < count; ++i) {
      SCOPED_TRACE("image " + std::to_string(i));
      EXPECT_TRUE(reader.SelectImage(i));
      EXPECT_EQ(std::string(reader.GetImageName()), test.names[i]);
    }
    EXPECT_FALSE(reader.SelectImage(count));
  }
}

TEST_F(ReaderDirectoryTest, TrackOffsetsCountFromTheirOwnImage) {
  ImageBuilder first = ImageBuilder::Standard2D(1);
  ImageBuilder second = ImageBuilder::Standard2D(2);
  ImageBuilder third;  // no tracks at all
  D88Reader reader;
  ASSERT_TRUE(reader.Open(
      Write(first.Build() + second.Build() + third.Build()).c_str()));
  ASSERT_EQ(reader.GetImageCount(), 3);

  struct Case {
    int image;
    std::string data;  // of track 5, R 9
  };
  const std::vector<Case> cases = {
      {0, first.SectorData(5, 9)}, {1, second.SectorData(5, 9)}, {2, ""}};
  for (const Case& test : cases) {
    SCOPED_TRACE("image " + std::to_string(test.image));
    ASSERT_TRUE(reader.SelectImage(test.image));
    std::string dest = Untouched(256);
    EXPECT_EQ(reader.ReadSector(5, 2, 1, 9, 1, Bytes(&dest), 256),
              static_cast<int>(test.data.size()));
    EXPECT_EQ(dest, Filled(test.data, 256));
  }
}

TEST_F(ReaderDirectoryTest, OpenFailsOnAPathThatCannotBeRead) {
  struct Case {
    const char* label;
    std::string path;
  };
  const std::vector<Case> cases = {{"missing file", dir_ / "missing.d88"},
                                   {"directory", dir_.path()}};
  const std::string two_images = HeaderOnly("A") + HeaderOnly("B");
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    D88Reader reader;
    ASSERT_TRUE(reader.Open(Write(two_images).c_str()));
    ASSERT_EQ(reader.GetImageCount(), 2);
    EXPECT_FALSE(reader.Open(test.path.c_str()));
    EXPECT_EQ(reader.GetImageCount(), 0);
    EXPECT_FALSE(reader.SelectImage(0));
  }
}

// A stream over `bytes` (a temporary file, standard C), positioned at its
// end; null when it cannot be made.
std::FILE* StreamOver(const std::string& bytes) {
  std::FILE* stream = std::tmpfile();
  if (stream == nullptr) return nullptr;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) {
    std::fclose(stream);
    return nullptr;
  }
  return stream;
}

TEST_F(ReaderDirectoryTest, OpenStreamListsAsOpenDoes) {
  ImageBuilder a = ImageBuilder::Standard2D(1);
  a.SetName("A");
  const std::string bytes = a.Build() + HeaderOnly("B");
  D88Reader reader;
  std::FILE* stream = StreamOver(bytes);
  ASSERT_NE(stream, nullptr);
  ASSERT_TRUE(reader.OpenStream(stream, "disk.d88"));
  EXPECT_EQ(reader.GetFormat(), diskimage::ImageFormat::kD88);
  ASSERT_EQ(reader.GetImageCount(), 2);
  EXPECT_EQ(reader.GetImageOffset(1), static_cast<int>(a.Build().size()));
  ASSERT_TRUE(reader.SelectImage(0));
  EXPECT_EQ(std::string(reader.GetImageName()), "A");
  std::string dest = Untouched(256);
  EXPECT_EQ(reader.ReadSector(5, 2, 1, 9, 1, Bytes(&dest), 256), 256);
  EXPECT_EQ(dest, a.SectorData(5, 9));

  // A null name reads the stream as a D88 file; a null stream fails and
  // leaves no file open.
  stream = StreamOver(bytes);
  ASSERT_NE(stream, nullptr);
  ASSERT_TRUE(reader.OpenStream(stream, nullptr));
  EXPECT_EQ(reader.GetImageCount(), 2);
  EXPECT_FALSE(reader.OpenStream(nullptr, "disk.d88"));
  EXPECT_EQ(reader.GetImageCount(), 0);
  EXPECT_EQ(reader.GetFormat(), diskimage::ImageFormat::kNone);
  EXPECT_FALSE(reader.SelectImage(0));
}

TEST_F(ReaderDirectoryTest, OpenReplacesTheFileOpenedBefore) {
  ImageBuilder a = ImageBuilder::Standard2D(1);
  a.SetName("DISK A");
  ImageBuilder b = ImageBuilder::Standard2D(2);
  b.SetName("DISK B");
  D88Reader reader;
  ASSERT_TRUE(reader.Open(Write(a.Build() + HeaderOnly("A2")).c_str()));
  ASSERT_EQ(reader.GetImageCount(), 2);
  ASSERT_TRUE(reader.SelectImage(0));

  ASSERT_TRUE(reader.Open(Write(b.Build()).c_str()));
  EXPECT_EQ(reader.GetImageCount(), 1);
  EXPECT_FALSE(reader.SelectImage(1));
  ASSERT_TRUE(reader.SelectImage(0));
  EXPECT_EQ(std::string(reader.GetImageName()), "DISK B");
  std::string dest = Untouched(256);
  EXPECT_EQ(reader.ReadSector(0, 0, 0, 1, 1, Bytes(&dest), 256), 256);
  EXPECT_EQ(dest, b.SectorData(0, 1));
}

TEST_F(ReaderDirectoryTest, OpenKeepsTheCurrentImageUntilSelectImage) {
  ImageBuilder a;
  a.SetName("DISK A").SetMediaType(0x20).SetTrack(0,
                                                  d88test::StandardTrack(1, 0));
  // B has no track 0; its track 1 lies where A's track 0 does.
  ImageBuilder b;
  b.SetName("DISK B").SetMediaType(0x10).SetTrack(1,
                                                  d88test::StandardTrack(2, 1));
  D88Reader reader;
  ASSERT_TRUE(reader.Open(Write(a.Build()).c_str()));
  ASSERT_TRUE(reader.SelectImage(0));

  ASSERT_TRUE(reader.Open(Write(b.Build()).c_str()));
  EXPECT_EQ(std::string(reader.GetImageName()), "DISK A");
  EXPECT_EQ(reader.GetMediaType(), 32);
  // A's track table still applies, now to B's bytes.
  std::string ids = Untouched(64);
  EXPECT_EQ(reader.GetSectorIds(0, Bytes(&ids), 64), 64);
  EXPECT_EQ(ids, StandardIds(0, 1));

  ASSERT_TRUE(reader.SelectImage(0));
  EXPECT_EQ(std::string(reader.GetImageName()), "DISK B");
  EXPECT_EQ(reader.GetMediaType(), 16);
  EXPECT_EQ(reader.GetSectorIds(0, Bytes(&ids), 64), 0);
}

TEST_F(ReaderDirectoryTest, OpenWithNullClosesTheFile) {
  ImageBuilder a = ImageBuilder::Standard2D(1);
  a.SetName("DISK A").SetMediaType(0x20);
  D88Reader reader;
  ASSERT_TRUE(reader.Open(Write(a.Build()).c_str()));
  ASSERT_TRUE(reader.SelectImage(0));

  EXPECT_TRUE(reader.Open(nullptr));
  EXPECT_EQ(reader.GetImageCount(), 0);
  EXPECT_EQ(reader.GetMediaType(), -1);
  EXPECT_EQ(std::string(reader.GetImageName()), "DISK A");
  // With no file, SelectImage does not even reset the image.
  EXPECT_FALSE(reader.SelectImage(0));
  EXPECT_EQ(std::string(reader.GetImageName()), "DISK A");
  std::string dest = Untouched(512);
  EXPECT_EQ(reader.ReadSector(0, 0, 0, 1, 1, Bytes(&dest), 256), 0);
  EXPECT_EQ(reader.ReadSectors(0, 0, 0, 1, 1, Bytes(&dest), 512), 0);
  EXPECT_EQ(reader.GetSectorIds(0, Bytes(&dest), 64), 0);
  EXPECT_EQ(dest, Untouched(512));

  EXPECT_TRUE(reader.Open(nullptr));  // closing twice is harmless
}

TEST_F(ReaderDirectoryTest, NewReaderHasNothingToRead) {
  D88Reader reader;
  EXPECT_EQ(reader.GetImageCount(), 0);
  EXPECT_EQ(reader.GetMediaType(), -1);
  EXPECT_EQ(std::string(reader.GetImageName()), "");
  EXPECT_FALSE(reader.SelectImage(0));
  EXPECT_EQ(reader.GetMediaType(), -1);
  std::string dest = Untouched(256);
  EXPECT_EQ(reader.ReadSector(0, 0, 0, 1, 1, Bytes(&dest), 256), 0);
  EXPECT_EQ(reader.GetSectorIds(0, Bytes(&dest), 64), 0);
  EXPECT_EQ(dest, Untouched(256));
}

// ---------------------------------------------------------------------------
// SelectImage: name, media type, reset.

TEST_F(ReaderImageTest, NameIsAtMostSixteenBytesUpToTheFirstNul) {
  struct Case {
    const char* label;
    std::string name_field;
    std::string name;
  };
  const std::vector<Case> cases = {
      {"empty", "", ""},
      {"short", "DISK 1", "DISK 1"},
      {"16 bytes", "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
      {"17 bytes", "ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOP"},
      {"NUL inside", std::string("AB\0CD", 5), "AB"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    // A 16-byte name is selected first: none of it may show in the next.
    D88Reader reader;
    ASSERT_TRUE(reader.Open(
        Write(HeaderOnly("ZZZZZZZZZZZZZZZZ") + HeaderOnly(test.name_field))
            .c_str()));
    ASSERT_TRUE(reader.SelectImage(0));
    ASSERT_TRUE(reader.SelectImage(1));
    EXPECT_EQ(std::string(reader.GetImageName()), test.name);
  }
}

TEST_F(ReaderImageTest, MediaTypeIsTheUnsignedByte27) {
  struct Case {
    uint8_t byte;
    int media_type;
  };
  const std::vector<Case> cases = {
      {0x00, 0}, {0x20, 32}, {0x30, 48}, {0xFF, 255}};
  for (const Case& test : cases) {
    SCOPED_TRACE("media type byte " + std::to_string(test.byte));
    D88Reader reader;
    ASSERT_TRUE(reader.Open(
        Write(ImageBuilder().SetMediaType(test.byte).Build()).c_str()));
    EXPECT_EQ(reader.GetMediaType(), -1);  // nothing selected yet
    ASSERT_TRUE(reader.SelectImage(0));
    EXPECT_EQ(reader.GetMediaType(), test.media_type);
  }
}

TEST_F(ReaderImageTest, BadIndexLeavesNoImageSelected) {
  ImageBuilder a = ImageBuilder::Standard2D(1);
  a.SetName("DISK A").SetMediaType(0x20);
  const std::string path = Write(a.Build() + HeaderOnly("B"));
  for (int index : {-1, 2, 64, INT_MIN, INT_MAX}) {
    SCOPED_TRACE("index " + std::to_string(index));
    D88Reader reader;
    ASSERT_TRUE(reader.Open(path.c_str()));
    ASSERT_TRUE(reader.SelectImage(0));
    EXPECT_FALSE(reader.SelectImage(index));
    EXPECT_EQ(std::string(reader.GetImageName()), "");
    EXPECT_EQ(reader.GetMediaType(), -1);
    std::string dest = Untouched(256);
    EXPECT_EQ(reader.ReadSector(0, 0, 0, 1, 1, Bytes(&dest), 256), 0);
    EXPECT_EQ(reader.GetSectorIds(0, Bytes(&dest), 64), 0);
    EXPECT_EQ(dest, Untouched(256));
  }
}

TEST_F(ReaderImageTest, HeaderCutOffSinceOpenIsNotSelected) {
  const std::string first = HeaderOnly("FIRST");
  const std::string path = Write(first + HeaderOnly("SECOND"));
  D88Reader reader;
  ASSERT_TRUE(reader.Open(path.c_str()));
  ASSERT_EQ(reader.GetImageCount(), 2);
  // The second header loses its last byte while the file is open.
  ASSERT_TRUE(
      d88test::WriteFile(path, first + HeaderOnly("SECOND").substr(0, 687)));

  EXPECT_FALSE(reader.SelectImage(1));
  EXPECT_EQ(std::string(reader.GetImageName()), "");
  EXPECT_EQ(reader.GetMediaType(), -1);
  EXPECT_TRUE(reader.SelectImage(0));
  EXPECT_EQ(std::string(reader.GetImageName()), "FIRST");
}

// ---------------------------------------------------------------------------
// ReadSector.

TEST_F(ReaderSectorTest, FindsTheRecordWithExactlyTheId) {
  ImageBuilder image;
  image.SetTrack(0, d88test::StandardTrack(1, 0));
  // R out of order.
  image.SetTrack(1, {Rec(0, 1, 3, 1), Rec(0, 1, 1, 1), Rec(0, 1, 2, 1)});
  // The second record says the track holds two records: the third is past
  // the end of the track, whatever the first says.
  image.SetTrack(2, {Rec(1, 0, 1, 1), Rec(1, 0, 2, 1), Rec(1, 0, 3, 1)});
  image.Track(2)[1].sector_count = 2;
  // The first record has a sector count of 0.
  image.SetTrack(3, {Rec(1, 1, 1, 1), Rec(1, 1, 2, 1)});
  image.Track(3)[0].sector_count = 0;
  // The first record has no data.
  image.SetTrack(4, {Rec(2, 0, 1, 1), Rec(2, 0, 2, 1)});
  image.Track(4)[0].data.clear();
  // One record of 512 bytes.
  image.SetTrack(5, {Rec(2, 1, 1, 2)});
  // Track 6 is absent.
  image.SetTrack(163, {Rec(81, 1, 1, 1)});
  D88Reader reader;
  ASSERT_TRUE(reader.Open(Write(image.Build()).c_str()));
  ASSERT_TRUE(reader.SelectImage(0));

  struct Case {
    const char* label;
    int track, c, h, r, n, limit;
    int returned;  // bytes, the first ones of the record with that R
  };
  const std::vector<Case> cases = {
      {"first record", 0, 0, 0, 1, 1, 256, 256},
      {"last record", 0, 0, 0, 16, 1, 256, 256},
      {"limit below the data length", 0, 0, 0, 3, 1, 100, 100},
      {"limit above the data length", 0, 0, 0, 3, 1, 300, 256},
      {"limit 0", 0, 0, 0, 3, 1, 0, 0},
      {"other N", 0, 0, 0, 3, 2, 256, 0},
      {"other C", 0, 1, 0, 3, 1, 256, 0},
      {"other H", 0, 0, 1, 3, 1, 256, 0},
      {"R not on the track", 0, 0, 0, 17, 1, 256, 0},
      // Arguments outside 0 to 255 never match a byte of the ID.
      {"C 256", 0, 256, 0, 3, 1, 256, 0},
      {"H -256", 0, 0, -256, 3, 1, 256, 0},
      {"R 259", 0, 0, 0, 259, 1, 256, 0},
      {"N 257", 0, 0, 0, 3, 257, 256, 0},
      {"out of order, first in file", 1, 0, 1, 3, 1, 256, 256},
      {"out of order, last in file", 1, 0, 1, 2, 1, 256, 256},
      {"within the sector count", 2, 1, 0, 2, 1, 256, 256},
      {"past the sector count", 2, 1, 0, 3, 1, 256, 0},
      {"sector count 0 on the record", 3, 1, 1, 1, 1, 256, 0},
      {"sector count 0 before the record", 3, 1, 1, 2, 1, 256, 0},
      {"no data", 4, 2, 0, 1, 1, 256, 0},
      {"after a record with no data", 4, 2, 0, 2, 1, 256, 256},
      {"512 bytes, N 2", 5, 2, 1, 1, 2, 512, 512},
      {"absent track", 6, 3, 0, 1, 1, 256, 0},
      {"track index 163", 163, 81, 1, 1, 1, 256, 256},
      {"track index 164", 164, 82, 0, 1, 1, 256, 0},
      {"track index -1", -1, 0, 0, 1, 1, 256, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    // Room for eight bytes past the limit, which must stay untouched.
    const size_t size = static_cast<size_t>(test.limit) + 8;
    std::string dest = Untouched(size);
    EXPECT_EQ(reader.ReadSector(test.track, test.c, test.h, test.r, test.n,
                                Bytes(&dest), test.limit),
              test.returned);
    const std::string data =
        image.SectorData(test.track, test.r).substr(0, test.returned);
    EXPECT_EQ(dest, Filled(data, size));
  }
}

TEST_F(ReaderSectorTest, TrackOffsetMustLieWithinTheImage) {
  ImageBuilder image;
  image.SetTrack(0, d88test::StandardTrack(1, 0));
  image.SetTrack(1, d88test::StandardTrack(1, 1));
  const std::string built = image.Build();
  ASSERT_EQ(built.size(), 9392u);
  // A record outside the image, right after it.
  const std::string after = TrackRecords({Rec(0, 1, 1, 1)});

  struct Case {
    const char* label;
    uint32_t offset;   // of track 1
    std::string tail;  // bytes after the image
    std::string data;  // of C 0 H 1 R 1 N 1 on track 1
  };
  const std::vector<Case> cases = {
      {"the track's own offset", 5040, "", image.SectorData(1, 1)},
      {"0: absent", 0, "", ""},
      {"negative", 0xFFFFFD50u, "", ""},
      // The first byte after the image is still accepted.
      {"the disk size", 9392, after, Rec(0, 1, 1, 1).data},
      {"one past the disk size", 9393, "\x01" + after, ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    D88Reader reader;
    ASSERT_TRUE(reader.Open(
        Write(WithTrackOffset(built, 1, test.offset) + test.tail).c_str()));
    ASSERT_TRUE(reader.SelectImage(0));
    std::string dest = Untouched(256);
    EXPECT_EQ(reader.ReadSector(1, 0, 1, 1, 1, Bytes(&dest), 256),
              static_cast<int>(test.data.size()));
    EXPECT_EQ(dest, Filled(test.data, 256));
  }
}

TEST_F(ReaderSectorTest, ReadsNoFurtherThanTheFileHolds) {
  // Track 1, the last of the image: R 1 to 3, each 16 + 256 bytes.
  ImageBuilder image;
  image.SetTrack(0, d88test::StandardTrack(1, 0));
  image.SetTrack(1, {Rec(0, 1, 1, 1), Rec(0, 1, 2, 1), Rec(0, 1, 3, 1)});
  const std::string full = image.Build();
  const size_t r3_data = image.DataOffset(1, 2);
  ASSERT_EQ(r3_data, 5600u);
  // R 1 says 65,535 bytes follow, though only its 256 do.
  ImageBuilder long_r1 = image;
  long_r1.Track(1)[0].data_length = 65535;

  struct Case {
    const char* label;
    std::string bytes;
    int r, limit;
    int returned;
    std::string data;
  };
  const std::vector<Case> cases = {
      {"file ends 100 bytes into the data", full.substr(0, 5700), 3, 256, 100,
       image.SectorData(1, 3).substr(0, 100)},
      {"file ends right after the sector header", full.substr(0, 5600), 3, 256,
       0, ""},
      {"file ends inside the sector header", full.substr(0, 5592), 3, 256, 0,
       ""},
      {"file ends inside the record before", full.substr(0, 5500), 3, 256, 0,
       ""},
      {"data length 65535, limit 256", long_r1.Build(), 1, 256, 256,
       image.SectorData(1, 1)},
      // All that follows R 1's header to the end of the file.
      {"data length 65535, limit 65535", long_r1.Build(), 1, 65535, 800,
       full.substr(image.DataOffset(1, 0))},
      {"after a record of 65535 bytes", long_r1.Build(), 2, 256, 0, ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    D88Reader reader;
    ASSERT_TRUE(reader.Open(Write(test.bytes).c_str()));
    ASSERT_TRUE(reader.SelectImage(0));
    const size_t size = static_cast<size_t>(test.limit);
    std::string dest = Untouched(size);
    EXPECT_EQ(reader.ReadSector(1, 0, 1, test.r, 1, Bytes(&dest), test.limit),
              test.returned);
    EXPECT_EQ(dest, Filled(test.data, size));
  }
}

// ---------------------------------------------------------------------------
// ReadSectors.

TEST_F(ReaderSpanTest, SpansGoOnAcrossTracksSidesAndCylinders) {
  const ImageBuilder image = ImageBuilder::Standard2D(1);
  D88Reader reader;
  ASSERT_TRUE(reader.Open(Write(image.Build()).c_str()));
  ASSERT_TRUE(reader.SelectImage(0));

  struct Case {
    const char* label;
    int track, c, h, r, length;
    std::vector<d88test::SectorRun> runs;
  };
  const std::vector<Case> cases = {
      {"track 0 R 2, side 0 to side 1 and on to cylinder 1",
       0,
       0,
       0,
       2,
       14080,
       {{0, 2, 16}, {1, 1, 16}, {2, 1, 16}, {3, 1, 8}}},
      {"track 3 R 9, eight whole tracks",
       3,
       1,
       1,
       9,
       36864,
       {{3, 9, 16},
        {4, 1, 16},
        {5, 1, 16},
        {6, 1, 16},
        {7, 1, 16},
        {8, 1, 16},
        {9, 1, 16},
        {10, 1, 16},
        {11, 1, 16},
        {12, 1, 8}}},
      {"track 67 R 5",
       67,
       33,
       1,
       5,
       12288,
       {{67, 5, 16}, {68, 1, 16}, {69, 1, 16}, {70, 1, 4}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    const std::string expected = Concat(image, test.runs);
    ASSERT_EQ(expected.size(), static_cast<size_t>(test.length));
    const size_t size = expected.size() + 16;
    std::string dest = Untouched(size);
    EXPECT_EQ(reader.ReadSectors(test.track, test.c, test.h, test.r, 1,
                                 Bytes(&dest), test.length),
              test.length);
    EXPECT_TRUE(dest == Filled(expected, size));  // too long to print
  }
}

TEST_F(ReaderSpanTest, SpanStopsAtThePieceThatCannotBeReadInFull) {
  using Edit = std::function<void(ImageBuilder&)>;
  using Expected = std::function<std::string(const ImageBuilder&)>;
  const Edit none = [](ImageBuilder&) {};

  struct Case {
    const char* label;
    Edit edit;  // what is wrong with the standard image
    int first_r, last_r;
    int track, r, n, length;
    int returned;
    Expected expected;  // what the span writes
  };
  const std::vector<Case> cases = {
      {"boot record", none, 1, 16, 0, 1, 1, 256, 256,
       [](const ImageBuilder& image) { return image.SectorData(0, 1); }},
      {"boot record, track 0 absent",
       [](ImageBuilder& image) { image.RemoveTrack(0); }, 1, 16, 0, 1, 1, 256,
       0, [](const ImageBuilder&) { return std::string(); }},
      {"length 0", none, 1, 16, 0, 1, 1, 0, 0,
       [](const ImageBuilder&) { return std::string(); }},
      {"start sector absent", none, 1, 16, 0, 17, 1, 256, 0,
       [](const ImageBuilder&) { return std::string(); }},
      {"last piece shorter than a sector", none, 1, 16, 0, 2, 1, 300, 300,
       [](const ImageBuilder& image) {
         return image.SectorData(0, 2) + image.SectorData(0, 3).substr(0, 44);
       }},
      // Track 0 holds R 1 to 4 of 128 bytes, N 0: pieces of 128 bytes.
      {"N 0",
       [](ImageBuilder& image) {
         image.SetTrack(0, {Rec(0, 0, 1, 0), Rec(0, 0, 2, 0), Rec(0, 0, 3, 0),
                            Rec(0, 0, 4, 0)});
       },
       1, 16, 0, 1, 0, 512, 512,
       [](const ImageBuilder& image) {
         return Concat(image, {{0, 1, 4}});
       }},
      {"sector range 1 to 8", none, 1, 8, 0, 7, 1, 1024, 1024,
       [](const ImageBuilder& image) {
         return Concat(image, {{0, 7, 8}, {1, 1, 2}});
       }},
      {"sector range 3 to 16", none, 3, 16, 0, 16, 1, 512, 512,
       [](const ImageBuilder& image) {
         return Concat(image, {{0, 16, 16}, {1, 3, 3}});
       }},
      {"R 5 missing",
       [](ImageBuilder& image) {
         image.Track(0).erase(image.Track(0).begin() + 4);
       },
       1, 16, 0, 2, 1, 2048, 768,
       [](const ImageBuilder& image) {
         return Concat(image, {{0, 2, 4}});
       }},
      // The 100 bytes of R 5 that were read stand after the counted ones.
      {"R 5 holds 100 bytes",
       [](ImageBuilder& image) { image.Track(0)[4].data.resize(100); }, 1, 16,
       0, 2, 1, 2048, 768,
       [](const ImageBuilder& image) {
         return Concat(image, {{0, 2, 5}});
       }},
      {"R 3 holds 512 bytes",
       [](ImageBuilder& image) {
         image.Track(0)[2].data = PatternData(1, 0, 3, 512);
       },
       1, 16, 0, 2, 1, 1024, 1024,
       [](const ImageBuilder& image) {
         return image.SectorData(0, 2) + image.SectorData(0, 3).substr(0, 256) +
                Concat(image, {{0, 4, 5}});
       }},
      {"next track absent", [](ImageBuilder& image) { image.RemoveTrack(1); },
       1, 16, 0, 15, 1, 1024, 512,
       [](const ImageBuilder& image) {
         return Concat(image, {{0, 15, 16}});
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    ImageBuilder image = ImageBuilder::Standard2D(1);
    test.edit(image);
    D88Reader reader;
    ASSERT_TRUE(reader.Open(Write(image.Build()).c_str()));
    ASSERT_TRUE(reader.SelectImage(0));
    reader.SetSectorRange(test.first_r, test.last_r);
    const size_t size = static_cast<size_t>(test.length) + 16;
    std::string dest = Untouched(size);
    EXPECT_EQ(reader.ReadSectors(test.track, test.track / 2, test.track % 2,
                                 test.r, test.n, Bytes(&dest), test.length),
              test.returned);
    EXPECT_EQ(dest, Filled(test.expected(image), size));
  }
}

// The sectors a span did not read are listed up to its length, but not
// past a sector that no record can match.  Each row's span starts at a
// sector that is absent, so that nothing is read.
TEST_F(ReaderSpanTest, NotReadStopsWhereNoRecordCanMatch) {
  ImageBuilder image = ImageBuilder::Standard2D(1);
  image.SetTrack(163, d88test::RegularTrack(1, 163, 4, 1));  // R 1-4
  image.Track(163).erase(image.Track(163).begin() + 2);      // no R3
  D88Reader reader;
  ASSERT_TRUE(reader.Open(Write(image.Build()).c_str()));
  ASSERT_TRUE(reader.SelectImage(0));

  struct Case {
    const char* label;
    int first_r, last_r;
    int track, r;
    std::string not_read;  // "TRACK RR:RECORD", "-" for no record
  };
  const std::vector<Case> cases = {
      {"the last track index", 1, 4, 163, 3, "163 R3:- 163 R4:2"},
      {"from R 0", 0, 2, 0, 0, "0 R0:- 0 R1:0 0 R2:1 1 R0:-"},
      {"up to R 255", 1, 16, 0, 254, "0 R254:- 0 R255:-"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    reader.SetSectorRange(test.first_r, test.last_r);
    std::string dest = Untouched(4 * 256);
    diskimage::SpanReport report;
    diskimage::SpanPieces pieces;
    EXPECT_EQ(
        reader.ReadSectors(test.track, test.track / 2, test.track % 2, test.r,
                           1, Bytes(&dest), 4 * 256, &report, &pieces),
        0);
    EXPECT_TRUE(pieces.read.empty());
    std::string listed;
    for (const diskimage::SpanPiece& piece : pieces.not_read) {
      listed += (listed.empty() ? "" : " ") + std::to_string(piece.track) +
                " R" + std::to_string(piece.r) + ":" +
                (piece.record < 0 ? "-" : std::to_string(piece.record));
      EXPECT_EQ(piece.bytes, 0);
    }
    EXPECT_EQ(listed, test.not_read);
  }
}

// ---------------------------------------------------------------------------
// GetSectorIds.

TEST_F(ReaderSectorIdsTest, ListsTheIdsInFileOrder) {
  // A nonzero media type, so that a track index past the table does not meet
  // zeros by chance.
  ImageBuilder image;
  image.SetMediaType(0x20);
  image.SetTrack(0, {Rec(5, 0, 3, 1), Rec(5, 0, 1, 1), Rec(7, 1, 2, 2)});
  image.SetTrack(2, d88test::StandardTrack(1, 2));
  // Each record says the track holds two: the third is not listed.
  image.SetTrack(3, {Rec(1, 1, 1, 1), Rec(1, 1, 2, 1), Rec(1, 1, 3, 1)});
  for (Sector& s : image.Track(3)) s.sector_count = 2;
  // A sector count of 0 does not end the listing.
  image.SetTrack(4, {Rec(2, 0, 1, 1), Rec(2, 0, 2, 1), Rec(2, 0, 3, 1)});
  image.Track(4)[0].sector_count = 0;
  // Only sector counts of 0, on the last track of the file: the listing goes
  // on to the end of the file.
  image.SetTrack(5, {Rec(2, 1, 1, 1), Rec(2, 1, 2, 1), Rec(2, 1, 3, 1)});
  for (Sector& s : image.Track(5)) s.sector_count = 0;
  D88Reader reader;
  ASSERT_TRUE(reader.Open(Write(image.Build()).c_str()));
  ASSERT_TRUE(reader.SelectImage(0));

  struct Case {
    const char* label;
    int track, length;
    std::string ids;
  };
  const std::vector<Case> cases = {
      {"IDs as recorded", 0, 64,
       Ids({{5, 0, 3, 1}, {5, 0, 1, 1}, {7, 1, 2, 2}})},
      {"room for two and a half", 0, 10, Ids({{5, 0, 3, 1}, {5, 0, 1, 1}})},
      {"room for less than one", 0, 3, ""},
      {"standard track", 2, 100, StandardIds(1, 0)},
      {"sector count 2", 3, 64, Ids({{1, 1, 1, 1}, {1, 1, 2, 1}})},
      {"sector count 0 first", 4, 64,
       Ids({{2, 0, 1, 1}, {2, 0, 2, 1}, {2, 0, 3, 1}})},
      {"sector counts 0 to the end of the file", 5, 64,
       Ids({{2, 1, 1, 1}, {2, 1, 2, 1}, {2, 1, 3, 1}})},
      {"absent track", 1, 64, ""},
      {"track index 164", 164, 64, ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    const size_t size = static_cast<size_t>(test.length);
    std::string dest = Untouched(size);
    EXPECT_EQ(reader.GetSectorIds(test.track, Bytes(&dest), test.length),
              static_cast<int>(test.ids.size()));
    EXPECT_EQ(dest, Filled(test.ids, size));
  }
}

TEST_F(ReaderSectorIdsTest, RecordClaimingMoreDataThanTheFileHolds) {
  // Track 1 is the last of the file; its first record says 65,535 bytes of
  // data follow and that the track holds no records.
  ImageBuilder image;
  image.SetTrack(0, d88test::StandardTrack(1, 0));
  image.SetTrack(1, {Rec(0, 1, 1, 1), Rec(0, 1, 2, 1)});
  image.Track(1)[0].data_length = 65535;
  image.Track(1)[0].sector_count = 0;
  D88Reader reader;
  ASSERT_TRUE(reader.Open(Write(image.Build()).c_str()));
  ASSERT_TRUE(reader.SelectImage(0));

  std::string dest = Untouched(64);
  EXPECT_EQ(reader.GetSectorIds(1, Bytes(&dest), 64), 4);
  EXPECT_EQ(dest, Filled(Ids({{0, 1, 1, 1}}), 64));
  EXPECT_EQ(reader.ReadSector(1, 0, 1, 1, 1, Bytes(&dest), 64), 0);
  EXPECT_EQ(reader.ReadSector(1, 0, 1, 2, 1, Bytes(&dest), 64), 0);
}

// ---------------------------------------------------------------------------
// Real files written by other tools.

TEST(ReaderRealFilesTest, EveryTrackHoldsSixteenSectorsInOrder) {
  const std::string dir = D88CUT_FIXTURES_DIR "/real";
  if (!std::filesystem::is_directory(dir)) {
    GTEST_SKIP() << "no real D88 files at " << dir;
  }
  struct Case {
    const char* file;
    std::string name;
  };
  const std::vector<Case> cases = {{"basic-2d.d88", "by_github_ORYZAP"},
                                   {"sos-2d.d88", ""},
                                   {"demo-2d.d77", "D77IMG"}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.file);
    D88Reader reader;
    ASSERT_TRUE(reader.Open((dir + "/" + test.file).c_str()));
    EXPECT_EQ(reader.GetImageCount(), 1);
    ASSERT_TRUE(reader.SelectImage(0));
    EXPECT_EQ(std::string(reader.GetImageName()), test.name);
    EXPECT_EQ(reader.GetMediaType(), 0);
    for (int track = 0; track < 80; ++track) {
      SCOPED_TRACE("track " + std::to_string(track));
      std::string dest = Untouched(128);
      EXPECT_EQ(reader.GetSectorIds(track, Bytes(&dest), 128), 64);
      EXPECT_EQ(dest, Filled(StandardIds(track / 2, track % 2), 128));
    }
  }
}

}  // namespace
