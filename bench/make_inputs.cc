// SPDX-License-Identifier: MIT
// Writes the benchmark's input files into the directory given as the only
// argument, all made by the test builder:
//
//   disk_a_2d_N.d88     N - 1 standard 2D images that are neither disk, then
//                       a standard 2D Disk A (N = 1, 8, 64)
//   neither_2d_N.d88    N standard 2D images that are neither disk
//   neither_2hd_N.d88   N 2HD images (154 tracks of 8 x 1024 bytes, media
//                       type 0x20) that are neither disk
//   disk_a.imd          an ImageDisk Disk A whose sectors R 13 to 16 of
//                       every track hold one byte value (stored compressed)
//   disk_a_imd_twin.d88 the D88 file of the same sectors
//   dd_16x256.hfe       an HFE v1 file of 80 cylinders x 2 sides x 16 x 256
//                       MFM sectors at 250 kbit/s, for the decoding figure
//   empty.d88           no bytes, for the start-up figure
//   hubasic_full_2d.d88  a full Hu-BASIC 2D disk: 78 files of one cluster
//                        (16 sectors) each, clusters 2 to 79
//   hubasic_full_2hd.d88 a full Hu-BASIC 2HD disk (154 tracks of 26 x 256):
//                        123 files of two clusters and one of one,
//                        clusters 3 to 249
//
// A standard 2D image is 688 + 80 x 16 x (16 + 256) = 348,848 bytes: the
// yardstick program relies on that layout.

#include <cstdio>
#include <string>
#include <vector>

#include "testutil/d88_builder.h"
#include "testutil/hfe_builder.h"
#include "testutil/imd_builder.h"
#include "testutil/x1_builder.h"

namespace {

using d88test::ImageBuilder;

std::string Neither2D(int seed) {
  return ImageBuilder::Standard2D(seed).SetName("NEITHER 2D").Build();
}

std::string Neither2HD(int seed) {
  ImageBuilder image;
  image.SetName("NEITHER 2HD").SetMediaType(0x20);
  for (int track = 0; track < 154; ++track) {
    image.SetTrack(track, d88test::RegularTrack(seed, track, 8, 3));
  }
  return image.Build();
}

// A Hu-BASIC disk of `layout` whose files, of `per_file` clusters each
// (the last file what is left), take every cluster from `first` on.
std::string FullHuDisk(const d88test::HuDiskLayout& layout, int first,
                       int per_file, int seed) {
  ImageBuilder image = d88test::HuDiskImage(layout, seed);
  image.SetName("BENCH HU-BASIC");
  d88test::FormatHuBasic(&image, layout);
  int index = 0;
  for (int cluster = first; cluster < layout.clusters; ++index) {
    std::vector<int> chain;
    for (int i = 0; i < per_file && cluster < layout.clusters; ++i) {
      chain.push_back(cluster++);
    }
    d88test::HuEntry entry;
    entry.name = "FILE" + std::to_string(index);
    entry.extension = "Bin";
    entry.size = static_cast<uint16_t>(chain.size() * 4096);
    d88test::AddHuFile(&image, layout, index, entry, chain, 16);
  }
  return image.Build();
}

bool Write(const std::string& dir, const std::string& name,
           const std::vector<const std::string*>& parts) {
  const std::string path = dir + "/" + name;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    std::perror(path.c_str());
    return false;
  }
  bool ok = true;
  for (const std::string* part : parts) {
    ok = ok && std::fwrite(part->data(), 1, part->size(), out) == part->size();
  }
  if (std::fclose(out) != 0 || !ok) {
    std::perror(path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_inputs DIRECTORY\n");
    return 1;
  }
  const std::string dir = argv[1];
  const std::string disk_a = ImageBuilder::Standard2D(2)
                                 .SetName("BENCH DISK A")
                                 .SetBootLabel(d88test::kDiskALabelBytes)
                                 .Build();
  const std::string neither_2d = Neither2D(4);
  const std::string neither_2hd = Neither2HD(5);
  if (disk_a.size() != 348848 || neither_2d.size() != 348848) {
    std::fprintf(stderr, "bench_inputs: a 2D image is not 348,848 bytes\n");
    return 1;
  }
  ImageBuilder imd_a = ImageBuilder::Standard2D(2);
  imd_a.SetName("BENCH DISK A").SetBootLabel(d88test::kDiskALabelBytes);
  for (int track = 0; track < 80; ++track) {
    for (int r = 13; r <= 16; ++r) {
      imd_a.Track(track)[static_cast<size_t>(r - 1)].data.assign(256, '\xE5');
    }
  }
  const std::string imd = d88test::ImageDisk(imd_a);
  const std::string imd_twin = imd_a.Build();
  const std::string full_2d = FullHuDisk(d88test::kHu2D, 2, 1, 6);
  const std::string full_2hd = FullHuDisk(d88test::kHu2HD, 3, 2, 7);
  ImageBuilder dd;
  for (int track = 0; track < 160; ++track) {
    dd.SetTrack(track, d88test::StandardTrack(6, track));
  }
  const std::string hfe = d88test::BuildHfe(d88test::HfeFromImage(dd));
  bool ok = Write(dir, "empty.d88", {});
  ok = ok && Write(dir, "dd_16x256.hfe", {&hfe});
  ok = ok && Write(dir, "hubasic_full_2d.d88", {&full_2d});
  ok = ok && Write(dir, "hubasic_full_2hd.d88", {&full_2hd});
  ok = ok && Write(dir, "disk_a.imd", {&imd});
  ok = ok && Write(dir, "disk_a_imd_twin.d88", {&imd_twin});
  for (int count : {1, 8, 64}) {
    const std::string n = std::to_string(count);
    std::vector<const std::string*> a(static_cast<size_t>(count - 1),
                                      &neither_2d);
    a.push_back(&disk_a);
    ok = ok && Write(dir, "disk_a_2d_" + n + ".d88", a);
    ok = ok && Write(dir, "neither_2d_" + n + ".d88",
                     std::vector<const std::string*>(static_cast<size_t>(count),
                                                     &neither_2d));
    ok = ok && Write(dir, "neither_2hd_" + n + ".d88",
                     std::vector<const std::string*>(static_cast<size_t>(count),
                                                     &neither_2hd));
  }
  return ok ? 0 : 1;
}
