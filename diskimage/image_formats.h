// SPDX-License-Identifier: MIT
// The input formats the reader reads, each described once: its name, what a
// file of it is called in a sentence, the name endings of its files, what
// makes D88Reader::Open read a file in it, and its fixed geometry.  Callers
// that name, list or recognise formats (reports, the archive member rule)
// ask these descriptions rather than naming formats themselves.
//
// Each format's description sits in the format's own file in diskimage/
// (format_d88.cc, format_raw2d.cc, format_image_disk.cc, format_hfe.cc)
// beside the reader's loaders for it; image_formats.cc lists them.  The
// descriptions are constants with static storage: every pointer below stays
// valid for the program's lifetime.

#ifndef DISKIMAGE_IMAGE_FORMATS_H_
#define DISKIMAGE_IMAGE_FORMATS_H_

#include <cstdint>

namespace diskimage {

// How the open file is read.
enum class ImageFormat {
  kNone,       // no file open
  kD88,        // D88 images with headers and track tables
  kRaw2D,      // a headerless 2D image (see d88_reader.h)
  kImageDisk,  // an ImageDisk file of track records (see d88_reader.h)
  kHfe,        // an HFE file of flux cells (see d88_reader.h)
};

// The geometry every image of a format has; all 0 for a format whose
// images give their own.
struct FormatGeometry {
  int cylinders;
  int heads;
  int sectors;      // per track
  int sector_size;  // bytes
};

// The reader's own part of a description: how it lists, selects and loads
// the tracks of an image in the format (diskimage/reader_internals.h).
struct FormatLoaders;

struct FormatDescription {
  ImageFormat format;
  const char* name;    // as reports name it: "D88", "raw 2D", "ImageDisk"
  const char* called;  // in a sentence: "a D88 file", "a raw 2D image"
  // The endings of the format's files, lower case with the dot, ended by a
  // null: an archive member whose name ends in one of them (any case) is a
  // disk image.
  const char* const* name_endings;
  // What makes Open read a file in this format, each where it is set: a
  // name that ends in `picked_by_ending` (any case; null: the name does not
  // count), a size of `size` bytes (-1: any size), and first bytes equal to
  // one of the `signatures`, a list ended by a null (null: any first
  // bytes).  The one format with none of the three set takes every file
  // that no other format picks.
  const char* picked_by_ending;
  int64_t size;
  const char* const* signatures;
  FormatGeometry geometry;
  const FormatLoaders* loaders;
};

// The number of formats the reader reads, and format `index` (0 to
// FormatCount() - 1) in the order reports list them: D88 first, then the
// others in the order they were added.  The caller guarantees the index.
int FormatCount();
const FormatDescription& FormatAt(int index);

// The description of `format`; null for kNone.
const FormatDescription* FindFormat(ImageFormat format);

// True when `name` (null for none) ends in `ending`, a lower-case ASCII
// text, ASCII letters of `name` compared in any case: the test of a name's
// ending that picks the input format, for callers whose own names follow
// the same rule.
bool HasNameEnding(const char* name, const char* ending);

}  // namespace diskimage

#endif  // DISKIMAGE_IMAGE_FORMATS_H_
