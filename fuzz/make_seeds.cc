// SPDX-License-Identifier: MIT
// Writes the seed corpus of both fuzz targets into the directory given as
// the only argument: the sample file, smaller images that still reach the
// cut pass, several images in one file, headers with odd sizes and offsets,
// odd sector records, records with error statuses and flags, a 160-entry
// track table, raw 2D images, ImageDisk files (every sector type, both maps,
// hostile records), HFE files (v1, v3 with opcodes, FM, damaged fields, cut
// short), X1 boot disks with Hu-BASIC file systems whole and
// damaged, and files cut short.  Everything comes from the test builder.
//
// The targets name an input by its last byte (d88fuzz::MakeInput): 4 reads
// it as "in.2d", 5 pads or cuts it to a raw 2D image "IN.2D", 6 likewise to
// "in.2d.d88" (a D88 file by its name), 7 reads it as "in.imd", 8 puts an
// ImageDisk header text before it ("IN.IMD"), 9 reads it as "in.hfe", 10
// puts an HFE signature before it ("IN.HFE"), 0 reads it as "in.d88".

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "testutil/d88_builder.h"
#include "testutil/hfe_builder.h"
#include "testutil/imd_builder.h"
#include "testutil/x1_builder.h"

namespace {

using d88test::ImageBuilder;
using d88test::PutLe32;
using d88test::Sector;

using d88test::kDiskSizeAt;
using d88test::kHeaderBytes;
using d88test::kTrackTableAt;

// A disk with only the tracks `keep` of a standard 2D disk, labelled.
ImageBuilder Partial(int seed, const char* label, std::vector<int> keep) {
  ImageBuilder image;
  for (int track : keep)
    image.SetTrack(track, d88test::StandardTrack(seed, track));
  if (label != nullptr) image.SetBootLabel(label);
  return image;
}

std::vector<int> Range(int first, int last) {
  std::vector<int> tracks;
  for (int t = first; t <= last; ++t) tracks.push_back(t);
  return tracks;
}

std::vector<int> CutTracks() {
  std::vector<int> tracks = Range(0, 12);
  for (int t : Range(42, 45)) tracks.push_back(t);
  for (int t : Range(67, 78)) tracks.push_back(t);
  return tracks;
}

std::string WithLe32(std::string bytes, size_t pos, uint32_t value) {
  PutLe32(&bytes, pos, value);
  return bytes;
}

std::string WithByte(std::string bytes, size_t pos, char value) {
  bytes[pos] = value;
  return bytes;
}

// Track 0 of a Disk A whose records are odd in every way the format allows.
std::string OddRecords() {
  ImageBuilder image = Partial(3, d88test::kDiskALabelBytes, {0, 1});
  std::vector<Sector>& track = image.Track(0);
  std::swap(track[3], track[4]);  // R 5 before R 4
  track[5].n = 2;                 // R 6 says 512 bytes
  track[6].data.resize(128);      // R 7 holds half a sector
  track[6].n = 0;
  track[7].sector_count = 0;     // R 8 ends the scan
  track[8].data.clear();         // R 9 holds no data
  track[9].data_length = 65535;  // R 10 claims the whole rest
  track[10] = track[11];         // R 12 twice, no R 11
  Sector tail;                   // a record after the count
  tail.r = 17;
  tail.data = std::string(256, 'T');
  track.push_back(tail);
  track[0].sector_count = 12;
  return image.Build();
}

// A Disk A whose cuts meet every status and flag a record can carry: each
// error status inside a different piece, deleted data and an unknown status
// (no errors), an error on the boot record, and POCO breaking off on a short
// sector that has an error status too.
std::string Statuses() {
  ImageBuilder image = Partial(6, d88test::kDiskALabelBytes, CutTracks());
  image.SetWriteProtect(0x10);
  image.Track(0)[0].status = 0xB0;    // the boot record
  image.Track(1)[4].status = 0xA0;    // in PROG1
  image.Track(5)[0].status = 0xB0;    // in NORMAL
  image.Track(43)[15].status = 0xE0;  // in SASURAI
  image.Track(45)[2].status = 0xF0;   // in OPMDRV
  image.Track(68)[7].status = 0x10;   // in PROG2: deleted, no error
  image.Track(68)[8].deleted = 0x10;
  image.Track(69)[3].status = 0x33;  // an unknown value, no error
  image.Track(72)[6].status = 0xA0;  // POCO's short sector
  image.Track(72)[6].data.resize(100);
  image.Track(2)[0].density = 0x40;
  return image.Build();
}

// The last byte set to `name` (see the file comment).
std::string Named(std::string bytes, char name) {
  bytes.back() = name;
  return bytes;
}

// A small HFE disk: 2 cylinders of short tracks (8,000 cells), two
// 128-byte sectors a track, the first track's second one across the index.
d88test::HfeDisk SmallHfe(int version, bool fm) {
  d88test::HfeDisk disk;
  disk.version = version;
  disk.cells = fm ? 16000 : 8000;
  for (int t = 0; t < 4; ++t) {
    d88test::HfeTrack& track = disk.tracks[t];
    track.fm = fm;
    for (int r = 1; r <= 2; ++r) {
      d88test::HfeSector s;
      s.c = static_cast<uint8_t>(t / 2);
      s.h = static_cast<uint8_t>(t % 2);
      s.r = static_cast<uint8_t>(r);
      s.n = 0;
      s.gap3 = 10;
      s.data = d88test::PatternData(14, t, r, 128);
      track.sectors.push_back(s);
    }
  }
  disk.tracks[0].rotate = fm ? 32 * 200 : 16 * 300;
  return disk;
}

// HFE seeds, each named by its last byte (in the side-1 padding).
std::vector<std::pair<const char*, std::string>> HfeSeeds() {
  const std::string v1 = d88test::BuildHfe(SmallHfe(1, false));
  d88test::HfeDisk v3 = SmallHfe(3, false);
  v3.tracks[1].opcodes = {{100, 0xF0},     {200, 0xF3, 3}, {300, 0xF1},
                          {400, 0xF2, 36}, {3000, 0xF4},   {7000, 0xF5}};
  d88test::HfeDisk damaged = SmallHfe(1, false);
  std::vector<d88test::HfeSector>& s0 = damaged.tracks[0].sectors;
  std::vector<d88test::HfeSector>& s1 = damaged.tracks[1].sectors;
  s0[0].id_crc_error = true;
  s0[1].data_crc_error = true;
  s1[0].has_data = false;
  s1[1].data_mark = 0xF8;
  damaged.tracks[2].sectors[0].data.resize(60);  // a short field
  damaged.tracks[3].sectors[1].r = 1;            // a duplicate R
  d88test::HfeDisk hd = SmallHfe(1, false);
  hd.bit_rate = 500;
  hd.sides = 1;
  const std::string v3_bytes = d88test::BuildHfe(v3);
  return {
      {"v1.hfe", Named(v1, 9)},
      {"v3_opcodes.hfe", Named(v3_bytes, 9)},
      {"fm.hfe", Named(d88test::BuildHfe(SmallHfe(1, true)), 9)},
      {"damaged.hfe", Named(d88test::BuildHfe(damaged), 9)},
      {"hd_one_side.hfe", Named(d88test::BuildHfe(hd), 9)},
      {"cut_short.hfe", Named(v1.substr(0, v1.size() - 1500), 9)},
      {"cut_in_header.hfe", Named(v1.substr(0, 30), 9)},
      {"v3_after_signature", Named(v3_bytes.substr(8), 10)},
  };
}

// Track 0 of a Disk A as an ImageDisk file with every sector type, FM,
// both maps on track 1, and the rest of the cut tracks.
d88test::ImageBuilder ImageDiskKinds() {
  ImageBuilder image = Partial(9, d88test::kDiskALabelBytes, CutTracks());
  std::vector<Sector>& track = image.Track(0);
  for (Sector& s : track) s.density = 0x40;
  track[1].data.assign(256, '\xE5');  // compressed
  track[2].deleted = 0x10;
  track[3].deleted = 0x10;  // deleted, compressed
  track[3].data.assign(256, '\0');
  track[4].status = 0xB0;
  track[5].status = 0xB0;  // data error, compressed
  track[5].data.assign(256, '\x11');
  track[6].status = 0xB0;
  track[6].deleted = 0x10;
  track[7].status = 0xB0;
  track[7].deleted = 0x10;
  track[7].data.assign(256, '\xFF');
  track[8].status = 0xF0;  // no data
  track[8].data.clear();
  for (Sector& s : image.Track(1)) {
    s.c = 7;
    s.h = 0;
  }
  return image;
}

// An X1 boot disk with a Hu-BASIC file system, its values at the edges of
// their ranges: a file of three clusters, a deleted entry, files whose
// chains break every way a chain can (into a free or a reserved cluster,
// back into itself, past cluster 79, on the FAT bytes 0x90 and 0x9A), one
// reaching cluster 79, one sharing a cluster, sizes that fill their last
// sector exactly and one that its chain disagrees with, and directory
// sectors cut short.
ImageBuilder HuBasicDisk(int seed) {
  ImageBuilder image = ImageBuilder::Standard2D(seed);
  d88test::X1BootRecord boot;
  boot.name = "IPL";
  boot.size = 0x1000;
  boot.start_sector = 0x21;
  d88test::SetX1BootRecord(&image, boot);
  d88test::FormatHuBasic(&image);
  d88test::HuEntry entry;
  entry.name = "FILE";
  entry.extension = "Bin";
  const auto add = [&](int index, uint8_t mode, uint16_t size,
                       const std::vector<int>& clusters, int last_sectors) {
    entry.mode = mode;
    entry.size = size;
    d88test::AddHuFile(&image, index, entry, clusters, last_sectors);
  };
  add(0, 0x01, 9000, {2, 3, 50}, 4);
  add(1, 0x00, 100, {4}, 1);  // deleted
  add(2, 0x02, 100, {5, 6}, 1);
  d88test::SetFatByte(&image, 6, 0x07);  // into free cluster 7
  add(3, 0x02, 100, {8, 9}, 1);
  d88test::SetFatByte(&image, 9, 0x08);  // back into cluster 8
  add(4, 0x02, 100, {10}, 1);
  d88test::SetFatByte(&image, 10, 0x50);  // past cluster 79
  add(5, 0x02, 100, {13}, 1);
  d88test::SetFatByte(&image, 13, 0x01);  // into reserved cluster 1
  add(8, 0x02, 100, {11}, 1);
  d88test::SetFatByte(&image, 11, 0x9A);  // neither next nor last
  add(9, 0x02, 100, {14}, 1);
  d88test::SetFatByte(&image, 14, 0x90);
  entry.first_cluster = 3;  // shares clusters 3 and 50
  d88test::SetHuEntry(&image, 10, entry);
  add(11, 0x02, 100, {12}, 9);        // 100 bytes in 9 sectors
  add(12, 0x04, 512, {15}, 2);        // two sectors, both full
  add(13, 0x01, 8192, {16, 79}, 16);  // 8192 bytes in 32 sectors
  add(14, 0x01, 4096, {17}, 16);
  add(15, 0x80, 0, {18}, 1);
  d88test::SetFatByte(&image, 18, 0x8F);
  image.Track(1)[2].data.resize(100);  // R3: 3 entries of 8
  image.Track(1)[3].data.resize(255);  // R4: 7 entries
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds DIRECTORY\n");
    return 1;
  }
  const std::string sample = d88test::SampleFile();
  const std::string disk_a0 =
      Partial(2, d88test::kDiskALabelBytes, {0}).Build();
  const std::string disk_b0 =
      Partial(1, d88test::kDiskBLabelBytes, {0}).Build();
  const std::string neither0 = Partial(4, "NOT A KNOWN DISK", {0, 1}).Build();
  const std::string header_only(kHeaderBytes, '\0');
  std::string many_images;
  for (int i = 0; i < 66; ++i)
    many_images += WithLe32(header_only, kDiskSizeAt, kHeaderBytes);

  ImageBuilder sized = Partial(5, d88test::kDiskALabelBytes, {0, 1, 3});
  const size_t data0 = sized.DataOffset(0, 0);
  const std::string sized_bytes = sized.Build();

  ImageBuilder raw_a = ImageBuilder::Standard2D(7);
  raw_a.SetBootLabel(d88test::kDiskALabelBytes);
  const std::string raw = raw_a.BuildRaw2D();
  ImageBuilder short_table = Partial(8, d88test::kDiskALabelBytes, CutTracks());
  short_table.SetTrackTableEntries(160);
  // The ImageDisk files end in a compressed sector, whose one byte names
  // the input (7).
  ImageBuilder imd_a = ImageBuilder::Standard2D(10);
  imd_a.SetBootLabel(d88test::kDiskALabelBytes);
  imd_a.Track(79)[15].data.assign(256, '\x07');
  const std::string imd = d88test::ImageDisk(imd_a);
  ImageBuilder kinds = ImageDiskKinds();
  kinds.Track(78)[15].data.assign(256, '\x07');
  const std::string imd_kinds = d88test::ImageDisk(kinds);
  const std::string imd_records =
      imd_kinds.substr(imd_kinds.find('\x1A') + 1, 20000);

  const ImageBuilder hubasic = HuBasicDisk(11);
  // A 2DD Hu-BASIC disk cut to its first three tracks, small enough for the
  // fuzzers: its two FAT sectors, a sub-directory in cluster 2 holding an
  // ASCII file whose first cluster, 130, takes the high bits (its track is
  // not in the image).
  ImageBuilder hubasic_2dd;
  hubasic_2dd.SetMediaType(0x10);
  for (int track = 0; track < 3; ++track) {
    hubasic_2dd.SetTrack(track, d88test::StandardTrack(14, track));
  }
  d88test::FormatHuBasic(&hubasic_2dd, d88test::kHu2DD);
  {
    d88test::HuEntry sub;
    sub.mode = 0x80;
    sub.name = "SUB";
    d88test::AddHuFile(&hubasic_2dd, d88test::kHu2DD, 0, sub, {2}, 1);
    std::string& entries =
        d88test::LogicalSector(&hubasic_2dd, d88test::kHu2DD, 32);
    entries.assign(256, '\xFF');
    d88test::HuEntry text;
    text.mode = 0x04;
    text.name = "\xB1\xB2";
    text.extension = "Asc";
    text.first_cluster = 130;
    d88test::SetEntryIn(&entries, 0, text);
    d88test::SetFatLast(&hubasic_2dd, d88test::kHu2DD, 130, 1);
  }
  ImageBuilder hubasic_fat_bad = HuBasicDisk(12);
  hubasic_fat_bad.Track(0)[14].status = 0xB0;
  hubasic_fat_bad.Track(0)[14].data.resize(40);
  ImageBuilder hubasic_fat_80 = HuBasicDisk(13);
  hubasic_fat_80.Track(0)[14].data.resize(80);
  hubasic_fat_80.Track(1)[0].status = 0xA0;
  hubasic_fat_80.Track(1)[4].data.clear();  // R5 holds no data

  const std::vector<std::pair<const char*, std::string>> hfe = HfeSeeds();

  struct Seed {
    const char* name;
    std::string bytes;
  };
  const std::vector<Seed> seeds = {
      {"sample.d88", sample},
      {"disk_a_cut_tracks.d88",
       Partial(2, d88test::kDiskALabelBytes, CutTracks()).Build()},
      {"disk_a_track0.d88", disk_a0},
      {"disk_b_track0.d88", disk_b0},
      {"three_images.d88", disk_b0 + neither0 + disk_a0},
      {"header_only.d88", header_only},
      {"many_images.d88", many_images},
      {"disk_size_0.d88", WithLe32(sized_bytes, kDiskSizeAt, 0) + disk_b0},
      {"disk_size_header.d88",
       WithLe32(sized_bytes, kDiskSizeAt, kHeaderBytes) + disk_b0},
      {"disk_size_negative.d88",
       WithLe32(sized_bytes, kDiskSizeAt, 0xFFFFFFF0u) + disk_b0},
      {"disk_size_past_end.d88",
       WithLe32(sized_bytes, kDiskSizeAt, 0x7FFFFF00u)},
      {"track_offset_negative.d88",
       WithLe32(sized_bytes, kTrackTableAt, 0xFFFFFF00u)},
      {"track_offset_at_disk_size.d88",
       WithLe32(sized_bytes, kTrackTableAt + 4,
                static_cast<uint32_t>(sized_bytes.size()))},
      {"track_offset_past_file.d88",
       WithLe32(WithLe32(sized_bytes, kDiskSizeAt, 0x10000000u),
                kTrackTableAt + 12, 0x01000000u)},
      {"odd_records.d88", OddRecords()},
      {"statuses.d88", Named(Statuses(), 0)},
      {"short_table.d88", Named(short_table.Build(), 0)},
      {"raw_disk_a.2d", Named(raw, 4)},
      {"raw_one_byte_short.2d", Named(raw.substr(0, raw.size() - 1), 4)},
      {"raw_disk_a_padded", Named(raw.substr(0, 16384), 5)},
      {"raw_named_2d_d88", Named(raw.substr(0, 16384), 6)},
      {"disk_a.imd", imd},
      {"kinds.imd", imd_kinds},
      {"kinds_cut_short.imd", Named(imd_kinds.substr(0, 5000), 7)},
      {"imd_records", Named(imd_records, 8)},
      {"imd_mode_6.imd",
       Named(WithByte(imd_kinds, imd_kinds.find('\x1A') + 1, 6), 7)},
      {"imd_no_text_end.imd", Named("IMD 1.18: " + std::string(40, 'x'), 7)},
      {"hubasic.d88", Named(hubasic.Build(), 0)},
      {"hubasic_fat_bad.d88", Named(hubasic_fat_bad.Build(), 0)},
      {"hubasic_fat_80.d88", Named(hubasic_fat_80.Build(), 0)},
      {"hubasic_raw.2d", Named(hubasic.BuildRaw2D(), 4)},
      {"hubasic_2dd.d88", Named(hubasic_2dd.Build(), 0)},
      {"cut_in_header.d88", sample.substr(0, 300)},
      {"cut_in_sector_header.d88", sized_bytes.substr(0, data0 - 6)},
      {"cut_in_boot_record.d88", sized_bytes.substr(0, data0 + 10)},
      {"cut_in_second_header.d88", sample.substr(0, sample.size() / 2 + 20)},
  };
  std::vector<Seed> all = seeds;
  for (const auto& seed : hfe) all.push_back({seed.first, seed.second});
  for (const Seed& seed : all) {
    const std::string path = std::string(argv[1]) + "/" + seed.name;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
      std::perror(path.c_str());
      return 1;
    }
    const bool ok = std::fwrite(seed.bytes.data(), 1, seed.bytes.size(), out) ==
                    seed.bytes.size();
    if (std::fclose(out) != 0 || !ok) {
      std::perror(path.c_str());
      return 1;
    }
  }
  return 0;
}
