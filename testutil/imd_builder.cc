// SPDX-License-Identifier: MIT
#include "testutil/imd_builder.h"

#include <algorithm>

namespace d88test {

namespace {

// Converts the sectors of an ImageBuilder into ImageDisk bytes in two stages. ImdTracks translates
// each track into an ImdTrack, choosing mode, maps and sector types; ImdRecord writes such a track
// exactly as given, without checking it. ImageDisk joins the results behind the header.
constexpr uint8_t kCylinderMapBit = 0x80;
constexpr uint8_t kHeadMapBit = 0x40;

bool AllEqual(const std::string& data) {
  return !data.empty() && std::all_of(data.begin(), data.end(),
                                      [&](char c) { return c == data[0]; });
}

// The mode of a track of density `fm` at `kbps`.
uint8_t Mode(bool fm, int kbps) {
  // Any rate other than 500 or 300 counts as 250. MFM at 300 gives 1 + 3 = 4.
  const uint8_t rate = kbps == 500 ? 0 : kbps == 300 ? 1 : 2;
  return static_cast<uint8_t>(fm ? rate : rate + 3);
}

}  // namespace

std::string ImdHeader(const std::string& comment) {
  return "IMD 1.18: 22/12/2026 07:00:00\r\n" + comment + '\x1A';
}

std::string ImdRecord(const ImdTrack& track) {
  std::string bytes;
  uint8_t head = track.head;
  if (track.cylinder_map) head |= kCylinderMapBit;
  if (track.head_map) head |= kHeadMapBit;
  bytes += static_cast<char>(track.mode);
  bytes += static_cast<char>(track.cylinder);
  bytes += static_cast<char>(head);
  // An override changes only this byte; the maps and data below still cover every sector in the
  // vector.
  bytes +=
      static_cast<char>(track.count >= 0 ? track.count : track.sectors.size());
  bytes += static_cast<char>(track.size_code);
  for (const ImdSector& s : track.sectors) bytes += static_cast<char>(s.r);
  if (track.cylinder_map) {
    for (const ImdSector& s : track.sectors) bytes += static_cast<char>(s.c);
  }
  if (track.head_map) {
    for (const ImdSector& s : track.sectors) bytes += static_cast<char>(s.h);
  }
  for (const ImdSector& s : track.sectors) {
    bytes += static_cast<char>(s.type);
    bytes += s.data;
  }
  return bytes;
}

std::vector<ImdTrack> ImdTracks(const ImageBuilder& image,
                                const ImdOptions& options) {
  std::vector<ImdTrack> tracks;
  for (const auto& [index, sectors] : image.tracks()) {
    ImdTrack track;
    track.cylinder = static_cast<uint8_t>(index / 2);
    track.head = static_cast<uint8_t>(index % 2);
    track.size_code = sectors.empty() ? 1 : sectors[0].n;
    // all_of is true for an empty range, so without the first test an empty track would become FM.
    const bool fm =
        !sectors.empty() &&
        std::all_of(sectors.begin(), sectors.end(),
                    [](const Sector& s) { return s.density == 0x40; });
    track.mode = Mode(fm, options.kbps);
    const size_t size = size_t{128} << track.size_code;
    for (const Sector& s : sectors) {
      ImdSector sector;
      sector.r = s.r;
      sector.c = s.c;
      sector.h = s.h;
      // One differing sector turns the map on for the whole track, which is why c and h are stored
      // for every sector.
      track.cylinder_map = track.cylinder_map || s.c != track.cylinder;
      track.head_map = track.head_map || s.h != track.head;
      if (s.status == 0xF0) {
        sector.type = 0;
      } else {
        const bool error =
            s.status == 0xA0 || s.status == 0xB0 || s.status == 0xE0;
        const bool deleted = s.deleted == 0x10;
        // Picks the odd, uncompressed type; compression below adds one. Deleted data with an error
        // is 7, or 8 when compressed.
        sector.type = error ? (deleted ? 7 : 5) : (deleted ? 3 : 1);
        sector.data = s.data;
        sector.data.resize(size, '\0');
        // Compared after padding: 100 zero bytes in a 256-byte sector compress, but 100 bytes of
        // 0x55 do not.
        if (options.compress && AllEqual(sector.data)) {
          ++sector.type;
          sector.data.resize(1);
        }
      }
      track.sectors.push_back(sector);
    }
    tracks.push_back(track);
  }
  return tracks;
}

std::string ImageDisk(const ImageBuilder& image, const ImdOptions& options) {
  std::string bytes = ImdHeader(options.comment);
  for (const ImdTrack& track : ImdTracks(image, options)) {
    bytes += ImdRecord(track);
  }
  return bytes;
}

}  // namespace d88test
