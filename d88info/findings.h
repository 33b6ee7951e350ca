// SPDX-License-Identifier: MIT
// The findings: the places where an image departs from its own usual
// layout, as facts.h describes them, each check a function of its own
// (those of a Hu-BASIC file system in hubasic_findings.cc).

#ifndef D88INFO_FINDINGS_H_
#define D88INFO_FINDINGS_H_

#include <cstdint>
#include <vector>

#include "d88info/facts.h"
#include "diskimage/d88_reader.h"

// Adds to *items the findings of the records of `track`: the first
// `examined` of its records, at `records`, of which track.shape tells the
// sector numbers and count and track.end where they end (from the image
// start), in an image whose disk size is `disk_size`.  In
// this order: sector IDs, repeated and missing sector numbers, data
// lengths, unreadable sectors, records past the disk size, records left
// unexamined.
void CheckRecords(const TrackSurvey& track,
                  const diskimage::SectorRecord* records, int examined,
                  int64_t disk_size, std::vector<TrackItem>* items);

// Fills image->findings from the tracks and header fields of *image and the
// findings of its tracks' records in `items`: tracks unlike the usual shape,
// absent tracks and, for an ImageDisk image, the record where `records_end`
// says its walk stopped (for an HFE image, where image->hfe_end says its
// decoding stopped) are added to them, and all are folded, one Finding
// for each kind and text; then the findings of the image as a whole follow:
// such a record that names no track in range, the media type, the disk
// size after the last track (neither for an ImageDisk or HFE image, whose
// media type the reader derives and whose size is its file's), and, for the
// last image of a file of `file_size` bytes, where the file ends.
void FindImageFindings(std::vector<TrackItem> items,
                       const diskimage::ImageDiskEnd& records_end,
                       bool last_image, int64_t file_size, ImageSurvey* image);

// Adds to image->findings those of the Hu-BASIC file system `disk`, each
// naming the file or the sector: in this order, the FAT and directory
// sectors that are missing, short or marked unreadable, then for each file
// in directory order a chain that breaks off, a size that its chain's
// sectors disagree with, and the clusters it shares with a file before it.
void FindFileSystemFindings(const HuBasicDisk& disk, ImageSurvey* image);

// How a record's data length meets its size code N, by the rule of the
// data-length findings: `nominal` is 128 << N, or -1 past N 8, where it
// would exceed any data length (65535); the data is short when it is less
// than that (always past N 8), long when it is more.
struct SectorFit {
  int64_t nominal;
  bool short_data;
  bool long_data;
};
SectorFit SectorFitOf(const diskimage::SectorRecord& s);

// The counts of the first `examined` records at `records`.
SectorCounts CountSectors(const diskimage::SectorRecord* records, int examined);

#endif  // D88INFO_FINDINGS_H_
