#include "tool/cut_table.h"

#include <cstdio>
#include <cstring>

diskimage::D88Reader g_reader;
uint8_t g_diskBuffer[kBufferSize];

const CutEntry kCutTable[kCutTableRows] = {
    {"PROG1", 0, 2, 0x3700},     // to track 3, sector 8
    {"PROG2", 67, 5, 0x3000},    // to track 70, sector 4
    {"OPMDRV", 45, 1, 0x800},    // to track 45, sector 8
    {"NORMAL", 3, 9, 0x9000},    // to track 12, sector 8
    {"SASURAI", 42, 1, 0x3000},  // to track 44, sector 16
    {"POCO", 70, 5, 0x8800},     // to track 78, sector 12
    {"", 0, 0, 0},
};

namespace {

// " は不完全です.\n" and " を書き込めません.\n", in Shift_JIS.
const char kIncompleteMessage[] =
    " \x82\xCD\x95\x73\x8A\xAE\x91\x53\x82\xC5\x82\xB7.\n";
const char kCannotWriteMessage[] =
    " \x82\xF0\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1.\n";

void ReportFile(const char* name, const char* message) {
  std::fputs(name, stderr);
  std::fputs(message, stderr);
}

// Writes `length` bytes of `data` to a new file `name`.  On failure removes
// the file if it was created and returns false.
bool WriteFile(const char* name, const uint8_t* data, int length) {
  std::FILE* out = std::fopen(name, "wb");
  if (out == nullptr) return false;
  bool ok = std::fwrite(data, 1, static_cast<size_t>(length), out) ==
            static_cast<size_t>(length);
  // The data may reach the file only when the stream is flushed on close.
  ok = std::fclose(out) == 0 && ok;
  if (!ok) std::remove(name);
  return ok;
}

}  // namespace

bool CutFile(const char* name, int track, int c, int h, int r, int n,
             int offset, int length, bool* write_failed) {
  if (offset < 0 || length < 0 || offset > kBufferSize - length) return false;
  const int span = offset + length;
  std::memset(g_diskBuffer, 0, static_cast<size_t>(span));
  const int got = g_reader.ReadSectors(track, c, h, r, n, g_diskBuffer, span);
  if (got == 0) return false;

  std::printf("cutting ... %s\n", name);
  if (!WriteFile(name, g_diskBuffer + offset, length)) {
    ReportFile(name, kCannotWriteMessage);
    if (write_failed != nullptr) *write_failed = true;
    return false;
  }
  if (got < span) ReportFile(name, kIncompleteMessage);
  return true;
}
