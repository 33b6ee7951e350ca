// SPDX-License-Identifier: MIT
// The web page's program: d88cut and d88info in one module, so that the code
// they share (and, in the module that reads archives, libarchive) is on the
// page once.  The first argument names the command, which runs on the rest
// as its own main would run: "d88cut FILE..." or "d88info [--json] FILE...".
// The page also asks it whether a file is an archive, by the command line's
// own rule (tool/archive_input.h).

#include <cstdio>
#include <cstring>

#include "d88info/d88info.h"
#include "tool/archive_input.h"
#include "tool/d88cut.h"

// 1 when the file `path` is an archive (ArchiveKindOfFile), 0 otherwise.
extern "C" int d88tools_is_archive(const char* path) {
  return ArchiveKindOfFile(path) != ArchiveKind::kNone ? 1 : 0;
}

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "d88cut") == 0) {
    return RunD88Cut(argc - 1, argv + 1);
  }
  if (argc >= 2 && std::strcmp(argv[1], "d88info") == 0) {
    return RunD88Info(argc - 1, argv + 1);
  }
  std::fputs("usage: d88tools d88cut|d88info ARGUMENT...\n", stderr);
  return 2;
}
