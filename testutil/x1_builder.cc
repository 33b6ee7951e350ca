// SPDX-License-Identifier: MIT
#include "testutil/x1_builder.h"

namespace d88test {

namespace {

constexpr size_t kSectorBytes = 256;
constexpr size_t kEntryBytes = 32;

// The data of the first record with R `r` on track `index`, made 256 bytes
// long.
std::string& SectorOf(ImageBuilder* image, int index, int r) {
  // The first record whose R matches wins, whatever its other ID fields hold. The returned
  // reference is the image's own data, so callers edit the sector in place.
  for (Sector& s : image->Track(index)) {
    if (s.r != r) continue;
    s.data.resize(kSectorBytes, '\0');
    return s.data;
  }
  // One buffer shared by all calls and cleared on each, so that what was written for one missing
  // sector does not show up in the next.
  static std::string none;
  none.assign(kSectorBytes, '\0');
  return none;  // no such sector: the bytes go nowhere
}

// `text` padded with blanks to `size` bytes.
std::string Blanked(const std::string& text, size_t size) {
  // Cutting before padding keeps the field exactly `size` bytes, so replacing a field with it
  // never shifts the bytes behind it.
  std::string field = text.substr(0, size);
  field.resize(size, ' ');
  return field;
}

}  // namespace

void SetX1BootRecord(ImageBuilder* image, const X1BootRecord& boot) {
  std::string& data = SectorOf(image, 0, 1);
  data[0] = '\x01';
  data.replace(1, 13, Blanked(boot.name, 13));
  data.replace(14, 3, "Sys");
  data[17] = ' ';
  PutLe16(&data, 0x12, boot.size);
  PutLe16(&data, 0x14, boot.load);
  PutLe16(&data, 0x16, boot.exec);
  // The date must hold at least 6 bytes: a shorter one would shrink the sector and move what
  // follows.
  data.replace(0x18, 6, boot.date.substr(0, 6));
  PutLe16(&data, 0x1E, boot.start_sector);
}

void FormatHuBasic(ImageBuilder* image) {
  std::string& fat = SectorOf(image, 0, 15);
  fat.assign(kSectorBytes, '\0');
  fat[0] = '\x01';
  fat[1] = '\x8F';
  for (size_t i = 80; i < kSectorBytes; ++i) fat[i] = '\x8F';
  for (int r = 1; r <= 16; ++r)
    SectorOf(image, 1, r).assign(kSectorBytes, '\xFF');
}

void SetFatByte(ImageBuilder* image, int cluster, uint8_t value) {
  SectorOf(image, 0, 15)[static_cast<size_t>(cluster)] =
      static_cast<char>(value);
}

void SetHuEntry(ImageBuilder* image, int index, const HuEntry& entry) {
  std::string bytes(kEntryBytes, '\0');
  bytes[0] = static_cast<char>(entry.mode);
  bytes.replace(1, 13, Blanked(entry.name, 13));
  bytes.replace(14, 3, Blanked(entry.extension, 3));
  bytes[17] = static_cast<char>(entry.password);
  PutLe16(&bytes, 18, entry.size);
  PutLe16(&bytes, 20, entry.load);
  PutLe16(&bytes, 22, entry.exec);
  bytes.replace(24, 5, entry.date.substr(0, 5));
  PutLe16(&bytes, 30, entry.first_cluster);
  // Eight 32-byte entries fill a sector: index 9 goes to R2, from byte 32.
  SectorOf(image, 1, index / 8 + 1)
      .replace(kEntryBytes * static_cast<size_t>(index % 8), kEntryBytes,
               bytes);
}

void AddHuFile(ImageBuilder* image, int index, HuEntry entry,
               const std::vector<int>& clusters, int last_sectors) {
  // `entry` is a copy, so the caller's first_cluster stays as it was; `clusters` must not be
  // empty.
  entry.first_cluster = static_cast<uint16_t>(clusters[0]);
  SetHuEntry(image, index, entry);
  // Clusters {5, 6, 40} with 3 last sectors give byte 5 = 6, byte 6 = 40 and, below, byte 40 =
  // 0x82.
  for (size_t i = 0; i + 1 < clusters.size(); ++i) {
    SetFatByte(image, clusters[i], static_cast<uint8_t>(clusters[i + 1]));
  }
  SetFatByte(image, clusters.back(),
             static_cast<uint8_t>(0x80 | (last_sectors - 1)));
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
  // This must come before any entry is added, as it resets the FAT and the directory; the boot
  // record in R1 is not touched.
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
  // 8860 bytes need 35 sectors of 256: 16 + 16 in clusters 5 and 6, and 3 in cluster 40.
  HuEntry loader = entry(0x01, "LOADER", "Bin", 8860);  // 35 sectors
  loader.load = 0xC000;
  loader.exec = 0xC003;
  AddHuFile(&image, 0, loader, {5, 6, 40}, 3);
  HuEntry deleted = entry(0x00, "OLD", "Bas", 100);
  deleted.first_cluster = 5;
  // SetHuEntry rather than AddHuFile, which would overwrite the link of cluster 5 that LOADER now
  // uses.
  SetHuEntry(&image, 1, deleted);
  AddHuFile(&image, 2, entry(0x52, "Secret", "Bas", 0), {7}, 1);
  HuEntry notes = entry(0x04, "NOTES", "Asc", 0);
  notes.date = std::string(5, '\0');
  AddHuFile(&image, 3, notes, {8}, 16);
  // Entries 4 to 8 stay 0xFF, so this one lies beyond unused entries and in the second directory
  // sector.
  AddHuFile(&image, 9, entry(0x80, "SUB", "", 0), {9}, 1);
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
  // The mode stays at HuEntry's default, 0x01.
  HuEntry binary;
  binary.name = "A";
  binary.extension = "Bin";
  binary.size = 256;
  AddHuFile(&image, 1, binary, {3}, 1);
  return image;
}

}  // namespace d88test
