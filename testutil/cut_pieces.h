// SPDX-License-Identifier: MIT
// What d88cut cuts out of Disk A and what it prints, as the README states it,
// for tests that work out expected output themselves: the six pieces, the
// sectors each one covers, and the messages in Shift_JIS.

#ifndef TESTUTIL_CUT_PIECES_H_
#define TESTUTIL_CUT_PIECES_H_

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "testutil/d88_builder.h"

namespace d88test {

struct Piece {
  const char* name;
  int track;   // track index of the first sector
  int r;       // its sector number
  int length;  // bytes
};

// In the order d88cut cuts them.
inline const Piece kPieces[] = {
    {"PROG1", 0, 2, 14080},  {"PROG2", 67, 5, 12288},   {"OPMDRV", 45, 1, 2048},
    {"NORMAL", 3, 9, 36864}, {"SASURAI", 42, 1, 12288}, {"POCO", 70, 5, 34816},
};

inline const char kDiskAMessage[] =
    "Disk A \x82\xF0\x94\x46\x8E\xAF\x82\xB5\x82\xDC\x82\xB5\x82\xBD.\n";
inline const char kDiskBMessage[] =
    "Disk B \x82\xF0\x94\x46\x8E\xAF\x82\xB5\x82\xDC\x82\xB5\x82\xBD.\n";
// What d88cut prints on standard output after the Disk A message when all six
// pieces are cut.
inline const char kCuttingAll[] =
    "cutting ... PROG1\n"
    "cutting ... PROG2\n"
    "cutting ... OPMDRV\n"
    "cutting ... NORMAL\n"
    "cutting ... SASURAI\n"
    "cutting ... POCO\n";

// These follow the piece's name on standard error: " は不完全です.\n",
// " を書き込めません.\n" and " にはエラーのあるセクタがあります.\n".
inline const char kIncompleteMessage[] =
    " \x82\xCD\x95\x73\x8A\xAE\x91\x53\x82\xC5\x82\xB7.\n";
inline const char kCannotWriteMessage[] =
    " \x82\xF0\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1.\n";
inline const char kUnreadableMessage[] =
    " \x82\xC9\x82\xCD\x83\x47\x83\x89\x81\x5B\x82\xCC\x82\xA0\x82\xE9\x83"
    "\x5A\x83\x4E\x83\x5E\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7.\n";
// "標準出力に書き込めません.\n", alone on standard error.
inline const char kCannotWriteStdoutMessage[] =
    "\x95\x57\x8F\x80\x8F\x6F\x97\xCD\x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82\xDF"
    "\x82\xDC\x82\xB9\x82\xF1.\n";

// The (track index, R) of each 256-byte sector of `piece`, in order: R 1 to
// 16 on every track, then the next track index.
inline std::vector<std::pair<int, int>> PieceSectors(const Piece& piece) {
  std::vector<std::pair<int, int>> sectors;
  int track = piece.track;
  int r = piece.r;
  for (int i = 0; i < piece.length / 256; ++i) {
    sectors.push_back({track, r});
    if (++r > 16) {
      r = 1;
      ++track;
    }
  }
  return sectors;
}

// The file d88cut writes for `piece` of `image` when its first `whole`
// sectors read in full (all of them by default) and the next one delivers
// only its first `partial` bytes: those bytes, then zeros to the full length.
inline std::string PieceFile(const ImageBuilder& image, const Piece& piece,
                             int whole = -1, int partial = 0) {
  const std::vector<std::pair<int, int>> sectors = PieceSectors(piece);
  if (whole < 0) whole = static_cast<int>(sectors.size());
  std::string bytes;
  for (int i = 0; i < whole; ++i) {
    bytes += image.SectorData(sectors[i].first, sectors[i].second);
  }
  if (partial > 0) {
    bytes += image.SectorData(sectors[whole].first, sectors[whole].second)
                 .substr(0, static_cast<size_t>(partial));
  }
  bytes.resize(static_cast<size_t>(piece.length), '\0');
  return bytes;
}

// A standard 2D image of `seed` that carries the Disk A label.
inline ImageBuilder DiskAImage(int seed) {
  ImageBuilder image = ImageBuilder::Standard2D(seed);
  image.SetBootLabel(kDiskALabelBytes);
  return image;
}

// The six files a complete cut of `image` leaves, by name.
inline std::map<std::string, std::string> PieceFiles(
    const ImageBuilder& image) {
  std::map<std::string, std::string> files;
  for (const Piece& piece : kPieces)
    files[piece.name] = PieceFile(image, piece);
  return files;
}

}  // namespace d88test

#endif  // TESTUTIL_CUT_PIECES_H_
