// SPDX-License-Identifier: MIT
// Lists the images of a D88 file, one line each: index and name.  Built only
// against the installed diskimage package.

#include <cstdio>

#include "diskimage/d88_reader.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: list_images FILE\n", stderr);
    return 1;
  }
  diskimage::D88Reader reader;
  if (!reader.Open(argv[1])) {
    std::fprintf(stderr, "list_images: cannot open %s\n", argv[1]);
    return 1;
  }
  for (int i = 0; i < reader.GetImageCount(); ++i) {
    reader.SelectImage(i);
    std::printf("%d %s\n", i, reader.GetImageName());
  }
  return 0;
}
