// SPDX-License-Identifier: MIT
// Writes a synthetic D88 file to the path given as the last argument:
//
//   make_sample OUTPUT            Disk B, then Disk A (the sample)
//   make_sample --raw2d OUTPUT    the sample's Disk A alone as a raw 2D image
//                                 (name the file *.2d for the reader to take
//                                 it as one)
//   make_sample --imd OUTPUT      the sample's Disk A alone as an ImageDisk
//                                 file (name it *.imd)
//   make_sample --damaged OUTPUT  a Disk A as a worn disk's dump holds it:
//                                 see DamagedDiskA
//   make_sample --names OUTPUT    an image for each of the names that every
//                                 build must read alike (shift_jis_names.h)

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "testutil/d88_builder.h"
#include "testutil/imd_builder.h"
#include "testutil/shift_jis_names.h"

namespace {

using d88test::ImageBuilder;
using d88test::Sector;

Sector& SectorAt(ImageBuilder* image, int track, int r) {
  for (Sector& s : image->Track(track)) {
    if (s.r == r) return s;
  }
  std::fprintf(stderr, "make_sample: no R%d on track %d\n", r, track);
  std::abort();
}

// The sample's Disk A with what a dump of a worn disk shows, each inside or
// outside one of the six cut pieces:
//   track 1 R5       deleted data (mark and status 0x10), inside PROG1
//   track 5 R3       ID CRC error (0xA0), inside NORMAL
//   track 20 R4      data CRC error (0xB0), outside every piece
//   track 30         absent
//   track 43 R6      no address mark (0xE0), inside SASURAI
//   track 50 R1, R2  deleted data (mark only), outside every piece
//   track 68 R10     100 of 256 bytes, inside PROG2, which breaks off there
//   track 72 R7      no data mark (0xF0), inside POCO
//   track 76         R interleaved 1, 3, ..., 15, 2, 4, ..., 16, then a
//                    second R9, deleted, with a data CRC error; POCO reads
//                    the first R9
ImageBuilder DamagedDiskA() {
  ImageBuilder disk = ImageBuilder::Standard2D(3);
  disk.SetName("DAMAGED DISK A").SetBootLabel(d88test::kDiskALabelBytes);
  SectorAt(&disk, 1, 5).deleted = 0x10;
  SectorAt(&disk, 1, 5).status = 0x10;
  SectorAt(&disk, 5, 3).status = 0xA0;
  SectorAt(&disk, 20, 4).status = 0xB0;
  disk.RemoveTrack(30);
  SectorAt(&disk, 43, 6).status = 0xE0;
  SectorAt(&disk, 50, 1).deleted = 0x10;
  SectorAt(&disk, 50, 2).deleted = 0x10;
  SectorAt(&disk, 68, 10).data.resize(100);
  SectorAt(&disk, 72, 7).status = 0xF0;
  std::vector<Sector> interleaved;
  for (int first : {1, 2}) {
    for (int r = first; r <= 16; r += 2) {
      interleaved.push_back(SectorAt(&disk, 76, r));
    }
  }
  Sector again = SectorAt(&disk, 76, 9);
  again.deleted = 0x10;
  again.status = 0xB0;
  interleaved.push_back(again);
  disk.SetTrack(76, interleaved);
  return disk;
}

// One image for each name of kShiftJisNames, in order: the name's bytes in
// both the image's name, which ends at its first NUL, and the boot label,
// filled to its 16 bytes with NULs.
std::string NamesFile() {
  std::string file;
  int seed = 40;
  for (const d88test::ShiftJisNameCase& c : d88test::kShiftJisNames) {
    ImageBuilder image = ImageBuilder::Standard2D(seed++);
    std::string label = c.bytes;
    label.resize(16, '\0');
    image.SetName(c.bytes).SetBootLabel(label);
    file += image.Build();
  }
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  const char* mode = argc == 3 ? argv[1] : "";
  const bool raw = std::strcmp(mode, "--raw2d") == 0;
  const bool imd = std::strcmp(mode, "--imd") == 0;
  const bool damaged = std::strcmp(mode, "--damaged") == 0;
  const bool names = std::strcmp(mode, "--names") == 0;
  if (argc != 2 && !raw && !imd && !damaged && !names) {
    std::fprintf(stderr,
                 "usage: make_sample [--raw2d | --imd | --damaged | --names] "
                 "OUTPUT\n");
    return 1;
  }
  const char* path = argv[argc - 1];
  const std::string bytes = raw   ? d88test::SampleDiskA().BuildRaw2D()
                            : imd ? d88test::ImageDisk(d88test::SampleDiskA())
                            : damaged ? DamagedDiskA().Build()
                            : names   ? NamesFile()
                                      : d88test::SampleFile();
  std::FILE* out = std::fopen(path, "wb");
  if (out == nullptr) {
    std::perror(path);
    return 1;
  }
  const bool ok =
      std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  if (std::fclose(out) != 0 || !ok) {
    std::perror(path);
    return 1;
  }
  return 0;
}
