// SPDX-License-Identifier: MIT
// The list of the input formats: each format's file ends in its
// description, and this list is the one place that names them all.
#include "diskimage/image_formats.h"

#include <cstring>

namespace diskimage {

extern const FormatDescription kD88Format;
extern const FormatDescription kRaw2DFormat;
extern const FormatDescription kImageDiskFormat;
extern const FormatDescription kHfeFormat;

namespace {

// In the order reports list them: D88 first, then in the order added.
const FormatDescription* const kFormats[] = {
    &kD88Format,
    &kRaw2DFormat,
    &kImageDiskFormat,
    &kHfeFormat,
};

constexpr int kFormatCount = sizeof kFormats / sizeof kFormats[0];

}  // namespace

int FormatCount() { return kFormatCount; }

const FormatDescription& FormatAt(int index) { return *kFormats[index]; }

const FormatDescription* FindFormat(ImageFormat format) {
  for (const FormatDescription* description : kFormats) {
    if (description->format == format) return description;
  }
  return nullptr;
}

bool HasNameEnding(const char* name, const char* ending) {
  if (name == nullptr) return false;
  const size_t length = std::strlen(name);
  const size_t tail = std::strlen(ending);
  if (length < tail) return false;
  for (size_t i = 0; i < tail; ++i) {
    char c = name[length - tail + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != ending[i]) return false;
  }
  return true;
}

}  // namespace diskimage
