// SPDX-License-Identifier: MIT
// Writes a synthetic D88 file to the path given as the last argument:
//
//   make_sample OUTPUT            Disk B, then Disk A (the sample)
//   make_sample --raw2d OUTPUT    the sample's Disk A alone as a raw 2D image
//                                 (name the file *.2d for the reader to take
//                                 it as one)
//   make_sample --imd OUTPUT      the sample's Disk A alone as an ImageDisk
//                                 file (name it *.imd)
//   make_sample --hfe OUTPUT      the sample's Disk A alone as an HFE file,
//                                 version 1 (name it *.hfe)
//   make_sample --damaged OUTPUT  a Disk A as a worn disk's dump holds it:
//                                 see d88test::DamagedDiskA
//   make_sample --x1 OUTPUT       an X1 boot disk with Hu-BASIC files: see
//                                 d88test::SampleX1Disk
//   make_sample --names OUTPUT    an image for each of the names that every
//                                 build must read alike (shift_jis_names.h)
//   make_sample --x1-names OUTPUT an X1 boot disk whose boot program and
//                                 Hu-BASIC file have names in Shift_JIS: see
//                                 d88test::JapaneseX1Disk
//   make_sample --hubasic-table OUTPUT
//                                 the table of Hu-BASIC disks that every
//                                 build's d88cut --files writes alike: see
//                                 d88test::HuBasicTable

#include <cstdio>
#include <cstring>
#include <string>

#include "testutil/d88_builder.h"
#include "testutil/hfe_builder.h"
#include "testutil/imd_builder.h"
#include "testutil/shift_jis_names.h"
#include "testutil/x1_builder.h"

namespace {

using d88test::ImageBuilder;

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
  const bool hfe = std::strcmp(mode, "--hfe") == 0;
  const bool damaged = std::strcmp(mode, "--damaged") == 0;
  const bool x1 = std::strcmp(mode, "--x1") == 0;
  const bool names = std::strcmp(mode, "--names") == 0;
  const bool x1_names = std::strcmp(mode, "--x1-names") == 0;
  const bool table = std::strcmp(mode, "--hubasic-table") == 0;
  if (argc != 2 && !raw && !imd && !hfe && !damaged && !x1 && !names &&
      !x1_names && !table) {
    std::fprintf(stderr,
                 "usage: make_sample [--raw2d | --imd | --hfe | --damaged | "
                 "--x1 | --names | --x1-names | --hubasic-table] OUTPUT\n");
    return 1;
  }
  const char* path = argv[argc - 1];
  const std::string bytes =
      raw   ? d88test::SampleDiskA().BuildRaw2D()
      : imd ? d88test::ImageDisk(d88test::SampleDiskA())
      : hfe ? d88test::BuildHfe(d88test::HfeFromImage(d88test::SampleDiskA()))
      : damaged  ? d88test::DamagedDiskA().Build()
      : x1       ? d88test::SampleX1Disk().Build()
      : names    ? NamesFile()
      : x1_names ? d88test::JapaneseX1Disk().Build()
      : table    ? d88test::HuBasicTable()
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
