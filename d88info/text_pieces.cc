// SPDX-License-Identifier: MIT
#include "d88info/text_pieces.h"

#include <cstdarg>
#include <cstdio>

std::string Printf(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  return text;
}

std::string NumberRuns(const std::vector<int>& numbers, int max_runs) {
  std::string text;
  int runs = 0;
  for (size_t i = 0; i < numbers.size();) {
    size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
    if (runs == max_runs) {
      text += ", ...";
      break;
    }
    if (runs > 0) text += ", ";
    text += i == j ? Printf("%d", numbers[i])
                   : Printf("%d-%d", numbers[i], numbers[j]);
    ++runs;
    i = j + 1;
  }
  return text;
}

std::string TrackSet(const std::vector<int>& tracks) {
  const size_t n = tracks.size();
  if (n == 1) return Printf("track %d", tracks[0]);
  const int step = tracks[1] - tracks[0];
  bool even_steps = step == 1 || (step == 2 && n >= 3);
  for (size_t i = 1; even_steps && i < n; ++i) {
    even_steps = tracks[i] - tracks[i - 1] == step;
  }
  if (even_steps) {
    return Printf("tracks %d-%d%s", tracks[0], tracks[n - 1],
                  step == 1            ? ""
                  : tracks[0] % 2 == 0 ? ", every even one"
                                       : ", every odd one");
  }
  return "tracks " + NumberRuns(tracks);
}

std::string ShapeText(const TrackShape& shape) {
  std::string text =
      Printf("%lld sector%s, R ", static_cast<long long>(shape.sectors),
             shape.sectors == 1 ? "" : "s");
  text += shape.min_r == shape.max_r
              ? Printf("%d", shape.min_r)
              : Printf("%d-%d", shape.min_r, shape.max_r);
  text += shape.min_n == shape.max_n
              ? Printf(", N %d", shape.min_n)
              : Printf(", N %d-%d", shape.min_n, shape.max_n);
  if (shape.density == Density::kFm) text += ", FM";
  if (shape.density == Density::kMixed) text += ", FM and MFM";
  return text;
}

std::string Escaped(const char* bytes, size_t length) {
  std::string text;
  for (size_t i = 0; i < length; ++i) {
    const uint8_t b = static_cast<uint8_t>(bytes[i]);
    if (b >= 0x20 && b <= 0x7E && b != '\\') {
      text += static_cast<char>(b);
    } else {
      text += Printf("\\x%02X", b);
    }
  }
  return text;
}

std::string Escaped(const std::string& bytes) {
  return Escaped(bytes.data(), bytes.size());
}

std::string Hex(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) text += Printf("%02X", static_cast<uint8_t>(c));
  return text;
}

const char* MediaName(int type) {
  switch (type) {
    case diskimage::kMedia2D:
      return "2D";
    case diskimage::kMedia2DD:
      return "2DD";
    case diskimage::kMedia2HD:
      return "2HD";
    default:
      return "unknown";
  }
}

const char* StatusName(uint8_t status) {
  switch (status) {
    case diskimage::kStatusIdCrcError:
      return "ID CRC error";
    case diskimage::kStatusDataCrcError:
      return "data CRC error";
    case diskimage::kStatusNoAddressMark:
      return "no address mark";
    case diskimage::kStatusNoDataMark:
      return "no data mark";
    case diskimage::kStatusNormal:
      return "normal";
    case diskimage::kStatusDeletedData:
      return "deleted data";
    default:
      return "other";
  }
}

const char* WriteProtectName(int flag) {
  return flag == 0                            ? "off"
         : flag == diskimage::kWriteProtected ? "on"
                                              : "other";
}

const char* DiskName(Disk disk) {
  return disk == Disk::kDiskA   ? "Disk A"
         : disk == Disk::kDiskB ? "Disk B"
                                : "neither";
}

const char* DensityName(Density density) {
  return density == Density::kMfm  ? "MFM"
         : density == Density::kFm ? "FM"
                                   : "mixed";
}

const char* FormatName(diskimage::ImageFormat format) {
  switch (format) {
    case diskimage::ImageFormat::kRaw2D:
      return "raw 2D";
    case diskimage::ImageFormat::kImageDisk:
      return "ImageDisk";
    case diskimage::ImageFormat::kD88:
    case diskimage::ImageFormat::kNone:
      break;
  }
  return "D88";
}

const char* FormatCalled(diskimage::ImageFormat format) {
  switch (format) {
    case diskimage::ImageFormat::kRaw2D:
      return "a raw 2D image";
    case diskimage::ImageFormat::kImageDisk:
      return "an ImageDisk file";
    case diskimage::ImageFormat::kD88:
    case diskimage::ImageFormat::kNone:
      break;
  }
  return "a D88 file";
}

std::string FormatText(diskimage::ImageFormat format) {
  if (format != diskimage::ImageFormat::kRaw2D) return FormatName(format);
  return Printf("raw 2D, %d cylinders x %d heads x %d x %d bytes",
                diskimage::kRaw2DCylinders, diskimage::kRaw2DHeads,
                diskimage::kRaw2DSectors, diskimage::kRaw2DSectorSize);
}
