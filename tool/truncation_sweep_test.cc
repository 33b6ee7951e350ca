// SPDX-License-Identifier: MIT
// d88cut on prefixes of the sample file (Disk B, then Disk A): at every
// boundary of the two image headers and of the records of each track 0, at
// the boundaries of the first, second and last sector of every piece, and at
// an even spread of other lengths.  Each run must end with exit status 0,
// and its messages and files must be what the prefix holds: whole sectors,
// then the bytes of a short one that arrived, then zeros, and the warning
// where a piece broke off.
//
// The expected output is worked out from the builder's layout alone: a
// sector of the file delivers the bytes of its data that lie before the end
// of the prefix, once its 16-byte header is whole.

#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testutil/cut_pieces.h"
#include "testutil/d88_builder.h"
#include "testutil/test_files.h"

namespace {

using d88test::ImageBuilder;
using d88test::kPieces;
using d88test::Piece;

using d88test::kHeaderBytes;
using d88test::kRecordHeaderBytes;
constexpr size_t kSectorBytes = d88test::kStandardSectorBytes;

// The two images of d88test::SampleFile().
struct Sample {
  ImageBuilder disk_b = ImageBuilder::Standard2D(1);
  ImageBuilder disk_a = ImageBuilder::Standard2D(2);
  std::string bytes;
  size_t disk_a_base = 0;

  Sample() {
    disk_b.SetName("SAMPLE DISK B").SetBootLabel(d88test::kDiskBLabelBytes);
    disk_a.SetName("SAMPLE DISK A").SetBootLabel(d88test::kDiskALabelBytes);
    const std::string b = disk_b.Build();
    bytes = b + disk_a.Build();
    disk_a_base = b.size();
  }
};

const Sample& TheSample() {
  static const Sample sample;
  return sample;
}

// Where the data of sector R `r` of `track` starts in the file: on the
// sample's tracks, R r is record r - 1.
size_t DataAt(const ImageBuilder& image, size_t base, int track, int r) {
  return base + image.DataOffset(track, r - 1);
}

struct Expected {
  std::string out;
  std::string err;
  std::map<std::string, std::string> files;
};

// What d88cut prints and leaves for the first `size` bytes of the sample.
Expected ForPrefix(size_t size) {
  const Sample& sample = TheSample();
  // The bytes of the data of the sector that arrive.
  auto delivered = [size](const ImageBuilder& image, size_t base, int track,
                          int r) {
    const size_t at = DataAt(image, base, track, r);
    return size <= at ? 0 : std::min(size - at, kSectorBytes);
  };
  Expected expected;
  // An image is looked at once its header is whole, and recognised once its
  // boot record (track 0, R 1) is.
  if (size >= kHeaderBytes &&
      delivered(sample.disk_b, 0, 0, 1) == kSectorBytes) {
    expected.out += d88test::kDiskBMessage;
  }
  const size_t base = sample.disk_a_base;
  if (size < base + kHeaderBytes ||
      delivered(sample.disk_a, base, 0, 1) < kSectorBytes) {
    return expected;
  }
  expected.out += d88test::kDiskAMessage;
  for (const Piece& piece : kPieces) {
    int whole = 0;
    size_t partial = 0;
    for (const auto& [track, r] : d88test::PieceSectors(piece)) {
      partial = delivered(sample.disk_a, base, track, r);
      if (partial < kSectorBytes) break;
      ++whole;
      partial = 0;
    }
    if (whole == 0) continue;  // the first sector is missing or short
    expected.out += std::string("cutting ... ") + piece.name + "\n";
    if (whole * static_cast<int>(kSectorBytes) < piece.length) {
      expected.err += piece.name + std::string(d88test::kIncompleteMessage);
    }
    expected.files[piece.name] = d88test::PieceFile(sample.disk_a, piece, whole,
                                                    static_cast<int>(partial));
  }
  return expected;
}

// Around one sector record whose data starts at `data`: its header's first
// and middle bytes, the data's first, second and last bytes, and its end.
void AddRecord(size_t data, std::set<size_t>* sizes) {
  for (size_t at :
       {data - kRecordHeaderBytes, data - kRecordHeaderBytes + 1, data - 2,
        data, data + 1, data + 100, data + 255, data + kSectorBytes}) {
    sizes->insert(at);
  }
}

std::set<size_t> HeadersAndTrackZero() {
  const Sample& sample = TheSample();
  std::set<size_t> sizes;
  for (size_t base : {size_t{0}, sample.disk_a_base}) {
    // The name, media type, disk size and track table fields.
    for (size_t at : {0, 1, 17, 27, 28, 30, 32, 33, 400, 686, 687, 688, 689}) {
      sizes.insert(base + at);
    }
    const ImageBuilder& image = base == 0 ? sample.disk_b : sample.disk_a;
    for (int r = 1; r <= 16; ++r) AddRecord(DataAt(image, base, 0, r), &sizes);
  }
  return sizes;
}

std::set<size_t> PieceBoundaries() {
  const Sample& sample = TheSample();
  std::set<size_t> sizes;
  for (const Piece& piece : kPieces) {
    const std::vector<std::pair<int, int>> sectors =
        d88test::PieceSectors(piece);
    for (size_t i :
         {size_t{0}, size_t{1}, sectors.size() / 2, sectors.size() - 1}) {
      AddRecord(DataAt(sample.disk_a, sample.disk_a_base, sectors[i].first,
                       sectors[i].second),
                &sizes);
    }
  }
  return sizes;
}

std::set<size_t> EvenSpread() {
  const size_t total = TheSample().bytes.size();
  std::set<size_t> sizes = {total - 1, total};
  // 100 lengths, each shifted a little so that they fall at varied places
  // within the sector records.
  for (size_t i = 0; i < 100; ++i) sizes.insert(i * total / 100 + 37 * i);
  return sizes;
}

std::vector<std::string> Names(
    const std::map<std::string, std::string>& files) {
  std::vector<std::string> names;
  for (const auto& file : files) names.push_back(file.first);
  return names;
}

// Compares the files by name, and each one's bytes with a short report: the
// files are too long to print.
void ExpectSameFiles(const std::map<std::string, std::string>& actual,
                     const std::map<std::string, std::string>& expected) {
  EXPECT_EQ(Names(actual), Names(expected));
  for (const auto& [name, bytes] : expected) {
    const auto it = actual.find(name);
    if (it == actual.end()) continue;
    const std::string& got = it->second;
    const size_t common = std::min(got.size(), bytes.size());
    const size_t first_difference =
        std::mismatch(got.begin(), got.begin() + common, bytes.begin()).first -
        got.begin();
    EXPECT_TRUE(got == bytes)
        << name << ": " << got.size() << " bytes, expected " << bytes.size()
        << "; first difference at byte " << first_difference;
  }
}

struct Sweep {
  const char* name;
  std::set<size_t> (*sizes)();
};

// Names the group in test output.
void PrintTo(const Sweep& sweep, std::ostream* os) { *os << sweep.name; }

class TruncationSweepTest : public ::testing::TestWithParam<Sweep> {};

TEST_P(TruncationSweepTest, EveryPrefixEndsNormallyAndTellsTheTruth) {
  const std::string& bytes = TheSample().bytes;
  ASSERT_EQ(bytes, d88test::SampleFile());
  const std::set<size_t> sizes = GetParam().sizes();
  for (size_t size : sizes) {
    ASSERT_LE(size, bytes.size());
    SCOPED_TRACE("prefix of " + std::to_string(size) + " bytes");
    d88test::TempDir dir;
    ASSERT_TRUE(d88test::WriteFile(dir / "in.d88", bytes.substr(0, size)));
    const d88test::RunResult result =
        d88test::Run(D88CUT_BINARY, {"d88cut", "in.d88"}, dir.path());
    const Expected expected = ForPrefix(size);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.out, expected.out);
    EXPECT_EQ(result.err, expected.err);
    std::map<std::string, std::string> files = d88test::DirContents(dir.path());
    files.erase("in.d88");
    ExpectSameFiles(files, expected.files);
    if (HasFailure()) break;  // one prefix's report is enough
  }
}

INSTANTIATE_TEST_SUITE_P(
    Prefixes, TruncationSweepTest,
    ::testing::Values(Sweep{"HeadersAndTrackZero", HeadersAndTrackZero},
                      Sweep{"PieceBoundaries", PieceBoundaries},
                      Sweep{"EvenSpread", EvenSpread}),
    [](const ::testing::TestParamInfo<Sweep>& info) {
      return std::string(info.param.name);
    });

}  // namespace
