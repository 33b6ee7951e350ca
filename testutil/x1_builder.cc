// SPDX-License-Identifier: MIT
#include "testutil/x1_builder.h"

namespace d88test {

namespace {

// Writes X1 boot records, FATs and directory entries byte by byte into disk images held in memory,
// and assembles whole sample disks from them. The writers get a sector's bytes as a reference from
// SectorOf, often by way of LogicalSector, and edit them in place. A HuDiskLayout passed down the
// calls decides where things lie; the overloads without one use kHu2D. An image needs its tracks
// first, then FormatHuBasic, then its files, because formatting overwrites the FAT and root
// directory sectors.
constexpr size_t kSectorBytes = 256;
constexpr size_t kEntryBytes = 32;

// The data of the first record with R `r` on track `index`, made 256 bytes
// long.
std::string& SectorOf(ImageBuilder* image, int index, int r) {
  for (Sector& s : image->Track(index)) {
    if (s.r != r) continue;
    // Callers index and replace at fixed offsets up to byte 255, so the length is forced here:
    // shorter data gains zeros, longer data is cut.
    s.data.resize(kSectorBytes, '\0');
    return s.data;
  }
  // One string serves every miss and is cleared at each, so a reference from an earlier miss sees
  // later ones. Callers can therefore write without testing whether the sector exists.
  static std::string none;
  none.assign(kSectorBytes, '\0');
  return none;  // no such sector: the bytes go nowhere
}

// `text` padded with blanks to `size` bytes.
std::string Blanked(const std::string& text, size_t size) {
  // The cut comes first, so a name that is too long loses its tail instead of running into the
  // next field. It counts bytes, not characters.
  std::string field = text.substr(0, size);
  field.resize(size, ' ');
  return field;
}

// The 32 bytes of `entry`.
std::string EntryBytes(const HuEntry& entry) {
  std::string bytes(kEntryBytes, '\0');
  bytes[0] = static_cast<char>(entry.mode);
  bytes.replace(1, 13, Blanked(entry.name, 13));
  bytes.replace(14, 3, Blanked(entry.extension, 3));
  bytes[17] = static_cast<char>(entry.password);
  PutLe16(&bytes, 18, entry.size);
  PutLe16(&bytes, 20, entry.load);
  PutLe16(&bytes, 22, entry.exec);
  // Exactly five bytes must go in here: replace would change the length of the string with any
  // other count, and the two cluster bytes below rely on fixed positions.
  bytes.replace(24, 5, entry.date.substr(0, 5));
  // Cluster 141 becomes 0x0D here and 0x01 in the next byte, since 141 = 128 + 13. A cluster below
  // 128 leaves the high byte 0.
  bytes[0x1E] = static_cast<char>(entry.first_cluster & 0x7F);
  bytes[0x1F] = static_cast<char>(entry.first_cluster >> 7);
  return bytes;
}

}  // namespace

// The extern declaration in the header gives these constants external linkage, which a const at
// namespace scope otherwise lacks. The cluster counts follow from the geometry: 80 * 16 / 16 = 80
// here, and 154 * 26 / 16 = 250 on 2HD, where four sectors are left over.
const HuDiskLayout kHu2D = {16, 80, 80, 14, 1, 16, "\x01\x8F", false, 0x00};
const HuDiskLayout kHu2DD = {16, 160, 160, 14, 2, 16, "\x01\x8F", true, 0x10};
const HuDiskLayout kHu2HD = {26,   154, 250, 28, 2, 32, "\x01\x8F\x8F",
                             true, 0x20};

ImageBuilder HuDiskImage(const HuDiskLayout& layout, int seed) {
  ImageBuilder image;
  for (int track = 0; track < layout.tracks; ++track) {
    image.SetTrack(track, RegularTrack(seed, track, layout.track_sectors, 1));
  }
  image.SetMediaType(layout.media_type);
  return image;
}

std::string& LogicalSector(ImageBuilder* image, const HuDiskLayout& layout,
                           int sector) {
  // R counts from 1, hence the + 1. Sector 28 of kHu2HD is on track 28 / 26 = 1 at R 28 % 26 + 1 =
  // 3.
  return SectorOf(image, sector / layout.track_sectors,
                  sector % layout.track_sectors + 1);
}

void FormatHuBasic(ImageBuilder* image, const HuDiskLayout& layout) {
  for (int k = 0; k < layout.fat_sectors; ++k) {
    std::string& fat = LogicalSector(image, layout, layout.fat_sector + k);
    fat.assign(kSectorBytes, '\0');
    // Clusters past the last are marked as last clusters, as real disks
    // have them.
    const size_t low_bytes = layout.high_bits ? 128 : kSectorBytes;
    // With high bits only the first 128 bytes are cluster entries, so the upper half stays 0. On
    // 2HD the second FAT sector is marked from j = 122, as 128 + 122 = 250; on 2D the marks run
    // from 80 to 255.
    for (size_t j = 0; j < low_bytes; ++j) {
      if (128 * k + static_cast<int>(j) >= layout.clusters) fat[j] = '\x8F';
    }
  }
  // The mark goes in after the loop, which clears the whole sector. It covers the entries of the
  // clusters that hold the system areas: on 2HD its third byte is the entry of cluster 2, sectors
  // 32 to 47, which is the directory.
  LogicalSector(image, layout, layout.fat_sector)
      .replace(0, layout.fat_mark.size(), layout.fat_mark);
  // Sixteen sectors of eight entries give 128 root entries, all unused while their bytes are 0xFF.
  for (int s = 0; s < 16; ++s) {
    LogicalSector(image, layout, layout.directory_sector + s)
        .assign(kSectorBytes, '\xFF');
  }
}

namespace {

// Writes the low byte `low` and the high bits `high` of the FAT entry of
// `cluster`.
void PutFatEntry(ImageBuilder* image, const HuDiskLayout& layout, int cluster,
                 int low, int high) {
  std::string& fat =
      LogicalSector(image, layout, layout.fat_sector + cluster / 128);
  if (!layout.high_bits) {
    // A 2D cluster is below 80, so cluster / 128 above is 0 and the one FAT sector is used.
    fat[static_cast<size_t>(cluster)] = static_cast<char>(low);
    return;
  }
  const size_t j = static_cast<size_t>(cluster % 128);
  fat[j] = static_cast<char>(low);
  fat[j + 128] = static_cast<char>(high);
}

}  // namespace

void SetFatNext(ImageBuilder* image, const HuDiskLayout& layout, int cluster,
                int next) {
  if (!layout.high_bits) {
    PutFatEntry(image, layout, cluster, next, 0);
  } else {
    // Bit 7 of the low byte has to stay clear in a link, because it marks a last cluster. A link
    // to 129 is stored as low 1 and high 1.
    PutFatEntry(image, layout, cluster, next & 0x7F, next >> 7);
  }
}

void SetFatLast(ImageBuilder* image, const HuDiskLayout& layout, int cluster,
                int sectors) {
  // Three sectors in use give 0x82. The range 1 to 16 keeps the byte within 0x80 to 0x8F; the high
  // byte is cleared so that nothing of an earlier link remains.
  PutFatEntry(image, layout, cluster, 0x80 | (sectors - 1), 0);
}

void SetHuEntry(ImageBuilder* image, const HuDiskLayout& layout, int index,
                const HuEntry& entry) {
  // Entry 9 is slot 1 of the second directory sector, at byte 32.
  std::string& sector =
      LogicalSector(image, layout, layout.directory_sector + index / 8);
  SetEntryIn(&sector, index % 8, entry);
}

void SetEntryIn(std::string* sector, int slot, const HuEntry& entry) {
  sector->resize(kSectorBytes, '\0');
  // Old and new parts are both 32 bytes, so the sector keeps its length and the other seven
  // entries stay as they were.
  sector->replace(kEntryBytes * static_cast<size_t>(slot), kEntryBytes,
                  EntryBytes(entry));
}

void AddHuFile(ImageBuilder* image, const HuDiskLayout& layout, int index,
               HuEntry entry, const std::vector<int>& clusters,
               int last_sectors) {
  // `clusters` must not be empty, as its first and last elements are read without a test. `entry`
  // is a copy, so the caller's first_cluster is not changed. The sectors' data is left alone too.
  entry.first_cluster = static_cast<uint16_t>(clusters[0]);
  SetHuEntry(image, layout, index, entry);
  // Writing i + 1 on the left keeps the unsigned size from being decremented. For {5, 6, 40} with
  // 3 sectors, entry 5 gets 6, entry 6 gets 40 and entry 40 gets 0x82.
  for (size_t i = 0; i + 1 < clusters.size(); ++i) {
    SetFatNext(image, layout, clusters[i], clusters[i + 1]);
  }
  SetFatLast(image, layout, clusters.back(), last_sectors);
}

void SetX1BootRecord(ImageBuilder* image, const X1BootRecord& boot) {
  std::string& data = SectorOf(image, 0, 1);
  data[0] = '\x01';
  data.replace(1, 13, Blanked(boot.name, 13));
  data.replace(14, 3, "Sys");
  data[17] = ' ';
  PutLe16(&data, 0x12, boot.size);
  PutLe16(&data, 0x14, boot.load);
  PutLe16(&data, 0x16, boot.exec);
  data.replace(0x18, 6, boot.date.substr(0, 6));
  // A plain 16-bit number, unlike the first cluster of a directory entry at the same offset, which
  // is split after seven bits.
  PutLe16(&data, 0x1E, boot.start_sector);
}

void FormatHuBasic(ImageBuilder* image) { FormatHuBasic(image, kHu2D); }

void SetFatByte(ImageBuilder* image, int cluster, uint8_t value) {
  // Stores the value as it is, with no check or encoding, so it can also break a chain. R15 of
  // track 0 is logical sector 14, the 2D FAT.
  SectorOf(image, 0, 15)[static_cast<size_t>(cluster)] =
      static_cast<char>(value);
}

void SetHuEntry(ImageBuilder* image, int index, const HuEntry& entry) {
  SetHuEntry(image, kHu2D, index, entry);
}

void AddHuFile(ImageBuilder* image, int index, HuEntry entry,
               const std::vector<int>& clusters, int last_sectors) {
  AddHuFile(image, kHu2D, index, entry, clusters, last_sectors);
}

ImageBuilder SampleX1Disk() {
  ImageBuilder image = ImageBuilder::Standard2D(20);
  X1BootRecord boot;
  boot.name = "HuBASIC";
  boot.size = 0x8000;
  boot.load = 0x1234;
  boot.exec = 0xABCD;
  boot.start_sector = 33;
  SetX1BootRecord(&image, boot);
  FormatHuBasic(&image);
  const auto entry = [](uint8_t mode, const char* name, const char* extension,
                        uint16_t size) {
    HuEntry e;
    e.mode = mode;
    e.name = name;
    e.extension = extension;
    e.size = size;
    return e;
  };
  HuEntry loader = entry(0x01, "LOADER", "Bin", 8860);  // 35 sectors
  loader.load = 0xC000;
  loader.exec = 0xC003;
  AddHuFile(&image, 0, loader, {5, 6, 40}, 3);
  HuEntry deleted = entry(0x00, "OLD", "Bas", 100);
  deleted.first_cluster = 5;
  // SetHuEntry leaves the FAT alone. AddHuFile would replace the link from cluster 5 to 6 and so
  // cut LOADER's chain.
  SetHuEntry(&image, 1, deleted);
  AddHuFile(&image, 2, entry(0x52, "Secret", "Bas", 0), {7}, 1);
  HuEntry notes = entry(0x04, "NOTES", "Asc", 0);
  // The count constructor is needed, because a string built from a literal would end at its first
  // zero byte.
  notes.date = std::string(5, '\0');
  AddHuFile(&image, 3, notes, {8}, 16);
  AddHuFile(&image, 9, entry(0x80, "SUB", "", 0), {9}, 1);
  // On 2D a cluster is one track, so cluster 9 begins at R1 of track 9.
  SectorOf(&image, 9, 1).assign(kSectorBytes, '\xFF');  // no entry
  return image;
}

ImageBuilder JapaneseX1Disk() {
  ImageBuilder image = ImageBuilder::Standard2D(51);
  X1BootRecord boot;
  boot.name = "\x83\x54\x83\x93\x83\x76\x83\x8B";
  boot.size = 4096;
  boot.load = 0x3000;
  boot.exec = 0x3000;
  boot.start_sector = 40;
  SetX1BootRecord(&image, boot);
  FormatHuBasic(&image);
  HuEntry basic;
  basic.mode = 0x02;
  basic.name = "\xBB\xDD\xCC\xDF\xD9";
  basic.extension = "Bas";
  basic.size = 300;
  AddHuFile(&image, 0, basic, {2}, 2);
  HuEntry binary;
  binary.name = "A";
  binary.extension = "Bin";
  binary.size = 256;
  AddHuFile(&image, 1, binary, {3}, 1);
  return image;
}

namespace {

HuEntry TableEntry(uint8_t mode, const std::string& name,
                   const std::string& extension, uint16_t size) {
  HuEntry entry;
  entry.mode = mode;
  entry.name = name;
  entry.extension = extension;
  entry.size = size;
  return entry;
}

// Fills the sectors in use of `clusters` with bytes that differ from
// sector to sector.
void FillTableChain(ImageBuilder* image, const HuDiskLayout& layout,
                    const std::vector<int>& clusters, int last_sectors) {
  for (size_t i = 0; i < clusters.size(); ++i) {
    const int sectors = i + 1 == clusters.size() ? last_sectors : 16;
    for (int s = 0; s < sectors; ++s) {
      const int sector = clusters[i] * 16 + s;
      std::string& data = LogicalSector(image, layout, sector);
      for (size_t b = 0; b < kSectorBytes; ++b) {
        // The first byte is the low byte of the sector number: cluster 2 starts at sector 32, with
        // 0x20, 0x21 and so on. Sectors 256 apart hold the same bytes.
        data[b] = static_cast<char>((sector + static_cast<int>(b)) & 0xFF);
      }
    }
  }
}

void AddTableFile(ImageBuilder* image, const HuDiskLayout& layout, int index,
                  const HuEntry& entry, const std::vector<int>& clusters,
                  int last_sectors) {
  // Only files of the table get this known pattern; plain AddHuFile keeps the data the image was
  // built with.
  AddHuFile(image, layout, index, entry, clusters, last_sectors);
  FillTableChain(image, layout, clusters, last_sectors);
}

ImageBuilder NamesImage() {
  ImageBuilder image = HuDiskImage(kHu2D, 96);
  FormatHuBasic(&image);
  const char* const names[][2] = {
      {"PLAIN", "Bas"}, {"PLAIN", "Bas"},      {"plain", "bas"},
      {"CON", "Bas"},   {"a/b\\c:*?", "\"<|"}, {"END.", ""},
      {"", ""},         {"\xB6\xC5", "\xB1"},
  };
  int index = 0;
  for (const auto& name : names) {
    AddTableFile(&image, kHu2D, index, TableEntry(0x01, name[0], name[1], 10),
                 {2 + index}, 1);
    ++index;
  }
  return image;
}

ImageBuilder DamageImage(int row) {
  ImageBuilder image = HuDiskImage(kHu2D, 100 + row);
  FormatHuBasic(&image);
  // 5096 bytes need 20 sectors, 16 in cluster 2 and 4 in cluster 3. Entry 8 below is the first of
  // the second directory sector. Both files are complete before a row changes something.
  AddTableFile(&image, kHu2D, 0, TableEntry(0x01, "A", "Bin", 5096), {2, 3}, 4);
  AddTableFile(&image, kHu2D, 8, TableEntry(0x02, "B", "Bas", 300), {10}, 2);
  switch (row) {
    case 0:
      // Track 3 is cluster 3, so the record removed is one of the four A uses.
      image.Track(3).erase(image.Track(3).begin() + 1);
      break;
    case 1:
      image.Track(2)[5].status = 0xB0;
      break;
    case 2:
      // Cluster 4 was never allocated and its FAT byte is still 0.
      SetFatByte(&image, 2, 0x04);
      break;
    case 3:
      SetFatByte(&image, 2, 0x01);
      break;
    case 4:
      // 0x50 is 80, one more than the last 2D cluster.
      SetFatByte(&image, 2, 0x50);
      break;
    case 5:
      SetFatByte(&image, 3, 0x02);
      break;
    case 6:
      // 0x81 leaves two sectors in use, so the chain has 18 sectors or 4608 bytes, fewer than the
      // 5096 of the entry.
      SetFatByte(&image, 3, 0x81);
      break;
    default: {
      HuEntry b = TableEntry(0x02, "B", "Bas", 300);
      // B now starts in the second cluster of A. Its old FAT entry, cluster 10, stays marked as in
      // use.
      b.first_cluster = 3;
      SetHuEntry(&image, 8, b);
    }
  }
  return image;
}

ImageBuilder LayoutImage(const HuDiskLayout& layout, int seed) {
  ImageBuilder image = HuDiskImage(layout, seed);
  FormatHuBasic(&image, layout);
  // Three full clusters of 4096 bytes and 100 bytes in a fourth. The link from 127 to 128 is the
  // last entry of the first FAT sector, and 128 is the first of the second.
  AddTableFile(&image, layout, 0,
               TableEntry(0x01, "CROSS", "Bin", 3 * 4096 + 100),
               {126, 127, 128, 129}, 1);
  AddTableFile(&image, layout, 1, TableEntry(0x01, "HIGH", "Bin", 10), {141},
               1);
  AddTableFile(&image, layout, 2, TableEntry(0x02, "FRAG", "Bas", 0),
               {5, 90, 7}, 16);
  AddHuFile(&image, layout, 3, TableEntry(0x80, "SUB", "", 0), {10}, 1);
  // Cluster 10 starts at logical sector 10 * 16 = 160, and cluster 11, used for INNER, at 176.
  std::string& sub = LogicalSector(&image, layout, 160);
  sub.assign(kSectorBytes, '\xFF');
  HuEntry inner = TableEntry(0x04, "INNER", "Asc", 0);
  inner.first_cluster = 11;
  SetEntryIn(&sub, 0, inner);
  // INNER is listed in SUB and not in the root directory, so its FAT entry is set directly;
  // AddHuFile would write a root entry.
  SetFatLast(&image, layout, 11, 1);
  std::string text = "HELLO\r\x1A";
  // The entry gives size 0, so the length of the text has to come from the data: seven bytes
  // ending in 0x1A, then 249 bytes of filler.
  text.resize(kSectorBytes, 'x');
  LogicalSector(&image, layout, 176) = text;
  HuEntry old = TableEntry(0x00, "OLD", "Bin", 10);
  old.first_cluster = 12;
  SetHuEntry(&image, layout, 4, old);
  AddTableFile(&image, layout, 5, TableEntry(0x01, "\xB1\xB2\xB3", "Bin", 5),
               {13}, 1);
  return image;
}

ImageBuilder LoopImage() {
  ImageBuilder image = HuDiskImage(kHu2D, 97);
  FormatHuBasic(&image);
  AddHuFile(&image, kHu2D, 0, TableEntry(0x80, "LOOP", "", 0), {2}, 1);
  std::string& loop = LogicalSector(&image, kHu2D, 32);
  loop.assign(kSectorBytes, '\xFF');
  HuEntry self = TableEntry(0x80, "SELF", "", 0);
  // Cluster 2 is the sector this entry itself lies in, so following SELF leads to the same
  // directory again.
  self.first_cluster = 2;
  SetEntryIn(&loop, 0, self);
  HuEntry file = TableEntry(0x01, "IN", "Bin", 600);
  file.first_cluster = 3;
  SetEntryIn(&loop, 1, file);
  // 600 bytes take three sectors, as two hold only 512.
  SetFatLast(&image, kHu2D, 3, 3);
  FillTableChain(&image, kHu2D, {3}, 3);
  return image;
}

}  // namespace

std::string HuBasicTable() {
  std::string file = NamesImage().Build();
  // The order of the images is part of the result, since they are simply joined. Each has its own
  // seed: 96 to 99 for the four kinds, 100 to 107 for the damage rows.
  for (int row = 0; row < 8; ++row) file += DamageImage(row).Build();
  file += LayoutImage(kHu2DD, 98).Build();
  file += LayoutImage(kHu2HD, 99).Build();
  file += LoopImage().Build();
  return file;
}

}  // namespace d88test
