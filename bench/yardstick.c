/* SPDX-License-Identifier: MIT */
/* The benchmark's yardstick: the least a program can do to cut Disk A out of
 * the benchmark's own input files, whose layout it knows instead of reading
 * it.  Usage: bench_yardstick FILE IMAGES
 *
 * FILE holds IMAGES standard 2D images (688-byte header, then tracks 0 to 79
 * of 16 records of 16 + 256 bytes, 348,848 bytes an image), the last of
 * them Disk A.  For each earlier image it reads the header and the boot
 * record; for Disk A the header, the boot record and the records of the six
 * pieces: each byte once, no seek, one positioned read per contiguous run of
 * the file (three for Disk A, whose pieces lie in three runs).  It then
 * prints what d88cut prints and writes the six files.  IMAGES 0 opens FILE
 * and does nothing else: the cost of starting a C program. */

#define _POSIX_C_SOURCE 200809L
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum {
  kHeader = 688,
  kRecord = 16 + 256,
  kTrackBytes = 16 * kRecord,
  kImageBytes = kHeader + 80 * kTrackBytes
};

struct Piece {
  const char* name;
  int track, r, length;
};

static const struct Piece kPieces[6] = {
    {"PROG1", 0, 2, 0x3700},    {"PROG2", 67, 5, 0x3000},
    {"OPMDRV", 45, 1, 0x800},   {"NORMAL", 3, 9, 0x9000},
    {"SASURAI", 42, 1, 0x3000}, {"POCO", 70, 5, 0x8800},
};

/* The three runs of Disk A's records that the pieces and the boot record
 * cover, as (first track, first R) to (last track, last R). */
static const int kRuns[3][4] = {{0, 1, 12, 8}, {42, 1, 45, 8}, {67, 5, 78, 12}};

static long RecordAt(int track, int r) {
  return kHeader + (long)track * kTrackBytes + (long)(r - 1) * kRecord;
}

static unsigned char g_buffer[kImageBytes];

static int ReadAt(int fd, unsigned char* dest, long size, long offset) {
  return pread(fd, dest, (size_t)size, offset) == size;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: bench_yardstick FILE IMAGES\n");
    return 2;
  }
  const int fd = open(argv[1], O_RDONLY);
  const long images = atol(argv[2]);
  if (fd < 0) return 1;
  if (images == 0) return close(fd) == 0 ? 0 : 1;
  for (long i = 0; i + 1 < images; ++i) {
    if (!ReadAt(fd, g_buffer, kHeader + kRecord, i * kImageBytes)) return 1;
  }
  const long base = (images - 1) * kImageBytes;
  /* The image is read into g_buffer at its own offsets, header included in
   * the first run. */
  for (int i = 0; i < 3; ++i) {
    const long from = i == 0 ? 0 : RecordAt(kRuns[i][0], kRuns[i][1]);
    const long to = RecordAt(kRuns[i][2], kRuns[i][3]) + kRecord;
    if (!ReadAt(fd, g_buffer + from, to - from, base + from)) return 1;
  }
  close(fd);
  if (memcmp(g_buffer + RecordAt(0, 1) + 16 + 1, "MOLUVINE:X1  Sys", 16) != 0)
    return 1;
  fputs("Disk A \x82\xF0\x94\x46\x8E\xAF\x82\xB5\x82\xDC\x82\xB5\x82\xBD.\n",
        stdout);
  static unsigned char out[0x9000];
  for (int p = 0; p < 6; ++p) {
    const struct Piece* piece = &kPieces[p];
    int track = piece->track;
    int r = piece->r;
    for (int done = 0; done < piece->length; done += 256) {
      memcpy(out + done, g_buffer + RecordAt(track, r) + 16, 256);
      if (++r > 16) {
        r = 1;
        ++track;
      }
    }
    printf("cutting ... %s\n", piece->name);
    const int file = open(piece->name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0 || write(file, out, (size_t)piece->length) != piece->length ||
        close(file) != 0)
      return 1;
  }
  return fflush(stdout) == 0 ? 0 : 1;
}
