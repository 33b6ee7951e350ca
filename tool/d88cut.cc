#include "tool/d88cut.h"

#include <cstdio>

#include "tool/cut_table.h"
#include "tool/disk_labels.h"

namespace {

// "ファイルをオープンできません.\n" in Shift_JIS.
const char kCannotOpenMessage[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x83\x49\x81\x5B\x83\x76\x83\x93"
    "\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1.\n";
// "Disk A を認識しました.\n" and the same for Disk B, in Shift_JIS.
const char kDiskAMessage[] =
    "Disk A \x82\xF0\x94\x46\x8E\xAF\x82\xB5\x82\xDC\x82\xB5\x82\xBD.\n";
const char kDiskBMessage[] =
    "Disk B \x82\xF0\x94\x46\x8E\xAF\x82\xB5\x82\xDC\x82\xB5\x82\xBD.\n";

// The name the usage message shows: the invocation name, or the tool's own
// name where the command line carries none.
const char* InvocationName(int argc, char** argv) {
  if (argc < 1 || argv[0] == nullptr || argv[0][0] == '\0') return "d88cut";
  return argv[0];
}

// Cuts every row of kCutTable out of the current image.  Returns false when
// a file could not be written.
bool CutDiskA() {
  bool write_failed = false;
  for (const CutEntry* row = kCutTable; row->length != 0; ++row) {
    CutFile(row->name, row->track, row->track / 2, row->track % 2, row->sector,
            1, 0, row->length, &write_failed);
  }
  return !write_failed;
}

}  // namespace

int RunD88Cut(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: %s [d88file]\n", InvocationName(argc, argv));
    return 1;
  }
  if (!g_reader.Open(argv[1])) {
    std::fputs(kCannotOpenMessage, stderr);
    return 1;
  }

  bool all_written = true;
  const int count = g_reader.GetImageCount();
  for (int i = 0; i < count; ++i) {
    g_reader.SelectImage(i);
    g_reader.SetSectorRange(1, 16);
    if (g_reader.ReadSectors(0, 0, 0, 1, 1, g_diskBuffer, kBootRecordSize) ==
        0) {
      continue;
    }
    switch (RecognizeDisk(g_diskBuffer)) {
      case Disk::kDiskA:
        std::fputs(kDiskAMessage, stdout);
        if (!CutDiskA()) all_written = false;
        break;
      case Disk::kDiskB:
        std::fputs(kDiskBMessage, stdout);
        break;
      case Disk::kNeither:
        break;
    }
  }
  return all_written ? 0 : 1;
}
