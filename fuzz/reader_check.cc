// SPDX-License-Identifier: MIT
#include "fuzz/reader_check.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "diskimage/image_formats.h"
#include "fuzz/d88_model.h"
#include "fuzz/hfe_check.h"

namespace d88fuzz {

int g_report_fd = 2;

void Fail(const char* what, const char* file, int line) {
  dprintf(g_report_fd, "d88 fuzzer: check failed at %s:%d: %s\n", file, line,
          what);
  std::abort();
}

namespace {

#define CHECK D88FUZZ_CHECK

using d88model::kTracks;
using d88model::Model;

// Images whose every track is driven, from image 0 on.  Every image runs
// the same code; the sector calls on the first few cover it without making
// a file of many images slow.
constexpr int kImagesDriven = 2;
// Records ListTrack is given room for.
constexpr int kListRoom = 8;

// The buffers handed to the reader and to the model.  A call's buffer of
// `size` bytes is the last `size` bytes of a global array (Canvas::At), so
// that the address sanitizer reports any byte written past it, and is filled
// with 0xA5 first, so that a comparison shows which bytes a call left alone.
// Made once: a heap buffer per call made the target several times slower.
template <int kCapacity>
class Canvas {
 public:
  uint8_t* At(int size) {
    uint8_t* at = bytes_ + (kCapacity - size);
    std::memset(at, 0xA5, static_cast<size_t>(size));
    return at;
  }

 private:
  uint8_t bytes_[kCapacity];
};

constexpr int kMaxLimit = 2100;   // ReadSector limits asked for
constexpr int kMaxSpan = 12000;   // ReadSectors lengths asked for
constexpr int kMaxIdBytes = 130;  // GetSectorIds lengths asked for
Canvas<kMaxSpan> g_got, g_want, g_plain;

void CheckReadSector(diskimage::D88Reader& reader, const Model& model,
                     int track, int c, int h, int r, int n, int limit) {
  uint8_t* got = g_got.At(limit);
  uint8_t* want = g_want.At(limit);
  uint8_t status = 0x5A;
  uint8_t want_status = 0x5A;
  const int count = reader.ReadSector(track, c, h, r, n, got, limit, &status);
  CHECK(count >= 0 && count <= limit);
  CHECK(count ==
        model.ReadSector(track, c, h, r, n, want, limit, &want_status));
  CHECK(status == want_status);
  CHECK(std::memcmp(got, want, static_cast<size_t>(limit)) == 0);
  // The overload without a status reads the same.
  uint8_t* plain = g_plain.At(limit);
  CHECK(reader.ReadSector(track, c, h, r, n, plain, limit) == count);
  CHECK(std::memcmp(plain, got, static_cast<size_t>(limit)) == 0);
}

void CheckReadSectors(diskimage::D88Reader& reader, const Model& model,
                      int track, int r, int n, int length) {
  const int c = track / 2;
  const int h = track % 2;
  uint8_t* got = g_got.At(length);
  uint8_t* want = g_want.At(length);
  diskimage::SpanReport report;
  std::memset(&report, 0x5A, sizeof(report));
  d88model::Span span;
  const int count = reader.ReadSectors(track, c, h, r, n, got, length, &report);
  CHECK(count >= 0 && count <= length);
  CHECK(count == length || count % (128 << n) == 0);
  CHECK(count == model.ReadSectors(track, c, h, r, n, want, length, &span));
  CHECK(std::memcmp(got, want, static_cast<size_t>(length)) == 0);
  CHECK(report.whole == count && report.whole == span.whole);
  CHECK(report.delivered == span.delivered);
  CHECK(report.stop_track == span.stop_track && report.stop_c == span.stop_c &&
        report.stop_h == span.stop_h && report.stop_r == span.stop_r);
  CHECK(report.stop_got == span.stop_got);
  CHECK(report.error_pieces == span.error_pieces);
  CHECK(report.error_track == span.error_track &&
        report.error_r == span.error_r &&
        report.error_status == span.error_status);
  // The plain overload reads the same.
  uint8_t* plain = g_plain.At(length);
  CHECK(reader.ReadSectors(track, c, h, r, n, plain, length) == count);
  CHECK(std::memcmp(plain, got, static_cast<size_t>(length)) == 0);
}

// Compares ListTrack, GetTrackEnd and GetSectorIds on `track`; fills
// records[] with the records the model walked (at most kListRoom) and
// returns how many it holds.
int CheckTrack(diskimage::D88Reader& reader, const Model& model, int track,
               FuzzedDataProvider& args, d88model::Record* records) {
  int64_t want_end = 0;
  const int64_t walked = model.Walk(track, records, kListRoom, &want_end);
  const int kept = static_cast<int>(std::min<int64_t>(walked, kListRoom));

  diskimage::SectorRecord listed[kListRoom];
  int64_t end = -7;
  CHECK(reader.ListTrack(track, listed, kListRoom, &end) == walked);
  CHECK(end == want_end);
  for (int i = 0; i < kept; ++i) {
    const d88model::Record& m = records[i];
    const diskimage::SectorRecord& s = listed[i];
    CHECK(s.c == m.c && s.h == m.h && s.r == m.r && s.n == m.n);
    CHECK(s.sector_count == m.count && s.data_length == m.length);
    CHECK(s.density == m.density && s.deleted == m.deleted &&
          s.status == m.status);
  }
  CHECK(reader.ListTrack(track, listed, 0, nullptr) == walked);
  CHECK(reader.GetTrackEnd(track) == want_end);

  static constexpr int kIdLengths[] = {0, 3, 6, kMaxIdBytes};
  const int length = kIdLengths[args.ConsumeIntegralInRange<size_t>(0, 3)];
  uint8_t* got = g_got.At(length);
  uint8_t* want = g_want.At(length);
  const int count = reader.GetSectorIds(track, got, length);
  CHECK(count >= 0 && count <= length && count % 4 == 0);
  CHECK(count == model.GetSectorIds(track, want, length));
  CHECK(std::memcmp(got, want, static_cast<size_t>(length)) == 0);
  // The IDs are those of the records listed.
  for (int i = 0; i < count / 4 && i < kept; ++i) {
    CHECK(got[4 * i] == records[i].c && got[4 * i + 1] == records[i].h &&
          got[4 * i + 2] == records[i].r && got[4 * i + 3] == records[i].n);
  }
  return kept;
}

// Drives the track and sector members over the current image.  With
// `picked` 0, over every track index; otherwise over the first four, the
// last two and those just outside the table, then over `picked` more that
// the arguments choose, in the order they choose.  Where no image is current
// (`selected` false) all of them read nothing, and the first and last two
// are enough.
void CheckImage(diskimage::D88Reader& reader, Model& model,
                FuzzedDataProvider& args, bool selected, int picked) {
  d88model::Record records[kListRoom];
  const bool every_track = selected && picked == 0;
  const int rounds = selected ? kTracks + 2 + picked : kTracks + 2;
  for (int i = 0; i < rounds; ++i) {
    int track = i - 1;  // -1 to kTracks, then the picked ones
    if (!every_track) {
      if (track == 4 || (!selected && track == 2)) i += kTracks - 6;
      track = i - 1;
      if (i >= kTracks + 2) {
        track = args.ConsumeIntegralInRange(0, kTracks - 1);
      }
    }
    const int kept = CheckTrack(reader, model, track, args, records);
    if (kept == 0) continue;
    // Read one of the walked sectors, as far as the arguments say.
    const d88model::Record& m =
        records[args.ConsumeIntegralInRange(0, kept - 1)];
    CheckReadSector(reader, model, track, m.c, m.h, m.r, m.n,
                    args.ConsumeIntegralInRange(0, 1100));
  }

  // Arbitrary arguments, within the caller's side of the contract.
  for (int i = 0; i < 4; ++i) {
    const int track = args.ConsumeIntegralInRange(-2, kTracks + 1);
    const int limit = args.ConsumeIntegralInRange(0, kMaxLimit);
    CheckReadSector(reader, model, track, args.ConsumeIntegral<uint8_t>(),
                    args.ConsumeIntegralInRange(0, 1),
                    args.ConsumeIntegral<uint8_t>(),
                    args.ConsumeIntegralInRange(0, 8), limit);
  }
  for (int i = 0; i < 4; ++i) {
    if (args.ConsumeBool()) {
      const int first = args.ConsumeIntegralInRange(-1, 40);
      const int last = args.ConsumeIntegralInRange(-1, 40);
      reader.SetSectorRange(first, last);
      model.SetSectorRange(first, last);
    }
    const int track = args.ConsumeIntegralInRange(-1, kTracks);
    const int r = args.ConsumeIntegral<uint8_t>();
    const int n = args.ConsumeIntegralInRange(0, 23);
    const int length = args.ConsumeIntegralInRange(0, kMaxSpan);
    CheckReadSectors(reader, model, track, r, n, length);
  }
}

}  // namespace

Input MakeInput(const uint8_t* data, size_t size) {
  const int choice = size == 0 ? 0 : data[size - 1] % 16;
  if (choice == 4) return {"in.2d", data, size};
  if (choice == 7) return {"in.imd", data, size};
  if (choice == 9) return {"in.hfe", data, size};
  if (choice == 10) {
    // Made once: a version 3 signature, then the bytes as the rest of the
    // file.
    static std::vector<uint8_t> hfe;
    static const char kSignature[] = "HXCHFEV3";
    hfe.assign(kSignature, kSignature + 8);
    hfe.insert(hfe.end(), data, data + size);
    return {"IN.HFE", hfe.data(), hfe.size()};
  }
  if (choice == 8) {
    // Made once: the header text of an ImageDisk file, then the bytes as
    // its track records.
    static std::vector<uint8_t> imd;
    static const char kText[] = "IMD \x1A";
    imd.assign(kText, kText + sizeof(kText) - 1);
    imd.insert(imd.end(), data, data + size);
    return {"IN.IMD", imd.data(), imd.size()};
  }
  if (choice != 5 && choice != 6) return {"in.d88", data, size};
  // Made once, of exactly the raw size.  A raw image is padded with zeros;
  // the D88 file by name with 0xFF, whose records (sector count and data
  // length 65,535) end a walk within a few steps: zeros would make records
  // of sector count 0 that every walk meets one by one to the file's end,
  // which small inputs show as well at a fraction of the cost.
  static std::vector<uint8_t> raw(d88model::kRaw2DBytes);
  const size_t kept = std::min(size, raw.size());
  std::memcpy(raw.data(), data, kept);
  std::memset(raw.data() + kept, choice == 5 ? 0x00 : 0xFF, raw.size() - kept);
  return {choice == 5 ? "IN.2D" : "in.2d.d88", raw.data(), raw.size()};
}

void CheckReader(diskimage::D88Reader& reader, const uint8_t* data, size_t size,
                 const std::string& path, const Opener& open,
                 int picked_tracks) {
  // The model knows no HFE: its inputs are checked on their own.
  if (IsHfeInput(path, data, size)) {
    CHECK(reader.GetFormat() == diskimage::ImageFormat::kNone);
    CheckHfe(reader, data, size, open);
    return;
  }
  FuzzedDataProvider args(data, size);
  Model model(data, size, path);
  // A new reader, or one that a previous run closed: no file, no image
  // current; what the last image left (name, disk size) stays over Open.
  CHECK(reader.GetFormat() == diskimage::ImageFormat::kNone);
  CHECK(reader.GetImageCount() == 0 && reader.GetMediaType() == -1);
  const std::string name_before = reader.GetImageName();
  const int disk_size_before = reader.GetDiskSize();
  CHECK(open(reader));
  // The model lists its formats in the reader's order.
  CHECK(reader.GetFormat() ==
        diskimage::FormatAt(static_cast<int>(model.GetFormat())).format);
  const int count = reader.GetImageCount();
  CHECK(count >= 0 && count <= d88model::kMaxListed);
  CHECK(count == model.ImageCount());
  for (int index = -1; index <= count; ++index) {
    CHECK(reader.GetImageOffset(index) == model.ImageOffset(index));
  }
  CHECK(reader.GetImageName() == name_before);
  CHECK(reader.GetDiskSize() == disk_size_before);

  for (int index = -1; index <= count; ++index) {
    const bool selected = reader.SelectImage(index);
    CHECK(selected == model.Select(index));
    const char* name = reader.GetImageName();
    CHECK(std::memchr(name, '\0', d88model::kNameBytes + 1) != nullptr);
    CHECK(name == model.Name());
    const int media = reader.GetMediaType();
    CHECK(media >= -1 && media <= 255);
    CHECK(media == model.MediaType());
    CHECK(reader.GetDiskSize() == model.DiskSize());
    CHECK(reader.GetWriteProtect() == model.WriteProtect());
    CHECK(reader.GetTrackTableLength() == model.TableLength());
    CHECK(reader.GetImageComment() == model.Comment());
    const diskimage::ImageDiskEnd end = reader.GetImageDiskEnd();
    const d88model::ImdEnd& want_end = model.End();
    CHECK(static_cast<int>(end.stop) == want_end.stop);
    CHECK(end.record_offset == want_end.record_offset &&
          end.offset == want_end.offset);
    CHECK(end.track == want_end.track && end.value == want_end.value);
    reader.SetSectorRange(1, 16);
    model.SetSectorRange(1, 16);
    CheckReadSectors(reader, model, 0, 1, 1, 256);  // the boot record
    if (index < kImagesDriven || index == count) {
      CheckImage(reader, model, args, selected, picked_tracks);
    }
  }

  // Opening again lists the same and keeps the current image; closing
  // leaves nothing to read, and keeps the name and the disk size.
  reader.SelectImage(count - 1);
  const std::string name = reader.GetImageName();
  const std::string comment = reader.GetImageComment();
  const int media = reader.GetMediaType();
  const int disk_size = reader.GetDiskSize();
  CHECK(open(reader));
  CHECK(reader.GetImageCount() == count);
  CHECK(reader.GetImageName() == name && reader.GetMediaType() == media &&
        reader.GetDiskSize() == disk_size);
  CHECK(reader.GetImageComment() == comment);
  CHECK(reader.Open(nullptr));
  CHECK(reader.GetFormat() == diskimage::ImageFormat::kNone);
  CHECK(reader.GetImageName() == name);
  CHECK(reader.GetImageCount() == 0 && reader.GetMediaType() == -1);
  CHECK(reader.GetImageOffset(0) == -1 && reader.GetDiskSize() == disk_size);
  CHECK(reader.GetTrackEnd(1) == 0);
  CHECK(!reader.SelectImage(0));
  uint8_t sector[256];
  CHECK(reader.ReadSectors(0, 0, 0, 1, 1, sector, 256) == 0);
  CHECK(reader.GetSectorIds(0, sector, 256) == 0);
}

}  // namespace d88fuzz
