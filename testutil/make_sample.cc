// SPDX-License-Identifier: MIT
// Writes a synthetic two-image D88 file, Disk B then Disk A, to the path
// given as the only argument; with --raw2d first, writes the sample's Disk A
// alone as a raw 2D image instead (name the file *.2d for the reader to take
// it as one).

#include <cstdio>
#include <cstring>
#include <string>

#include "testutil/d88_builder.h"

int main(int argc, char** argv) {
  const bool raw = argc == 3 && std::strcmp(argv[1], "--raw2d") == 0;
  if (argc != 2 && !raw) {
    std::fprintf(stderr, "usage: make_sample [--raw2d] OUTPUT\n");
    return 1;
  }
  const char* path = argv[argc - 1];
  const std::string bytes =
      raw ? d88test::SampleDiskA().BuildRaw2D() : d88test::SampleFile();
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
